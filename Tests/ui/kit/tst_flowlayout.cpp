/*
 * Checks how FlowLayout breaks a list of items into rows and how much room those rows take. The
 * static functions arrange() and sizeThatFits() work on plain sizes, so most cases need no widget;
 * the last test sends real widgets through setGeometry() and expects the same wrapping. The gap is
 * 5 throughout, both between neighbours and between rows.
 */
#include "ui/kit/FlowLayout.h"

#include <QWidget>
#include <QtTest>

using Rows = QList<QList<int>>;

class FlowLayoutTest : public QObject {
    Q_OBJECT

    static QList<QSizeF> sizes(const QList<qreal>& widths, qreal height = 10) {
        QList<QSizeF> list;
        for (const qreal w : widths)
            list.append(QSizeF(w, height));
        return list;
    }

private slots:
    void rows_data() {
        QTest::addColumn<qreal>("width");
        QTest::addColumn<QList<qreal>>("widths");
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<QSizeF>("fits");
        // 60 + 5 + 35 is exactly 100, so both stay; the 10 starts a second row and the height is
        // 10 + 5 + 10 = 25.
        QTest::newRow("exact fit stays, next wraps")
            << 100.0 << QList<qreal>{60, 35, 10} << Rows{{0, 1}, {2}} << QSizeF(100, 25);
        QTest::newRow("too wide sits alone, width clamped")
            << 100.0 << QList<qreal>{150} << Rows{{0}} << QSizeF(100, 10);
        QTest::newRow("wide item between small ones")
            << 100.0 << QList<qreal>{20, 150, 20} << Rows{{0}, {1}, {2}} << QSizeF(100, 40);
        QTest::newRow("one short of fitting")
            << 99.0 << QList<qreal>{60, 35} << Rows{{0}, {1}} << QSizeF(60, 25);
        // No items still give one row, an empty one, while the size is 0 by 0.
        QTest::newRow("nothing") << 100.0 << QList<qreal>{} << Rows{{}} << QSizeF(0, 0);
    }
    void rows() {
        QFETCH(qreal, width);
        QFETCH(QList<qreal>, widths);
        QFETCH(Rows, rows);
        QFETCH(QSizeF, fits);
        Rows got;
        for (const FlowLayout::Row& row : FlowLayout::arrange(width, sizes(widths), 5))
            got.append(row.items);
        QCOMPARE(got, rows);
        QCOMPARE(FlowLayout::sizeThatFits(width, sizes(widths), 5), fits);
    }

    void rowHeightIsTheTallest() {
        const QList<QSizeF> items{QSizeF(10, 8), QSizeF(10, 20), QSizeF(90, 4)};
        const auto rows = FlowLayout::arrange(50, items, 5);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0).height, 20.0);
        QCOMPARE(rows.at(0).width, 25.0);
        // The two rows take 20 + 5 + 4 = 29, and the 90 wide item is clamped to 50. Without a
        // width all stay on one row: 10 + 5 + 10 + 5 + 90 = 120.
        QCOMPARE(FlowLayout::sizeThatFits(50, items, 5), QSizeF(50, 29));
        QCOMPARE(FlowLayout::sizeThatFits(std::nullopt, items, 5), QSizeF(120, 20));
    }

    void placesWidgetsRowByRow() {
        QWidget host;
        auto* layout = new FlowLayout(5, &host);
        QList<QWidget*> children;
        for (const int w : {60, 35, 10}) {
            auto* child = new QWidget;
            child->setFixedSize(w, 10);
            layout->addWidget(child);
            children.append(child);
        }
        // Called directly, since the host is never shown and nothing else would lay the children
        // out.
        layout->setGeometry(QRect(0, 0, 100, 100));
        QCOMPARE(children.at(0)->geometry(), QRect(0, 0, 60, 10));
        QCOMPARE(children.at(1)->geometry(), QRect(65, 0, 35, 10));
        QCOMPARE(children.at(2)->geometry(), QRect(0, 15, 10, 10));
        QCOMPARE(layout->heightForWidth(100), 25);
    }
};

QTEST_MAIN(FlowLayoutTest)
#include "tst_flowlayout.moc"
