/*
 * Exercises StyledButton and CheckBox as real widgets, through their size hints, grabbed pictures
 * and simulated keys and clicks. For the buttons the main concern is which one Return and Enter
 * reach in a dialog with a default button. For the check box it is that a click reports itself but
 * changes nothing.
 */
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
        // The heights are the padding added to the font height, and the outline style has 2 less
        // than the filled ones.
        QTest::newRow("primary") << Style::primary << 14;
        QTest::newRow("outline") << Style::outline << 12;
        QTest::newRow("destructive") << Style::destructive << 14;
    }
    void styles() {
        QFETCH(Style, style);
        QFETCH(int, height);
        StyledButton button(QStringLiteral("Delete"), style);
        // A push button in a QDialog is auto-default unless told otherwise, and would then take
        // over Return while focused.
        QVERIFY(!button.autoDefault());
        QVERIFY(!button.isDefault());
        QVERIFY(button.sizeHint().height() >= QFontMetrics(button.font()).height() + height);
        QVERIFY(RenderCheck::inkedPixels(button.grab().toImage()) > 100);

        const int plain = button.sizeHint().width();
        button.setSymbol(QStringLiteral("trash"));
        // The hint has to grow with the symbol, or a layout would leave no room for it.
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

    // Return and Enter press the focused button, never the default behind it;
    // a focused destructive button they press not at all.
    void returnPressesTheFocusedButton() {
        QDialog dialog;
        auto* layout = new QHBoxLayout(&dialog);
        auto* danger = new StyledButton(QStringLiteral("Delete"), Style::destructive);
        auto* cancel = new StyledButton(QStringLiteral("Cancel"), Style::outline);
        auto* safe = new StyledButton(QStringLiteral("Done"), Style::primary);
        for (StyledButton* b : {danger, cancel, safe})
            layout->addWidget(b);
        // Makes "Done" the button that gets any Return the focused button lets through to the
        // dialog.
        safe->setDefault(true);
        QSignalSpy dangerClicks(danger, &QPushButton::clicked);
        QSignalSpy cancelClicks(cancel, &QPushButton::clicked);
        QSignalSpy safeClicks(safe, &QPushButton::clicked);
        dialog.show();
        // Focus and key handling need a window that is really shown.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        danger->setFocus();
        QTest::keyClick(danger, Qt::Key_Return);
        QTest::keyClick(danger, Qt::Key_Enter, Qt::KeypadModifier);
        // Both counts must stay 0: the destructive button has to swallow the keys, since merely
        // ignoring them would pass them on and press "Done".
        QCOMPARE(dangerClicks.count(), 0);
        QCOMPARE(safeClicks.count(), 0);

        cancel->setFocus();
        QTest::keyClick(cancel, Qt::Key_Return);
        QTest::keyClick(cancel, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(cancelClicks.count(), 2);
        QCOMPARE(safeClicks.count(), 0);

        // A disabled button must neither click nor let the key reach the default.
        cancel->setEnabled(false);
        QTest::keyClick(cancel, Qt::Key_Return);
        QCOMPARE(cancelClicks.count(), 2);
        QCOMPARE(safeClicks.count(), 0);

        // Sent to the dialog itself, Return does press the default, which shows that the zero
        // counts above mean something.
        QTest::keyClick(&dialog, Qt::Key_Return);
        QCOMPARE(safeClicks.count(), 1);
    }

    void busyShowsASpinnerInPlaceOfTheSymbol() {
        StyledButton button(QStringLiteral("Start Docker"), Style::primary);
        button.setSymbol(QStringLiteral("play.fill"));
        const int width = button.sizeHint().width();
        button.setBusy(true);
        QVERIFY(button.isBusy());
        // The spinner takes the same room as the symbol, so the layout doesn't jump when the state
        // changes.
        QCOMPARE(button.sizeHint().width(), width);
        button.setBusy(false);
        QVERIFY(!button.isBusy());
    }

    // The box only reports the click. Its owner decides and calls setOn, so until then both isOn
    // and the picture must stay as they were.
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

// Creates the application object that the widgets need before any test runs.
QTEST_MAIN(ButtonsTest)
#include "tst_buttons.moc"
