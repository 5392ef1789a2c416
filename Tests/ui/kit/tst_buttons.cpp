#include "ui/kit/CheckBox.h"
#include "ui/kit/StyledButton.h"
#include "ui/kit/ViewTheme.h"

#include "RenderCheck.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QSignalSpy>
#include <QtTest>

using Style = StyledButton::Style;

class ButtonsTest : public QObject {
    Q_OBJECT

private slots:
    void styles_data() {
        QTest::addColumn<Style>("style");
        QTest::addColumn<int>("height"); // font height + padding
        QTest::newRow("primary") << Style::primary << 14;
        QTest::newRow("outline") << Style::outline << 12;
        QTest::newRow("destructive") << Style::destructive << 14;
    }
    void styles() {
        QFETCH(Style, style);
        QFETCH(int, height);
        StyledButton button(QStringLiteral("Delete"), style);
        QVERIFY(!button.autoDefault());
        QVERIFY(!button.isDefault());
        QVERIFY(button.sizeHint().height() >= QFontMetrics(button.font()).height() + height);
        QVERIFY(RenderCheck::inkedPixels(button.grab().toImage()) > 100);

        const int plain = button.sizeHint().width();
        button.setSymbol(QStringLiteral("trash"));
        QVERIFY(button.sizeHint().width() > plain);
    }

    void disabledIsFaded() {
        StyledButton button(QStringLiteral("Delete"), Style::destructive);
        const QImage enabled = button.grab().toImage();
        button.setEnabled(false);
        const QImage disabled = button.grab().toImage();
        const QPoint middle(4, enabled.height() / 2);
        QVERIFY(qAlpha(disabled.pixel(middle)) < qAlpha(enabled.pixel(middle)) ||
                disabled.pixel(middle) != enabled.pixel(middle));
    }

    // Without a default role, Return and Enter on a focused button press nothing.
    void returnPressesOnlyTheDefaultButton() {
        QDialog dialog;
        auto* layout = new QHBoxLayout(&dialog);
        auto* danger = new StyledButton(QStringLiteral("Delete"), Style::destructive);
        auto* safe = new StyledButton(QStringLiteral("Done"), Style::primary);
        layout->addWidget(danger);
        layout->addWidget(safe);
        QSignalSpy dangerClicks(danger, &QPushButton::clicked);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        danger->setFocus();
        QTest::keyClick(danger, Qt::Key_Return);
        QTest::keyClick(danger, Qt::Key_Enter);
        QCOMPARE(dangerClicks.count(), 0);

        safe->setDefault(true);
        QSignalSpy safeClicks(safe, &QPushButton::clicked);
        QTest::keyClick(danger, Qt::Key_Return);
        QCOMPARE(dangerClicks.count(), 0);
        QCOMPARE(safeClicks.count(), 1);
    }

    void busyShowsASpinnerInPlaceOfTheSymbol() {
        StyledButton button(QStringLiteral("Start Docker"), Style::primary);
        button.setSymbol(QStringLiteral("play.fill"));
        const int width = button.sizeHint().width();
        button.setBusy(true);
        QVERIFY(button.isBusy());
        QCOMPARE(button.sizeHint().width(), width);
        button.setBusy(false);
        QVERIFY(!button.isBusy());
    }

    void checkBoxKeepsNoState() {
        CheckBox box(false);
        QSignalSpy clicks(&box, &QAbstractButton::clicked);
        box.resize(box.sizeHint());
        const QImage off = box.grab().toImage();
        QTest::mouseClick(&box, Qt::LeftButton);
        QCOMPARE(clicks.count(), 1);
        QVERIFY(!box.isOn());
        QCOMPARE(box.grab().toImage(), off);
        box.setOn(true);
        QVERIFY(box.grab().toImage() != off);
        QCOMPARE(box.sizeHint(), QSize(17, 17));
    }
};

QTEST_MAIN(ButtonsTest)
#include "tst_buttons.moc"
