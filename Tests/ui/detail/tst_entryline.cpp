/*
 * Checks one entry line of the detail sheet at a fixed width: where its parts lie, what the mouse
 * finds there, and that painting leaves marks. A layout is computed first and then handed to hit
 * testing, clicking and painting, so those steps must get the layout made for the same entry,
 * width and canPick. The clock is fixed around each test to keep ages steady.
 */
#include "ui/detail/EntryLine.h"
#include "ui/detail/SectionHeader.h"
#include "ui/kit/ViewTheme.h"

#include "DetailFixtures.h"
#include "RenderCheck.h"

#include <QtTest>

using namespace DetailFixtures;
using Part = EntryLine::Part;

namespace {
constexpr qreal width = 720;

// Counts how often a click at that point asks to toggle the pick. The layout is rebuilt with the
// same width and canPick as in the test, so the point still falls on the same part.
int clicks(const CleanupEntry& e, bool canPick, QPointF at) {
    int toggled = 0;
    EntryLine line{e, false, canPick, 180, [&] { ++toggled; }};
    line.click(EntryLine::layout(e, canPick, width), at);
    return toggled;
}
} // namespace

class EntryLineTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        Clock::setNow([] { return now; });
    }
    void cleanup() { Clock::setNow({}); }

    void partsAndTooltips_data() {
        QTest::addColumn<CleanupEntry>("e");
        QTest::addColumn<bool>("canPick");
        QTest::addColumn<QString>("where");
        QTest::addColumn<int>("part");
        QTest::addColumn<QString>("tooltip");
        QTest::addColumn<int>("toggles");
        const CleanupEntry safe =
            tagged(entry("/h/c/a", QStringLiteral("A"), 10, Verdict::safe), {"Stopped", "Fully pushed"});
        QTest::newRow("check box") << safe << true << "lead" << int(Part::checkBox) << "" << 1;
        QTest::newRow("verdict mark")
            << safe << true << "verdict" << int(Part::verdict) << "Safe to remove" << 1;
        QTest::newRow("second tag, untranslated")
            << safe << true << "tag1" << int(Part::tag) << "Fully pushed" << 1;
        QTest::newRow("text column") << safe << true << "text" << int(Part::text) << "/h/c/a" << 1;
        // The reveal button must leave the pick alone, although a click on the text beside it
        // toggles.
        QTest::newRow("reveal") << safe << true << "reveal" << int(Part::reveal) << "Show in File Manager"
                                << 0;
        // The size is no part of its own. It counts as plain row: no tool tip, but a click still
        // toggles.
        QTest::newRow("size column") << safe << true << "size" << int(Part::row) << "" << 1;
        const CleanupEntry locked =
            blocked(entry("/h/c/b", QStringLiteral("B"), 10), "Open in another program");
        QTest::newRow("blocked: lock with its reason, no pick")
            << locked << false << "lead" << int(Part::lock) << "Open in another program" << 0;
        QTest::newRow("blocked: the row does nothing")
            << locked << false << "text" << int(Part::text) << "/h/c/b" << 0;
        // The layout keeps a place for the reveal button here too. An id cannot be revealed, so
        // the hit falls through to the row and the click toggles.
        const CleanupEntry container = entry("docker:container:abc", QStringLiteral("web"), 10);
        QTest::newRow("container: no reveal button")
            << container << true << "reveal" << int(Part::row) << "" << 1;
        QTest::newRow("container: tooltip is the label")
            << container << true << "text" << int(Part::text) << "web" << 1;
        QTest::newRow("cleaned whole: nothing to pick")
            << safe << false << "text" << int(Part::text) << "/h/c/a" << 0;
    }
    void partsAndTooltips() {
        QFETCH(CleanupEntry, e);
        QFETCH(bool, canPick);
        QFETCH(QString, where);
        QFETCH(int, part);
        QFETCH(QString, tooltip);
        QFETCH(int, toggles);
        const EntryLine::Layout l = EntryLine::layout(e, canPick, width);
        QPointF at;
        if (where == "lead") at = l.lead.center();
        if (where == "verdict") at = l.verdict.center();
        if (where == "tag1") at = l.tags.value(1).center();
        if (where == "text") at = l.title.center();
        if (where == "reveal") at = l.reveal.center();
        if (where == "size") at = l.size.center();
        // An unknown name leaves the point at (0, 0), and so does the centre of an empty
        // rectangle, such as a missing second tag. Either case fails here instead of testing the
        // wrong spot.
        QVERIFY(!at.isNull());
        const EntryLine::Hit hit = EntryLine::hit(l, e, at);
        QCOMPARE(int(hit.part), part);
        QCOMPARE(EntryLine::toolTip(e, hit), tooltip);
        QCOMPARE(clicks(e, canPick, at), toggles);
    }

    // An unblocked row of an item cleaned whole has no leading column at all.
    void leadingColumn() {
        const CleanupEntry plain = entry("/h/c/a", {}, 10);
        QVERIFY(EntryLine::layout(plain, false, width).lead.isNull());
        QCOMPARE(EntryLine::layout(plain, false, width).text.left(), 12);
        QCOMPARE(EntryLine::layout(plain, true, width).lead.width(), 17);
        // A blocked row keeps the column for its lock even when picking is off.
        QCOMPARE(EntryLine::layout(blocked(plain, "x"), false, width).lead.width(), 17);
    }

    void heights() {
        const CleanupEntry plain = entry("/h/c/a", QStringLiteral("A"), 10, Verdict::safe);
        const qreal base = EntryLine::layout(plain, true, width).height;
        CleanupEntry reasoned = plain;
        // Sixty w's become twenty groups of "ww" and a blank. Repeated four times, that is 240
        // characters with places to break, enough to wrap at this width.
        reasoned.reason = QString(60, QLatin1Char('w')).replace(QStringLiteral("www"), QStringLiteral("ww "));
        reasoned.reason = reasoned.reason->repeated(4);
        const EntryLine::Layout wrapped = EntryLine::layout(reasoned, true, width);
        QVERIFY(wrapped.reasonLines.size() >= 2);
        QVERIFY(wrapped.height > base);
        CleanupEntry longBlock = blocked(plain, QStringLiteral("held open by a program ").repeated(20));
        const EntryLine::Layout twoLines = EntryLine::layout(longBlock, false, width);
        // The reason is 460 characters long but is held to two lines, and the ellipsis shows that
        // text was cut.
        QCOMPARE(twoLines.blockedLines.size(), 2);
        QVERIFY(twoLines.blockedLines.last().endsWith(QChar(0x2026)));
    }

    void tagColours() {
        QCOMPARE(EntryLine::color(QStringLiteral("Stopped")), ViewTheme::color(Theme::review()));
        // The tag has to match in case as well; otherwise it gets the secondary colour.
        QCOMPARE(EntryLine::color(QStringLiteral("stopped")), ViewTheme::secondaryLabel());
        QCOMPARE(EntryLine::color(QStringLiteral("In use")), ViewTheme::systemBlue());
    }

    // Reason, tag and ages are all set so that the row has its optional parts to draw. The pixel
    // counts prove only that something was drawn, not that it looks right, and leave room for
    // different fonts.
    void paintsSomething() {
        CleanupEntry e =
            tagged(used(entry("/h/c/a", QStringLiteral("A"), 10, Verdict::review), 40, 400), {"Unused"});
        e.reason = QStringLiteral("Not opened for a while");
        const EntryLine::Layout l = EntryLine::layout(e, true, width);
        const QImage row = RenderCheck::painted(QSize(int(width), int(l.height)), [&](QPainter& p) {
            EntryLine{e, true, true, 30, {}}.paint(p, QRectF(0, 0, width, l.height), l);
        });
        QVERIFY(RenderCheck::inkedPixels(row) > 500);
        const QImage header =
            RenderCheck::painted(QSize(int(width), int(SectionHeader::height())), [&](QPainter& p) {
                SectionHeader{std::nullopt, 1000, 2}.paint(p, QRectF(0, 0, width, SectionHeader::height()));
            });
        QVERIFY(RenderCheck::inkedPixels(header) > 100);
    }
};

// Layout and painting need fonts, so this test runs with a GUI application.
QTEST_MAIN(EntryLineTest)
#include "tst_entryline.moc"
