/*
 * Drives a hover preview with hand-made enter and leave events and a manual clock, so that its
 * delays are tested without waiting. Each test gets a fresh model, a figure widget and a preview
 * built on that figure. Entering the figure sets the model's highlight at once and opens a popover
 * one second later; leaving starts a close task that takes both away again. The later tests do
 * without hovering: they check the real timer scheduler, the order and wording of the listed
 * items, and the list's size and drawing.
 */
#include "app/AppModel.h"
#include "ui/kit/ViewTheme.h"
#include "ui/treemap/HoverPreview.h"
#include "ui/treemap/PreviewItem.h"
#include "ui/treemap/PreviewList.h"
#include "ui/treemap/PreviewText.h"

#include "ManualScheduler.h"
#include "ModelFixture.h"
#include "RenderCheck.h"

#include <QEnterEvent>
#include <QScrollArea>
#include <QtTest>

using namespace ModelFixture;

namespace {
const QColor green(0x16, 0xA3, 0x4A);

// Sent straight to the widget, so the handler has run by the time this returns and the real mouse
// pointer plays no part.
void enter(QWidget* w) {
    QEnterEvent event(QPointF(1, 1), QPointF(1, 1), w->mapToGlobal(QPointF(1, 1)));
    QCoreApplication::sendEvent(w, &event);
}
void leave(QWidget* w) {
    QEvent event(QEvent::Leave);
    QCoreApplication::sendEvent(w, &event);
}

// Entry k weighs (k + 1) * 1000, so five entries weigh 1,000 to 5,000. The item's own size is set
// apart from them and need not be their sum: "b" below has size 5,000 while its entries add up to
// 15,000.
CleanupItem withEntries(const QString& id, qint64 size, int count) {
    QStringList paths;
    for (int i = 0; i < count; ++i)
        paths.append(PathUtil::home() + QStringLiteral("/%1/e%2").arg(id).arg(i));
    CleanupItem i = item(id, 0, paths);
    for (int k = 0; k < count; ++k)
        i.entries[k].size = (k + 1) * 1000;
    i.size = size;
    return i;
}
} // namespace

class HoverPreviewTest : public QObject {
    Q_OBJECT

    std::unique_ptr<AppModel> model;
    // Owns the preview through Qt's parent link; the raw pointer below dangles once the figure is
    // reset.
    std::unique_ptr<QWidget> figure;
    HoverPreview* preview = nullptr;
    ManualScheduler clock;
    QList<CleanupItem> items;

    // Checks the owner as well as the presence of a highlight, since other parts of the program
    // may set one under their own name.
    bool highlightedBy(const QString& owner) const {
        return model->highlight() && model->highlight()->owner == owner;
    }

private slots:
    // Qt Test runs this before each test function. The new clock drops tasks left over from the
    // test before, and the preview only borrows a pointer to it, so the clock has to be in place
    // before anything is hovered.
    void init() {
        ViewTheme::setAppearance(Appearance::light);
        clock = ManualScheduler();
        model = std::make_unique<AppModel>(quietServices());
        figure = std::make_unique<QWidget>();
        figure->resize(200, 60);
        figure->show();
        items = {withEntries(QStringLiteral("a"), 3'000, 2), withEntries(QStringLiteral("b"), 5'000, 5)};
        preview = new HoverPreview(model.get(), figure.get(), QStringLiteral("card-safe"),
                                   QStringLiteral("Safe to remove"), green);
        preview->setScheduler(&clock);
        preview->setItems(items);
    }
    // The figure goes first because the preview was given a plain pointer to the model. After a
    // test that has already reset the figure, the first line does nothing.
    void cleanup() {
        figure.reset(); // takes the preview with it
        model.reset();
    }

    // Leaving at 0.9 s comes before the popover is due at 1 s. With no popover open the close task
    // has no delay, yet it still waits for the clock to turn, which is what advance(0) does. The
    // further 5 s show that the open task does not fire late.
    void shortPassHighlightsWithoutPopover() {
        enter(figure.get());
        QVERIFY(highlightedBy("card-safe"));
        QCOMPARE(model->highlight()->items.size(), 2);
        QCOMPARE(model->highlight()->color, (Color{0x16A34A}));
        QVERIFY(preview->tint().alpha() > 0);
        clock.advance(0.9);
        leave(figure.get());
        QVERIFY(highlightedBy("card-safe")); // the close task runs on the next turn
        clock.advance(0);
        QVERIFY(!model->highlight());
        clock.advance(5);
        QVERIFY(!preview->isShowingPopover());
        QCOMPARE(preview->tint().alpha(), 0);
        QCOMPARE(clock.pending(), 0);
    }

    // The popover is due at exactly one second: still closed at 0.999, open after the last
    // thousandth. The items were handed over as a, b and are listed by size, 5,000 before 3,000.
    void opensAfterOneSecond() {
        enter(figure.get());
        clock.advance(0.999);
        QVERIFY(!preview->isShowingPopover());
        clock.advance(0.001);
        QVERIFY(preview->isShowingPopover());
        QVERIFY(preview->popover());
        auto* list = preview->popover()->findChild<PreviewList*>();
        QVERIFY(list);
        QCOMPARE(list->width(), 440);
        QCOMPARE(list->items().first().id, QStringLiteral("b")); // largest first
    }

