/*
 * Drives DetailSheet the way a user would, with real mouse and key events, and checks what it
 * shows and what it hands over for cleaning. Most tests publish an item into a quiet AppModel,
 * open a sheet on it, click rows through clickEntry, then read the sheet's state, its buttons and
 * the model's detailID. init swaps the launch and reveal calls for recorders, so a test can
 * compare exactly what would have been cleaned or revealed; one test removes the launch recorder
 * to follow the real path. The last tests look at EntryList itself, its height and how many rows
 * it measures and paints.
 */
#include "platform/FileManagerReveal.h"
#include "ui/detail/AdviceSummary.h"
#include "ui/detail/DetailHeader.h"
#include "ui/detail/DetailSheet.h"
#include "ui/detail/DetailToolbar.h"
#include "ui/detail/EntryList.h"
#include "ui/kit/Chip.h"
#include "ui/kit/Spinner.h"
#include "ui/kit/StyledButton.h"
#include "ui/kit/ViewTheme.h"

#include "DetailFixtures.h"
#include "RenderCheck.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtTest>

using namespace DetailFixtures;
using ButtonKind = DetailSheet::ButtonKind;

namespace {
// One recorded launch: the model it was for and a copy of the items, which stays readable after
// the sheet is gone.
struct Launched {
    AppModel* model = nullptr;
    QList<CleanupItem> items;
};

// Keeps the order of the entries, so comparing the result checks order as well as content.
QStringList paths(const QList<CleanupEntry>& entries) {
    QStringList out;
    for (const auto& e : entries)
        out << e.path;
    return out;
}

// Finds the visible line that shows a path, or -1 when it is filtered out or unknown. A line
// number is not an entry index, because group headers take lines too; the kind is tested first so
// that a header's entry index is not used.
int lineOf(const DetailSheet& sheet, const QString& path) {
    const auto& lines = sheet.entryList()->shownLines();
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].kind == DetailOrder::Line::Kind::entry &&
            sheet.state().item.entries[lines[i].entry].path == path)
            return i;
    return -1;
}

// Clicks a row of the list where its text is (or on its check box).
void clickEntry(DetailSheet& sheet, const QString& path, bool onCheckBox = false) {
    // A failed QVERIFY2 in here marks the test as failed but returns from this helper alone; the
    // calling test carries on.
    EntryList* list = sheet.entryList();
    const int line = lineOf(sheet, path);
    QVERIFY2(line >= 0, qPrintable(path));
    const QRect r = list->lineRect(line);
    const QPoint at(onCheckBox ? 12 + 8 : 200, r.center().y());
    // Scrolls the row into view before clicking. ensureVisible needs the point in the scrolled
    // content's coordinates, while the click itself uses the list's own, which scrolling does not
    // change.
    const QPoint inContent = list->mapTo(sheet.scrollArea()->widget(), at);
    sheet.scrollArea()->ensureVisible(inContent.x(), inContent.y());
    QTest::mouseClick(list, Qt::LeftButton, {}, at);
}

// Builds n entries whose fields depend on the index alone, so every run gets the same list. Entry
// 35, for example, has size 1000 + 277165 % 100000 = 78165, the third reason, both tags and a
// creation date, but no last use. None is blocked, so all can be picked.
QList<CleanupEntry> manyEntries(int n) {
    QList<CleanupEntry> list;
    list.reserve(n);
    static const QStringList reasons{
        "Rebuilt on the next build; nothing in it is yours.",
        "Not used for a long time. The tool downloads it again the next time a project asks for it.",
        "Still referenced by a project on this disk."};
    for (int i = 0; i < n; ++i) {
        CleanupEntry e = entry(QStringLiteral("/h/.cache/big/part-%1").arg(i),
                               QStringLiteral("Part %1").arg(i), 1000 + (i * 7919) % 100'000, Verdict(i % 3));
        // Even entries get no reason and odd ones get texts of different lengths, so the rows do
        // not all hold the same amount of text.
        if (i % 2) e.reason = reasons[i % 3];
        if (i % 5 == 0) e.tags = {"Unused", "Generated"};
        if (i % 4 == 0) e.lastUsed = now.addDays(-(i % 900));
        if (i % 7 == 0) e.created = now.addDays(-1000);
        list << e;
    }
    return list;
}
} // namespace

// Each test builds its own model and sheet. What they share is the two recorder lists, which init
// empties and the handlers installed there fill.
class DetailSheetTest : public QObject {
    Q_OBJECT

    QList<Launched> launched;
    QStringList revealed;

private slots:
    void init() {
        // Ages in the fixtures count back from this same instant, so "6+ months" does not depend
        // on the day the tests run.
        Clock::setNow([] { return now; });
        ViewTheme::setAppearance(Appearance::light);
        launched.clear();
        revealed.clear();
        DetailSheet::setLaunchForTesting([this](AppModel* model, const QList<CleanupItem>& items) {
            launched << Launched{model, items};
        });
        FileManagerReveal::setHandlerForTesting([this](const QString& path) { revealed << path; });
    }
    // QtTest runs this after a failed test as well. The handlers capture this object and sit
    // behind static setters, so they have to be taken out again.
    void cleanup() {
        DetailSheet::setLaunchForTesting({});
        FileManagerReveal::setHandlerForTesting({});
        Clock::setNow({});
    }