    // Crossing from the figure to the popover takes 0.2 s, less than the 0.35 s before closing.
    // The next full second runs past that close task, which must notice that the popover is now
    // hovered and leave it open.
    void movingIntoThePopoverKeepsItOpen() {
        enter(figure.get());
        clock.advance(1.0);
        QWidget* popover = preview->popover();
        leave(figure.get());
        clock.advance(0.2);
        enter(popover);
        clock.advance(1.0);
        QVERIFY(preview->isShowingPopover());
        QVERIFY(highlightedBy("card-safe"));
        // Leaving the popover ends the preview 0.35 s later.
        leave(popover);
        clock.advance(0.34);
        QVERIFY(preview->isShowingPopover());
        clock.advance(0.01);
        QVERIFY(!preview->isShowingPopover());
        QVERIFY(!preview->popover());
        QVERIFY(!model->highlight());
    }

    // The figure is left at 1.0 s, so closing is due at 1.35 s; coming back at 1.3 s is just in
    // time. The second advance reaches 1.6 s and so passes the moment at which the close task
    // wakes.
    void comingBackWithinTheDelayKeepsItOpen() {
        enter(figure.get());
        clock.advance(1.0);
        leave(figure.get());
        clock.advance(0.3);
        enter(figure.get());
        clock.advance(0.3); // the first close task wakes and finds the figure hovered
        QVERIFY(preview->isShowingPopover());
        QVERIFY(highlightedBy("card-safe"));
        // Re-entering armed a fresh open task; it finds the popover already shown.
        clock.advance(1.0);
        QVERIFY(preview->isShowingPopover());
    }

    // The highlight is taken over by another owner while the figure is still hovered. The close
    // task may clear only a highlight that carries the preview's own name.
    void anotherOwnersHighlightSurvives() {
        enter(figure.get());
        model->setHighlight(QStringLiteral("row"), {items.first()}, Color{0xFF0000});
        leave(figure.get());
        clock.advance(1);
        QVERIFY(highlightedBy("row"));
    }

    // The dismissal comes while the close task is still waiting, so it has to clear the highlight
    // itself. The task then wakes to find nothing left to do.
    void dismissedFromOutside() {
        enter(figure.get());
        clock.advance(1.0);
        leave(figure.get());
        preview->dismissPopover();
        QVERIFY(!preview->isShowingPopover());
        QVERIFY(!model->highlight()); // the figure is not hovered
        clock.advance(1);
        QVERIFY(!model->highlight());
        // While the figure is hovered a dismissal keeps the highlight.
        enter(figure.get());
        clock.advance(1.0);
        preview->dismissPopover();
        QVERIFY(highlightedBy("card-safe"));
    }

    // The clicked window is no relative of the figure or the popover, so the preview has to learn
    // of a press that none of its own widgets receives.
    void pressElsewhereDismisses() {
        enter(figure.get());
        clock.advance(1.0);
        QWidget elsewhere;
        elsewhere.resize(50, 50);
        elsewhere.show();
        QTest::mouseClick(&elsewhere, Qt::LeftButton);
        QVERIFY(!preview->isShowingPopover());
    }

    // The item does have a path that could be highlighted; it is the command that keeps it out.
    void manualStepsAreNeverHighlighted() {
        CleanupItem manual = item(QStringLiteral("m"), 100, {PathUtil::home() + QStringLiteral("/m")});
        manual.command = ToolCommand{std::nullopt, QStringLiteral("echo open the app"), std::nullopt};
        preview->setItems({manual});
        enter(figure.get());
        QVERIFY(!model->highlight());
    }

    // The clock outlives the preview here. Advancing it would run tasks on a deleted object if
    // they were not dropped along with it.
    void destroyedWithItsFigure() {
        enter(figure.get());
        figure.reset(); // pending tasks die with the preview
        clock.advance(5);
        QVERIFY(model->highlight()); // nobody is left to clear it
    }

    void popoverFollowsNewItems() {
        enter(figure.get());
        clock.advance(1.0);
        auto* before = preview->popover()->findChild<PreviewList*>();
        QCOMPARE(before->items().size(), 2);
        // The list is looked up again afterwards, because the one found before may not outlive the
        // change of items.
        preview->setItems({items.first()});
        QCOMPARE(preview->popover()->findChild<PreviewList*>()->items().size(), 1);
    }

    // The program's scheduler, driven by the event loop without waiting: work
    // due now runs on the next turn unless cancelled or its context is gone.
    void timerScheduler() {
        // Four tasks, one survivor: the second is cancelled, the third loses its context object
        // before the event loop turns, and the fourth is not yet due.
        DelayScheduler& timers = DelayScheduler::timers();
        QStringList ran;
        QObject context;
        auto* doomed = new QObject;
        timers.after(0, &context, [&] { ran.append("kept"); });
        const auto cancelled = timers.after(0, &context, [&] { ran.append("cancelled"); });
        timers.after(0, doomed, [&] { ran.append("orphaned"); });
        timers.after(60, &context, [&] { ran.append("later"); });
        timers.cancel(cancelled);
        timers.cancel(9'999'999); // unknown: ignored
        delete doomed;
        QCoreApplication::processEvents();
        QCOMPARE(ran, QStringList{"kept"});
    }