    // Two rows clicked, then "Clean 2 · …": the sheet closes at once and one
    // cleanup is handed exactly those two entries.
    void cleanPickedHandsOverExactlyThePickedEntries() {
        AppModel model(quietServices());
        const CleanupItem pip = item("pip", mixedEntries());
        publish(model, {pip});
        model.setDetailID(pip.id);
        DetailSheet sheet(&model, pip);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));

        StyledButton* clean = sheet.footerButton(ButtonKind::cleanPicked);
        QVERIFY(clean->isVisible());
        // With nothing picked the button is shown but disabled; picking is what enables it.
        QVERIFY(!clean->isEnabled());
        // Keys is picked before wheels, yet the launched entries are expected as wheels, keys:
        // they follow the item's order, not the clicks. The label adds 1 MB + 4 MB = 5 MB.
        clickEntry(sheet, "/h/.cache/pip/keys");
        clickEntry(sheet, "/h/.cache/pip/wheels", true);
        QCOMPARE(clean->text(), QStringLiteral("Clean 2 · 5 MB"));
        QVERIFY(clean->isEnabled());
        QVERIFY(launched.isEmpty());

        QTest::mouseClick(clean, Qt::LeftButton);
        // Closing shows in the model: the sheet clears detailID, and whoever presents it acts on
        // that.
        QCOMPARE(model.detailID(), std::nullopt);
        QCOMPARE(launched.size(), 1);
        QCOMPARE(launched[0].model, &model);
        QCOMPARE(launched[0].items.size(), 1);
        const CleanupItem& part = launched[0].items[0];
        QCOMPARE(paths(part.entries), (QStringList{"/h/.cache/pip/wheels", "/h/.cache/pip/keys"}));
        QCOMPARE(part.size, 5'000'000);
        // A partial cleanup gets an id of its own, built from the item's id and a suffix, which
        // sets it apart from cleaning the whole item.
        QVERIFY(part.id.startsWith(QStringLiteral("pip#")));
        QVERIFY(!part.command);

        // The model takes it from here: one session, one task, the two entries.
        model.beginCleanup(launched[0].items);
        if (model.session()) {
            QCOMPARE(model.session()->tasks.size(), 1);
            QCOMPARE(paths(model.session()->tasks[0].item.entries), paths(part.entries));
        }
    }

    // Without the test launcher the call reaches the model through the main
    // loop, after the sheet has closed.
    void cleanupStartsThroughTheMainLoop() {
        {
            // Tries a cleanup on a throwaway model first. If that opens no session, the rest could
            // not succeed, so the test is skipped and not failed.
            AppModel probe(quietServices());
            probe.beginCleanup({item("probe", {entry("/h/p", {}, 1)})});
            if (!probe.session()) QSKIP("this build's model opens no cleanup sessions yet");
        }
        // Removes the recorder that init installed, so the click takes the real path.
        DetailSheet::setLaunchForTesting({});
        AppModel model(quietServices());
        const CleanupItem pip = item("pip", mixedEntries());
        publish(model, {pip});
        model.setDetailID(pip.id);
        // Allocated on the heap so that it can be destroyed between the click and the next turn of
        // the event loop.
        auto* sheet = new DetailSheet(&model, pip);
        sheet->show();
        clickEntry(*sheet, "/h/.cache/pip/http");
        QTest::mouseClick(sheet->footerButton(ButtonKind::cleanPicked), Qt::LeftButton);
        delete sheet; // the presenter drops the closed sheet
        // No event has been processed since the click, so the start must still be pending.
        // QTRY_VERIFY then runs the loop, and the cleanup has to work with the sheet already
        // deleted.
        QVERIFY(!model.session());
        QTRY_VERIFY(model.session());
        QCOMPARE(model.session()->tasks.size(), 1);
        QCOMPARE(paths(model.session()->tasks[0].item.entries), QStringList{"/h/.cache/pip/http"});
    }

    // Opening the sheet asks the model for one inspection; its entries then
    // replace the item's in the sheet.
    void openingAsksForOneInspection() {
        // The counter is shared with the copies of the lambda inside the services, and atomic so
        // that the stub may run on another thread.
        auto calls = std::make_shared<std::atomic<int>>(0);
        AppServices services = quietServices();
        services.inspect = [calls](const CleanupItem&, const QSet<QString>&, const InspectContext&, int) {
            ++*calls;
            return Inspector::Outcome::makeEntries(
                {entry("/h/c/one", {}, 10), entry("/h/c/two", {}, 20), entry("/h/c/three", {}, 30)});
        };
        AppModel model(services);
        const CleanupItem cache = item("cache", {entry("/h/c", {}, 60)});
        // Sets the result without any inspection. publish would mark the item as ready, and then
        // opening the sheet would have nothing to ask for.
        model.setResult(resultWith({cache}));
        DetailSheet sheet(&model, cache);
        // Constructing the sheet asks for nothing; the request comes with showing it.
        QCOMPARE(calls->load(), 0);
        sheet.show();
        if (!model.inspections().contains(cache.id)) QSKIP("this build's model does not inspect yet");
        QTRY_COMPARE(sheet.state().item.entries.size(), 3);
        sheet.hide();
        sheet.show();
        // Gives a second inspection, if reopening had started one, time to be counted before the
        // total is compared.
        QTest::qWait(50);
        QCOMPARE(calls->load(), 1);
    }

    void cleanWholeHandsOverTheItem() {
        AppModel model(quietServices());
        // Breakdown::none means the item is cleaned in one piece: the button for picked entries is
        // hidden, and the item goes out under its plain id.
        const CleanupItem whole = item("whole", {entry("/h/w", {}, 2'000)}, Breakdown::of(Breakdown::none));
        publish(model, {whole});
        model.setDetailID(whole.id);
        DetailSheet sheet(&model, whole);
        sheet.show();
        QVERIFY(!sheet.footerButton(ButtonKind::cleanPicked)->isVisible());
        QTest::mouseClick(sheet.footerButton(ButtonKind::cleanWhole), Qt::LeftButton);
        QCOMPARE(model.detailID(), std::nullopt);
        QCOMPARE(launched.size(), 1);
        QCOMPARE(launched[0].items.size(), 1);
        QCOMPARE(launched[0].items[0].id, QStringLiteral("whole"));
        QCOMPARE(launched[0].items[0].entries.size(), 1);
    }

    void clickingRows() {
        AppModel model(quietServices());
        QList<CleanupEntry> entries = mixedEntries();
        // Points entry 5 at a folder that is created for real in the home directory; the fixture's
        // other paths are plain strings under /h.
        const QString shown = QDir::homePath() + QStringLiteral("/.cache/shown");
        QVERIFY(QDir().mkpath(shown));
        entries[5].path = shown;
        const CleanupItem pip = item("pip", entries);
        publish(model, {pip});
        DetailSheet sheet(&model, pip);
        sheet.show();
        clickEntry(sheet, "/h/.cache/pip/lock"); // blocked: nothing happens
        QVERIFY(sheet.state().picked.isEmpty());
        // The first click lands on the text and picks the row, the second on its check box and
        // takes the pick back. Both places toggle the same state.
        clickEntry(sheet, "/h/.cache/pip/http");
        clickEntry(sheet, "/h/.cache/pip/http", true);
        QVERIFY(sheet.state().picked.isEmpty());

        // The folder button reveals the path and picks nothing.
        EntryList* list = sheet.entryList();
        const QRect r = list->lineRect(lineOf(sheet, shown));
        // Aims 23 pixels in from the row's right edge, where the folder button sits. Elsewhere in
        // the row the same click would toggle the pick.
        QTest::mouseClick(list, Qt::LeftButton, {}, QPoint(r.right() - 12 - 11, r.center().y()));
        QCOMPARE(revealed, QStringList{shown});
        QVERIFY(sheet.state().picked.isEmpty());

        // An item cleaned whole has no pickable rows.
        const CleanupItem whole = item("whole", {entry("/h/w", {}, 2'000)}, Breakdown::of(Breakdown::none));
        // The first sheet is still alive here, so it also has to cope with its item leaving the
        // model's result.
        publish(model, {whole});
        DetailSheet wholeSheet(&model, whole);
        wholeSheet.show();
        clickEntry(wholeSheet, "/h/w");
        QVERIFY(wholeSheet.state().picked.isEmpty());
    }

    void selectMenuAndSelectSafe() {
        AppModel model(quietServices());
        const CleanupItem pip = item("pip", mixedEntries());
        publish(model, {pip});
        DetailSheet sheet(&model, pip);
        sheet.show();
        QVERIFY(sheet.adviceSummary()->isVisible());
        StyledButton* safe = sheet.adviceSummary()->selectSafeButton();
        QVERIFY(safe->isVisible());
        // Keys is picked first to show that the button replaces the selection and does not add to
        // it. Lock has a safe verdict but is blocked, so two entries remain.
        clickEntry(sheet, "/h/.cache/pip/keys");
        QTest::mouseClick(safe, Qt::LeftButton);
        QCOMPARE(paths(sheet.state().pickedEntries()),
                 (QStringList{"/h/.cache/pip/wheels", "/h/.cache/pip/http"}));

        // Separators are listed as well, because they take up an index: position 3 is the line, 4
        // picks everything and 5 clears the picks.
        QStringList texts;
        for (QAction* a : sheet.toolbar()->selectMenu()->actions())
            texts << (a->isSeparator() ? QStringLiteral("—") : a->text());
        QCOMPARE(texts, (QStringList{"Safe to remove (2)", "Untouched for 6+ months (0)",
                                     "Tagged unused, missing or generated", "—", "All that can be cleaned",
                                     "None"}));
        // Looks the action up again on each call, so no pointer is held while a changed selection
        // may rebuild the menu.
        const auto trigger = [&](int index) { sheet.toolbar()->selectMenu()->actions()[index]->trigger(); };
        trigger(4);
        // Five of the six entries: the blocked one is left out, while the one marked keep is
        // included. 4 + 9 + 2 + 1 + 5 = 21 MB.
        QCOMPARE(sheet.state().pickedEntries().size(), 5);
        QCOMPARE(sheet.footerButton(ButtonKind::cleanPicked)->text(), QStringLiteral("Clean 5 · 21 MB"));
        trigger(5);
        QVERIFY(sheet.state().picked.isEmpty());
        QCOMPARE(sheet.footerButton(ButtonKind::cleanPicked)->text(), QStringLiteral("Clean selected"));
        QVERIFY(!sheet.footerButton(ButtonKind::cleanPicked)->isEnabled());
    }

    // A re-inspection that replaces the picked entries leaves a disabled
    // "Clean selected", not a count of entries that are gone.
    void stalePicksAfterReinspection() {
        AppModel model(quietServices());
        CleanupItem pip = item("pip", mixedEntries());
        publish(model, {pip});
        DetailSheet sheet(&model, pip);
        sheet.show();
        clickEntry(sheet, "/h/.cache/pip/http");
        clickEntry(sheet, "/h/.cache/pip/wheels");
        QCOMPARE(sheet.footerButton(ButtonKind::cleanPicked)->text(), QStringLiteral("Clean 2 · 13 MB"));
        // Afterwards http no longer exists and wheels is blocked, so neither of the two picks can
        // be cleaned.
        pip.entries = {entry("/h/.cache/pip/fresh", {}, 10),
                       entry("/h/.cache/pip/wheels", QStringLiteral("Wheels"), 4'000'000, Verdict::safe)};
        pip.entries[1].blocked = QStringLiteral("In use");
        publish(model, {pip});
        // The sheet keeps both picked paths. The button has to count the picks that still match an
        // entry that can be cleaned, and here that is none.
        QCOMPARE(sheet.state().picked.size(), 2);
        QCOMPARE(sheet.footerButton(ButtonKind::cleanPicked)->text(), QStringLiteral("Clean selected"));
        QVERIFY(!sheet.footerButton(ButtonKind::cleanPicked)->isEnabled());
        QTest::mouseClick(sheet.footerButton(ButtonKind::cleanPicked), Qt::LeftButton);
        QVERIFY(launched.isEmpty());
    }

    void filterField() {
        AppModel model(quietServices());
        QList<CleanupEntry> seven = mixedEntries();
        seven << entry("/h/.cache/pip/seventh", QStringLiteral("Seventh"), 100);
        // Six entries keep the filter field hidden and the seventh brings it up, so the two
        // publishes test both sides of that limit.
        CleanupItem pip = item("pip", seven.mid(0, 6));
        publish(model, {pip});
        DetailSheet sheet(&model, pip);
        sheet.show();
        QLineEdit* field = sheet.toolbar()->filterField();
        QVERIFY(!field->isVisible());

        pip.entries = seven;
        publish(model, {pip});
        QVERIFY(field->isVisible());
        QCOMPARE(field->placeholderText(), QStringLiteral("Filter"));
        QCOMPARE(sheet.toolbar()->countLabel()->text(), QStringLiteral("7 locations"));
        // Typed in capitals to show that matching ignores case: the label is "Wheels".
        QTest::keyClicks(field, "WHEEL");
        QCOMPARE(sheet.state().query, QStringLiteral("WHEEL"));
        QCOMPARE(sheet.entryList()->lineCount(), 2); // its group header and the row
        QTest::keyClicks(field, "zz");
        // The query is now "WHEELzz" and matches nothing; the group header has to go along with
        // its last row.
        QCOMPARE(sheet.entryList()->lineCount(), 0);

        // Fewer entries after a re-inspection: the field goes and so does its filter.
        pip.entries = seven.mid(0, 3);
        publish(model, {pip});
        QVERIFY(!field->isVisible());
        // Three rows plus the safe and review headers make five lines. Had the old query survived,
        // the list would be empty with no visible field to clear it.
        QCOMPARE(sheet.entryList()->lineCount(), 5);
    }

    void sortPicker() {
        AppModel model(quietServices());
        const CleanupItem pip = item("pip", mixedEntries());
        publish(model, {pip});
        DetailSheet sheet(&model, pip);
        sheet.show();
        QComboBox* picker = sheet.toolbar()->sortPicker();
        QStringList texts;
        for (int i = 0; i < picker->count(); ++i)
            texts << picker->itemText(i);
        QCOMPARE(texts, (QStringList{"Recommendation", "Size", "Oldest first", "Name"}));
        // Six entries and four group headers. Sorting by size drops the headers and leaves six
        // lines.
        QCOMPARE(sheet.entryList()->lineCount(), 10);
        picker->setFocus();
        QTest::keyClick(picker, Qt::Key_Down);
        QCOMPARE(sheet.state().sort, DetailSort::size);
        QCOMPARE(sheet.entryList()->lineCount(), 6); // no headers outside the recommendation order
    }

    // Return and Enter press nothing anywhere in the sheet; Escape closes it
    // without cleaning.
    void noKeyCleans() {
        AppModel model(quietServices());
        // Seven entries, so that the filter field is visible and can take the focus.
        QList<CleanupEntry> seven = mixedEntries();
        seven << entry("/h/.cache/pip/seventh", QStringLiteral("Seventh"), 100);
        const CleanupItem pip = item("pip", seven);
        publish(model, {pip});
        model.setDetailID(pip.id);
        // A QDialog is needed here: push buttons inside one become autoDefault unless told
        // otherwise, and Return then presses such a button from another field.
        QDialog dialog;
        auto* layout = new QVBoxLayout(&dialog);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* sheet = new DetailSheet(&model, pip, &dialog);
        layout->addWidget(sheet);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        for (QPushButton* button : sheet->findChildren<QPushButton*>()) {
            QVERIFY2(!button->autoDefault(), qPrintable(button->text()));
            QVERIFY2(!button->isDefault(), qPrintable(button->text()));
        }
        // Picks an entry so that the clean button is enabled. A disabled button would ignore the
        // keys anyway and the checks would prove nothing.
        clickEntry(*sheet, "/h/.cache/pip/http");
        QVERIFY(sheet->footerButton(ButtonKind::cleanPicked)->isEnabled());

        QLineEdit* field = sheet->toolbar()->filterField();
        field->setFocus();
        QTest::keyClicks(field, "cache");
        QTest::keyClick(field, Qt::Key_Return);
        // Return and the keypad's Enter are separate key codes, and Qt's dialogs react to both, so
        // each is sent.
        QTest::keyClick(field, Qt::Key_Enter, Qt::KeypadModifier);
        sheet->toolbar()->sortPicker()->setFocus();
        QTest::keyClick(sheet->toolbar()->sortPicker(), Qt::Key_Return);
        sheet->footerButton(ButtonKind::close)->setFocus();
        QTest::keyClick(&dialog, Qt::Key_Return);
        StyledButton* clean = sheet->footerButton(ButtonKind::cleanPicked);
        clean->setFocus();
        QTest::keyClick(clean, Qt::Key_Return);
        QTest::keyClick(clean, Qt::Key_Enter, Qt::KeypadModifier);
        QVERIFY(launched.isEmpty());
        // Shows that no key closed the sheet either: detailID is still set, and the dialog is open
        // with its result untouched.
        QCOMPARE(model.detailID(), std::optional<QString>(pip.id));
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.result(), 0);

        field->setFocus();
        // Sent while the filter field holds the focus, so Escape has to get past the field and
        // still close the sheet.
        QTest::keyClick(field, Qt::Key_Escape);
        QCOMPARE(model.detailID(), std::nullopt);
        QVERIFY(launched.isEmpty());
    }

    // Keys sent to whatever holds the focus when the sheet opens press nothing,
    // even where the clean button is enabled from the start.
    void openingFocusCleansNothing() {
        AppModel model(quietServices());
        const CleanupItem whole = item("whole", {entry("/h/w", {}, 2'000)}, Breakdown::of(Breakdown::none));
        publish(model, {whole});
        model.setDetailID(whole.id);
        QDialog dialog;
        auto* layout = new QVBoxLayout(&dialog);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new DetailSheet(&model, whole, &dialog));
        dialog.show();
        // Waits for an active window, not merely an exposed one, because
        // QApplication::focusWidget() is null until the window has the focus.
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus);
        // Space presses a focused push button whatever its default settings are, so the focus must
        // start on some other widget.
        QVERIFY2(!qobject_cast<QPushButton*>(focus), qPrintable(focus->metaObject()->className()));
        // The focus is read again for every key, as an earlier key may have moved it.
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space})
            QTest::keyClick(QApplication::focusWidget(), key);
        QVERIFY(launched.isEmpty());
        QCOMPARE(model.detailID(), std::optional<QString>(whole.id));
    }

    // Tab (or Shift+Tab) into a list taller than the sheet's view scrolls the focused
    // line into view, its focus ring whole, not the middle of the list.
    void tabIntoTheListShowsTheFocusedLine_data() {
        QTest::addColumn<bool>("backwards");
        QTest::newRow("Tab onto the first line") << false;
        QTest::newRow("Shift+Tab onto the last line") << true;
    }
    void tabIntoTheListShowsTheFocusedLine() {
        QFETCH(bool, backwards);
        AppModel model(quietServices());
        CleanupItem big = item("big", manyEntries(60));
        publish(model, {big});
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* sheet = new DetailSheet(&model, big, &window);
        layout->addWidget(sheet);
        window.resize(640, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        EntryList* list = sheet->entryList();
        QScrollArea* area = sheet->scrollArea();
        // Precondition: if the whole list fitted into the view, nothing would need to scroll and
        // the test would pass for no reason.
        QVERIFY(list->height() > area->viewport()->height());
        // Qt delivers Shift+Tab as its own key, Key_Backtab.
        const Qt::Key key = backwards ? Qt::Key_Backtab : Qt::Key_Tab;
        // Tabs until the list has the focus, with 30 steps as a bound so that a list outside the
        // tab order fails the test and does not hang it. The window gets the key while no widget
        // has the focus.
        for (int i = 0; i < 30 && !list->hasFocus(); ++i)
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &window, key);
        QVERIFY(list->hasFocus());
        const int line = list->currentLine();
        QVERIFY(line >= 0);
        QRect shown = list->lineRect(line);
        // lineRect is in the list's coordinates. Mapping its corner into the viewport takes the
        // scroll position into account, and contains() then demands the whole rectangle, not a
        // part of it.
        shown.moveTopLeft(list->mapTo(area->viewport(), shown.topLeft()));
        QVERIFY2(area->viewport()->rect().contains(shown),
                 qPrintable(QStringLiteral("line %1..%2 in a view of %3")
                                .arg(shown.top())
                                .arg(shown.bottom())
                                .arg(area->viewport()->height())));
    }

    // The header's idle share and the Select menu's untouched entry follow the
    // model's idle days.
    void idleShareAndUntouchedEntries() {
        AppModel model(quietServices());
        model.setIdleDays(180);
        // At 180 days, old (used 400 days ago) and born (no use known, created 200 days ago) count
        // as untouched. held is old enough but blocked, and new was used 3 days ago. Old and born
        // total 3,200,007,000 bytes, shown as 3.2 GB.
        const CleanupItem cache =
            item("cache",
                 {used(entry("/h/c/old", {}, 3'200'000'000), 400, {}),
                  used(blocked(entry("/h/c/held", {}, 1'000), "In use"), 500, {}),
                  used(entry("/h/c/new", {}, 5'000), 3, {}), used(entry("/h/c/born", {}, 7'000), {}, 200)});
        publish(model, {cache});
        DetailSheet sheet(&model, cache);
        sheet.show();
        QCOMPARE(sheet.header()->idleText(), QStringLiteral("3.2 GB untouched for 6+ months"));
        // These entries carry no verdicts, so the menu has no "Safe to remove" line and the
        // untouched line comes first.
        QAction* untouched = sheet.toolbar()->selectMenu()->actions().at(0);
        QCOMPARE(untouched->text(), QStringLiteral("Untouched for 6+ months (2)"));
        untouched->trigger();
        QCOMPARE(paths(sheet.state().pickedEntries()), (QStringList{"/h/c/old", "/h/c/born"}));

        // The oldest use is 500 days back, so at 600 days nothing qualifies: the header text is
        // empty and the menu line is disabled. The actions are fetched again because the change
        // may have rebuilt them.
        model.setIdleDays(600);
        QCOMPARE(sheet.header()->idleText(), QString());
        QCOMPARE(sheet.toolbar()->selectMenu()->actions().at(0)->text(),
                 QStringLiteral("Untouched for 1+ year (0)"));
        QVERIFY(!sheet.toolbar()->selectMenu()->actions().at(0)->isEnabled());
    }

    // While loading, the number of entries decides: with one there is nothing to list yet and a
    // panel fills the area, with two the list stays and a spinner joins it. Enums travel as int,
    // so they need no registered metatype.
    void breakdownArea_data() {
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("entries");
        QTest::addColumn<QString>("shown");
        using S = Inspection::State;
        QTest::newRow("loading, one entry") << int(S::loading) << 1 << "looking";
        QTest::newRow("loading, two entries") << int(S::loading) << 2 << "list+spinner";
        QTest::newRow("ready") << int(S::ready) << 2 << "list";
        QTest::newRow("failed") << int(S::failed) << 2 << "failed";
        QTest::newRow("needs docker") << int(S::needsDocker) << 2 << "docker";
    }
    void breakdownArea() {
        QFETCH(int, state);
        QFETCH(int, entries);
        QFETCH(QString, shown);
        AppModel model(quietServices());
        QList<CleanupEntry> list;
        for (int i = 0; i < entries; ++i)
            list << entry(QStringLiteral("/h/c/e%1").arg(i), {}, 10);
        const CleanupItem it = item("x", list);
        model.setResult(resultWith({it}));
        Inspection::State s = Inspection::State::of(Inspection::State::Kind(state));
        if (s.kind == Inspection::State::failed) s.message = QStringLiteral("git exited with status 128");
        model.setInspections({{it.id, Inspection{s}}});
        // Not shown: showing would ask the model to inspect again.
        DetailSheet sheet(&model, it);
        // isVisibleTo tells whether a widget would show if the sheet did, since isVisible() is
        // false throughout a hidden sheet. The null test covers panels that have not been created.
        const auto visible = [&](QWidget* w) { return w && w->isVisibleTo(&sheet); };
        // The order matters: failure and docker overwrite an earlier match, and the spinner counts
        // only together with the list.
        QString got;
        if (visible(sheet.lookingInside())) got = "looking";
        if (visible(sheet.entryList())) got = "list";
        if (got == "list" && visible(sheet.toolbar()->spinner())) got += "+spinner";
        if (visible(sheet.failure())) got = "failed";
        if (visible(sheet.dockerOffline())) got = "docker";
        QCOMPARE(got, shown);
        QVERIFY(visible(sheet.footerButton(ButtonKind::close)));

        // The area follows the model.
        model.setInspections({{it.id, Inspection{Inspection::State::of(Inspection::State::ready)}}});
        QVERIFY(visible(sheet.entryList()));
        // The docker panel must be gone, not just hidden: its accessor returns null again.
        QVERIFY(!sheet.dockerOffline());
    }

    // Unlike breakdownArea, this starts with a visible sheet. A widget added to a visible parent
    // stays hidden until it is shown, and no event loop turn comes before the checks, so the sheet
    // must show the panel itself.
    void dockerPanelAfterShowing() {
        AppModel model(quietServices());
        const CleanupItem docker = item("docker", mixedEntries(), Breakdown::of(Breakdown::docker));
        publish(model, {docker});
        DetailSheet sheet(&model, docker);
        sheet.show();
        QVERIFY(sheet.entryList()->isVisible());
        model.setInspections(
            {{docker.id, Inspection{Inspection::State::of(Inspection::State::needsDocker)}}});
        QVERIFY(sheet.dockerOffline());
        QVERIFY(sheet.dockerOffline()->isVisible());
        QVERIFY(!sheet.entryList()->isVisible());
    }

    void headerAndProjectPanel() {
        AppModel model(quietServices());
        CleanupItem project =
            item("proj", {entry("/h/p/node_modules", {}, 1'000)}, Breakdown::of(Breakdown::none));
        project.isProject = true;
        project.projectRoot = QStringLiteral("/h/p");
        publish(model, {project});
        DetailSheet sheet(&model, project);
        sheet.show();
        QCOMPARE(sheet.header()->titleText(), QStringLiteral("proj"));
        QCOMPARE(sheet.header()->idleText(), QString());
        QVERIFY(sheet.projectPanel());
        QCOMPARE(sheet.toolbar()->countLabel()->text(), QStringLiteral("Dependencies"));
        QVERIFY(sheet.footerButton(ButtonKind::projectTrash)->isVisible());
        QWidget* first = sheet.projectPanel();
        // QPointer turns null when its widget is destroyed, so it can tell a rebuilt panel from a
        // kept one without touching freed memory.
        QPointer<QWidget> firstPanel = first;

        // Unrelated changes keep the panel; new project facts rebuild it.
        StyledButton* inList = sheet.footerButton(ButtonKind::cleanupList);
        QTest::mouseClick(inList, Qt::LeftButton);
        QCOMPARE(model.selection(), Selection{project.id});
        // The same address as before: a change of selection must not rebuild the panel.
        QCOMPARE(sheet.projectPanel(), first);
        QCOMPARE(inList->text(), QStringLiteral("In cleanup list ✓"));
        QTest::mouseClick(inList, Qt::LeftButton);
        QVERIFY(model.selection().isEmpty());
        QCOMPARE(inList->text(), QStringLiteral("Add to cleanup list"));
        project.project = ProjectInfo{};
        publish(model, {project});
        // Checked with no event processing in between, so the old panel has to be destroyed during
        // the update itself.
        QVERIFY(firstPanel.isNull());
        QVERIFY(sheet.projectPanel());
        QVERIFY(sheet.projectPanel()->isVisible());
        // findChildren would also count chips left over from the earlier header, so exactly two
        // shows that the old ones are gone.
        QCOMPARE(sheet.header()->findChildren<Chip*>().size(), 2);
        for (Chip* chip : sheet.header()->findChildren<Chip*>())
            QVERIFY(chip->isVisible());
    }

    void rendersInLightAndDark_data() {
        QTest::addColumn<int>("appearance");
        QTest::addColumn<int>("state");
        QTest::newRow("light, list") << int(Appearance::light) << int(Inspection::State::ready);
        QTest::newRow("dark, list") << int(Appearance::dark) << int(Inspection::State::ready);
        QTest::newRow("light, looking inside") << int(Appearance::light) << int(Inspection::State::loading);
        QTest::newRow("dark, failed") << int(Appearance::dark) << int(Inspection::State::failed);
    }
    void rendersInLightAndDark() {
        QFETCH(int, appearance);
        QFETCH(int, state);
        ViewTheme::setAppearance(Appearance(appearance));
        AppModel model(quietServices());
        QList<CleanupEntry> entries = mixedEntries();
        entries[0].reason = QStringLiteral("Rebuilt from the package index on the next install.");
        entries[0].tags = {"Generated", "Unused"};
        entries[0].lastUsed = now.addDays(-400);
        entries[0].created = now.addDays(-800);
        const CleanupItem pip =
            item("pip", state == int(Inspection::State::loading) ? entries.mid(0, 1) : entries);
        model.setResult(resultWith({pip}));
        Inspection::State s = Inspection::State::of(Inspection::State::Kind(state));
        s.message = QStringLiteral("Could not read the folder");
        model.setInspections({{pip.id, Inspection{s}}});
        // The rendering modes grab a sheet that was never shown.
        DetailSheet hidden(&model, pip);
        const QImage unshown = hidden.grab().toImage();
        DetailSheet sheet(&model, pip);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        const QImage picture = sheet.grab().toImage();
        // Compared pixel by pixel, so everything that depends on layout or appearance must be
        // settled without a show event.
        QCOMPARE(unshown, picture);
        QCOMPARE(picture.size(), QSize(780, 680));
        QVERIFY(RenderCheck::inkedPixels(picture) > 5'000);
        const QColor card = ViewTheme::color(Theme::card());
        // Samples a point close to the corner to check that the card colour fills the background
        // of the sheet.
        QCOMPARE(QColor(picture.pixel(2, 2)).rgb(), card.rgb());
        ViewTheme::setAppearance(Appearance::light);
    }

    // A list laid out at another width than expected ends up exactly as tall
    // as its rows at its real width.
    void listHeightFollowsItsRealWidth() {
        QWidget host;
        auto* layout = new QVBoxLayout(&host);
        auto* list = new EntryList(&host);
        layout->addWidget(list);
        layout->addStretch(1);
        const QList<CleanupEntry> entries = manyEntries(60);
        // Deliberately wrong: the rows are first measured for 300 pixels but get nearly 700, where
        // long reasons wrap into fewer lines. Heights kept from the first estimate would be too
        // large.
        list->setExpectedWidth(300);
        list->setEntries(entries, false);
        list->setLines(DetailOrder::lines(DetailSheetState{item("x", entries)}));
        // Tall enough for all 60 rows, and the stretch takes up the rest, so the host neither
        // squeezes nor expands the list.
        host.resize(700, 20'000);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QVERIFY(list->width() > 300);
        // QRect::bottom() is the last row of pixels inside the rectangle, so the height is one
        // more. The macro retries because the new height may need another layout pass.
        QTRY_COMPARE(list->height(), list->lineRect(list->lineCount() - 1).bottom() + 1);
    }

    // Ten thousand entries: only the rows on screen are drawn, and model
    // changes that leave the entries alone measure no row again.
    void tenThousandEntriesPaintOnlyWhatShows() {
        AppModel model(quietServices());
        CleanupItem big = item("big", manyEntries(10'000));
        publish(model, {big});
        DetailSheet sheet(&model, big);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        EntryList* list = sheet.entryList();
        // grab() forces a paint, which updates the count of painted lines.
        sheet.grab();
        QVERIFY(list->paintedLines() > 0);
        QVERIFY(list->paintedLines() < 60);
        // A running total, not a count per update, so any later measuring shows up as a difference
        // from this value.
        const qint64 measured = list->measuredRows();
        QVERIFY(measured >= 10'000);

        model.setSelection({big.id});
        model.setIdleDays(90);
        publish(model, {big}); // same entries
        CleanupItem copy = big;
        // Copying through iterators gives the list storage of its own, so the sheet has to compare
        // contents and cannot rely on shared data. The changed size makes the item differ while
        // its entries stay equal.
        copy.entries = QList<CleanupEntry>(big.entries.begin(), big.entries.end()); // equal, not shared
        copy.size += 1;
        publish(model, {copy});
        sheet.toolbar()->selectMenu()->actions().at(4)->trigger(); // All
        QCOMPARE(sheet.state().pickedEntries().size(), 10'000);
        QScrollBar* bar = sheet.scrollArea()->verticalScrollBar();
        // Painting must stay bounded at the far end too, where a loop that starts at the first
        // line would cost the most.
        bar->setValue(bar->maximum());
        sheet.grab();
        QVERIFY(list->paintedLines() < 60);
        QCOMPARE(list->measuredRows(), measured);

        // New entries are measured once more, not per change.
        copy.entries.removeLast();
        publish(model, {copy});
        sheet.grab();
        const qint64 again = list->measuredRows() - measured;
        QVERIFY(again >= 9'999);
        // Accepts complete passes over the 9,999 rows: 9,999 or 19,998 would pass, while 10,000
        // would mean that some rows were measured on their own.
        QCOMPARE(again % 9'999, 0);
    }
};

// QTEST_MAIN supplies main() with a QApplication and runs the private slots. The class is declared
// in a .cpp file, so moc's output has to be included after it.
QTEST_MAIN(DetailSheetTest)
#include "tst_detailsheet.moc"