    // ---------------------------------------------------------------- list wording

    void order() {
        // x and z have the same size and keep the order they were given in, so the sort has to be
        // stable.
        QList<CleanupItem> list{withEntries("x", 10, 0), withEntries("y", 30, 0), withEntries("z", 10, 0),
                                withEntries("w", 20, 0)};
        QStringList ids;
        for (const auto& i : PreviewText::sorted(list))
            ids.append(i.id);
        QCOMPARE(ids, (QStringList{"y", "w", "x", "z"}));
    }

    // The folder count is the sum over the items, 3 times 2 making 6, and the wording stays the
    // same for a count of one.
    void summary_data() {
        QTest::addColumn<int>("itemCount");
        QTest::addColumn<int>("entriesEach");
        QTest::addColumn<QString>("text");
        QTest::newRow("one of each") << 1 << 1 << "1 items · 1 folders. Highlighted in the explorer.";
        QTest::newRow("several") << 3 << 2 << "3 items · 6 folders. Highlighted in the explorer.";
        QTest::newRow("no entries") << 2 << 0 << "2 items · 0 folders. Highlighted in the explorer.";
    }
    void summary() {
        QFETCH(int, itemCount);
        QFETCH(int, entriesEach);
        QFETCH(QString, text);
        QList<CleanupItem> list;
        for (int i = 0; i < itemCount; ++i)
            list.append(withEntries(QString::number(i), 10, entriesEach));
        QCOMPARE(PreviewText::summary(list), text);
    }

    // Three entries are shown and the line sums up the rest, using the entries' sizes and not the
    // item's own, which is 10 here. Exactly three entries leave nothing over and so give no line.
    void moreLine_data() {
        QTest::addColumn<int>("entries");
        QTest::addColumn<QString>("line");                       // empty: no line
        QTest::newRow("five entries") << 5 << "+ 2 more · 9 KB"; // 4,000 + 5,000
        QTest::newRow("three entries") << 3 << "";
        QTest::newRow("no entries") << 0 << "";
    }
    void moreLine() {
        QFETCH(int, entries);
        QFETCH(QString, line);
        const auto more = PreviewText::moreLine(withEntries("a", 10, entries), 3);
        QCOMPARE(more.value_or(QString()), line);
        QCOMPARE(PreviewItem::height(withEntries("a", 10, entries), 3) >
                     PreviewItem::height(withEntries("a", 10, 0), 3),
                 entries > 0);
    }

    // A label replaces the path only for the item with the id "ollama", and an entry without one
    // shows its path as stored. Other items ignore the label and shorten the home folder to "~".
    void entryTexts() {
        CleanupItem models = withEntries(QStringLiteral("ollama"), 10, 2);
        models.entries[0].label = QStringLiteral("llama3:8b");
        QCOMPARE(PreviewText::entryText(models, models.entries[0]), QStringLiteral("llama3:8b"));
        QCOMPARE(PreviewText::entryText(models, models.entries[1]), models.entries[1].path);
        CleanupItem other = withEntries(QStringLiteral("npm"), 10, 1);
        other.entries[0].label = QStringLiteral("ignored");
        QCOMPARE(PreviewText::entryText(other, other.entries[0]), QStringLiteral("~/npm/e0"));
    }

    // The scroll area grows with its content up to 440 and scrolls beyond that. The scroll bar is
    // either always on or always off, so a short list gives up no width to it.
    void longListScrollsWithin440() {
        QList<CleanupItem> many;
        for (int i = 0; i < 40; ++i)
            many.append(withEntries(QString::number(i), 1000 + i, 4));
        PreviewList list(model.get(), QStringLiteral("Safe to remove"), many, green);
        list.resize(list.sizeHint());
        QCOMPARE(list.width(), 440);
        QCOMPARE(list.scrollArea()->height(), 440);
        QVERIFY(list.scrollArea()->widget()->minimumHeight() > 440);
        QCOMPARE(list.scrollArea()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        PreviewList few(model.get(), QStringLiteral("Safe to remove"), {items.first()}, green);
        QVERIFY(few.scrollArea()->height() < 440);
        QCOMPARE(few.scrollArea()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    }

    // Counting inked pixels only shows that something is drawn in each appearance. The appearance
    // is shared by the whole program, so it is set back at the end.
    void rendersInBothAppearances() {
        for (Appearance a : {Appearance::light, Appearance::dark}) {
            ViewTheme::setAppearance(a);
            PreviewList list(model.get(), QStringLiteral("Safe to remove"), items, green);
            list.resize(440, 540);
            QVERIFY(RenderCheck::inkedPixels(list.grab().toImage()) > 2000);
        }
        ViewTheme::setAppearance(Appearance::light);
    }
};

QTEST_MAIN(HoverPreviewTest)
#include "tst_hoverpreview.moc"
