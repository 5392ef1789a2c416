/*
 * Checks how a treemap tile looks and behaves, mostly as tables of inputs and expected results.
 * The first tests compare the style, the labels and the text fitting computed for a tile as plain
 * values, without drawing. The next ones cover what a click, a tooltip and a context menu offer
 * for a file, a folder or a remainder tile. The last two paint into images and compare pixels:
 * shapes drawn in pieces against the same shapes drawn whole, and the hatching against itself one
 * step along its lines.
 */
#include "model/PathUtil.h"
#include "ui/kit/ViewTheme.h"
#include "ui/treemap/TileActions.h"
#include "ui/treemap/TileLabels.h"
#include "ui/treemap/TilePainter.h"
#include "ui/treemap/TileStyle.h"

#include "HatchCheck.h"
#include "TreeFixture.h"

#include <QPainterPath>
#include <QtTest>

using namespace TreeFixture;
using Match = Highlight::Match;
using OptMatch = std::optional<Match>;
using OptColor = std::optional<DynamicColor>;
using OptOutline = std::optional<TileStyle::Outline>;
using Kind = TileLabels::Kind;
using Command = TileActions::Command;
using Commands = QList<Command>;

// Types that travel through addColumn and QFETCH have to be known to Qt's meta-type system.
Q_DECLARE_METATYPE(OptMatch)
Q_DECLARE_METATYPE(OptColor)
Q_DECLARE_METATYPE(OptOutline)

namespace {
// The grey is written out as a fixed value, while the two category colours are looked up, so a
// changed palette does not break the tables below.
const Color grey{0x9CA3AF};
const Color red{0xFF0000}; // the highlight's colour
const Color media = CategoryInfo::color(Category::media);
const Color other = CategoryInfo::color(Category::other);

// The colour is given twice, so it is the same whichever of the two a DynamicColor uses.
DynamicColor plain(Color c, double opacity) {
    return DynamicColor{c, c, opacity};
}

// How a fixture node is flagged.
enum class Flag { none, safe, review, synthetic };

// A remainder gets the review safety on purpose: the tests can then tell whether being a remainder
// outweighs being flagged. Flag::none leaves the safety as the fixture made it.
FolderNodePtr node(Category category, Flag flag) {
    auto n = folder(QStringLiteral("/h/n"), 10);
    n->category = category;
    if (flag == Flag::safe) n->safety = Safety::safe;
    if (flag == Flag::review || flag == Flag::synthetic) n->safety = Safety::review;
    n->isSynthetic = flag == Flag::synthetic; // a remainder copies its folder's safety
    return n;
}
} // namespace

// Placed after the unnamed namespace is closed, because the macro specialises a Qt template and
// has to stand at global scope.
Q_DECLARE_METATYPE(Flag)

class TilesTest : public QObject {
    Q_OBJECT

private slots:
    // In category mode the fill follows the category, with 0.14 for "other" against 0.17 for
    // media, and the safety shows only in the outline and the hatching. In cleanup mode the safety
    // colours the fill as well, and the hatching drops from 0.45 to 0.3. An unflagged tile has an
    // outline at 0.42, a flagged one at 0.75 and a remainder at 0.2.
    void colours_data() {
        QTest::addColumn<Category>("category");
        QTest::addColumn<Flag>("flag");
        QTest::addColumn<ColorMode>("mode");
        QTest::addColumn<DynamicColor>("fill");
        QTest::addColumn<DynamicColor>("border");
        QTest::addColumn<OptColor>("hatch");
        const auto cat = ColorMode::category;
        const auto clean = ColorMode::cleanup;
        QTest::newRow("category, unflagged media")
            << Category::media << Flag::none << cat << plain(media, 0.17) << plain(media, 0.42) << OptColor();
        QTest::newRow("category, unflagged other")
            << Category::other << Flag::none << cat << plain(other, 0.14) << plain(other, 0.42) << OptColor();
        QTest::newRow("category, review folder: category fill, review outline and hatching")
            << Category::media << Flag::review << cat << plain(media, 0.17)
            << Theme::review().withOpacity(0.75) << OptColor(Theme::review().withOpacity(0.45));
        QTest::newRow("category, safe other folder")
            << Category::other << Flag::safe << cat << plain(other, 0.14) << Theme::safe().withOpacity(0.75)
            << OptColor(Theme::safe().withOpacity(0.45));
        QTest::newRow("cleanup, unflagged: grey fill and outline, no hatching")
            << Category::media << Flag::none << clean << plain(grey, 0.12) << plain(grey, 0.42) << OptColor();
        QTest::newRow("cleanup, safe")
            << Category::media << Flag::safe << clean << Theme::safe().withOpacity(0.2)
            << Theme::safe().withOpacity(0.75) << OptColor(Theme::safe().withOpacity(0.3));
        QTest::newRow("cleanup, review")
            << Category::code << Flag::review << clean << Theme::review().withOpacity(0.2)
            << Theme::review().withOpacity(0.75) << OptColor(Theme::review().withOpacity(0.3));
        // A remainder tile is filled grey in both modes; its faint outline takes
        // the base colour of the folder whose category and safety it carries.
        QTest::newRow("category, remainder of a review folder")
            << Category::media << Flag::synthetic << cat << plain(grey, 0.08) << plain(media, 0.2)
            << OptColor();
        QTest::newRow("cleanup, remainder of a review folder")
            << Category::media << Flag::synthetic << clean << plain(grey, 0.08)
            << Theme::review().withOpacity(0.2) << OptColor();
    }
    void colours() {
        QFETCH(Category, category);
        QFETCH(Flag, flag);
        QFETCH(ColorMode, mode);
        QFETCH(DynamicColor, fill);
        QFETCH(DynamicColor, border);
        QFETCH(OptColor, hatch);
        // Red is passed in although nothing is highlighted, so the checks below also show that the
        // highlight's colour does not leak into the style.
        const TileStyle style = TileStyle::make(*node(category, flag), mode, std::nullopt, red);
        QCOMPARE(style.fill, fill);
        QCOMPARE(style.border, border);
        QCOMPARE(style.hatch, hatch);
        // Without a highlight nothing is faded, tinted or outlined.
        QCOMPARE(style.opacity, 1.0);
        QVERIFY(!style.tint && !style.tintHatch && !style.highlightOutline);
    }

    // A full match is tinted, hatched and outlined solidly; a partial match, where only something
    // inside the folder is meant, gets just the dashed outline. A tile outside the highlight is
    // faded and otherwise left as it is.
    void highlight_data() {
        QTest::addColumn<Flag>("flag");
        QTest::addColumn<OptMatch>("match");
        QTest::addColumn<double>("opacity");
        QTest::addColumn<OptColor>("tint");
        QTest::addColumn<OptColor>("tintHatch");
        QTest::addColumn<OptOutline>("outline");
        const OptOutline solid = TileStyle::Outline{plain(red, 1), 2, false};
        const OptOutline dashed = TileStyle::Outline{plain(red, 0.8), 1.5, true};
        QTest::newRow("no highlight")
            << Flag::none << OptMatch() << 1.0 << OptColor() << OptColor() << OptOutline();
        // The 0.28 here is the strength of the red tint over a tile of full opacity. The 0.28 in
        // the unmatched row is the opacity of the tile itself; the two are separate values.
        QTest::newRow("full") << Flag::none << OptMatch(Match::full) << 1.0 << OptColor(plain(red, 0.28))
                              << OptColor(plain(red, 0.7)) << solid;
        QTest::newRow("partial") << Flag::review << OptMatch(Match::partial) << 1.0 << OptColor()
                                 << OptColor() << dashed;
        // The remainder stays at full opacity, so it is neither marked nor faded: it still counts
        // as a partial match and only loses the outline.
        QTest::newRow("partial remainder: no dashed outline")
            << Flag::synthetic << OptMatch(Match::partial) << 1.0 << OptColor() << OptColor() << OptOutline();
        QTest::newRow("unmatched fades")
            << Flag::safe << OptMatch(Match::none) << 0.28 << OptColor() << OptColor() << OptOutline();
    }
    void highlight() {
        QFETCH(Flag, flag);
        QFETCH(OptMatch, match);
        QFETCH(double, opacity);
        QFETCH(OptColor, tint);
        QFETCH(OptColor, tintHatch);
        QFETCH(OptOutline, outline);
        // Cleanup mode and the media category stay fixed, because only the parts that come from
        // the highlight are compared here.
        const TileStyle style = TileStyle::make(*node(Category::media, flag), ColorMode::cleanup, match, red);
        QCOMPARE(style.opacity, opacity);
        QCOMPARE(style.tint, tint);
        QCOMPARE(style.tintHatch, tintHatch);
        QCOMPARE(style.highlightOutline, outline);
    }

    // The rows stand in pairs on either side of a limit. A name needs more than 34 by 18, an icon
    // more than 70 in width, and a size line more than 64 by 46. The limits are independent: at 65
    // by 47 there is a size line but no icon. Where no size line is shown, its points are 0.
    void labels_data() {
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<int>("depth");
        QTest::addColumn<bool>("hasInner");
        QTest::addColumn<bool>("synthetic");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<bool>("icon");
        QTest::addColumn<bool>("showsSize");
        QTest::addColumn<double>("sizePoints");
        QTest::addColumn<double>("namePoints");
        QTest::newRow("34 x 18: nothing")
            << QSizeF(34, 18) << 0 << false << false << Kind::none << false << false << 0.0 << 0.0;
        QTest::newRow("35 x 19: name, no icon")
            << QSizeF(35, 19) << 0 << false << false << Kind::stack << false << false << 0.0 << 12.0;
        QTest::newRow("70 wide: still no icon")
            << QSizeF(70, 40) << 1 << false << false << Kind::stack << false << false << 0.0 << 11.0;
        QTest::newRow("71 wide: icon")
            << QSizeF(71, 40) << 1 << false << false << Kind::stack << true << false << 0.0 << 11.0;
        QTest::newRow("64 x 47: no size line")
            << QSizeF(64, 47) << 0 << false << false << Kind::stack << false << false << 0.0 << 12.0;
        QTest::newRow("65 x 46: no size line")
            << QSizeF(65, 46) << 0 << false << false << Kind::stack << false << false << 0.0 << 12.0;
        QTest::newRow("65 x 47: size line")
            << QSizeF(65, 47) << 0 << false << false << Kind::stack << false << true << 13.5 << 12.0;
        // Only a large tile at depth 0 gets a size that grows with it, held between 16 and 26
        // points: 130 by 120 lands on the lower bound, 180 by 150 gives 20, and 300 by 200 lands
        // on the upper bound. Being 120 wide, or one level deeper, brings back the fixed 13.5.
        QTest::newRow("big 300 x 200 at depth 0: clamped to 26")
            << QSizeF(300, 200) << 0 << false << false << Kind::stack << true << true << 26.0 << 12.0;
        QTest::newRow("big 180 x 150 at depth 0: 20")
            << QSizeF(180, 150) << 0 << false << false << Kind::stack << true << true << 20.0 << 12.0;
        QTest::newRow("130 x 120 at depth 0: at least 16")
            << QSizeF(130, 120) << 0 << false << false << Kind::stack << true << true << 16.0 << 12.0;
        QTest::newRow("120 wide is not big")
            << QSizeF(120, 150) << 0 << false << false << Kind::stack << true << true << 13.5 << 12.0;
        QTest::newRow("180 x 150 at depth 1: 13.5")
            << QSizeF(180, 150) << 1 << false << false << Kind::stack << true << true << 13.5 << 11.0;
        // A tile with others drawn inside it has a header row in place of the stack. Its size text
        // stays at 11 points at both depths, while the name goes from 12.5 to 11.5.
        QTest::newRow("header at depth 0")
            << QSizeF(300, 200) << 0 << true << false << Kind::header << true << true << 11.0 << 12.5;
        QTest::newRow("header at depth 1")
            << QSizeF(300, 200) << 1 << true << false << Kind::header << true << true << 11.0 << 11.5;
        QTest::newRow("remainder") << QSizeF(100, 60) << 0 << false << true << Kind::stack << true << true
                                   << 13.5 << 12.0;
    }
    void labels() {
        QFETCH(QSizeF, size);
        QFETCH(int, depth);
        QFETCH(bool, hasInner);
        QFETCH(bool, synthetic);
        QFETCH(Kind, kind);
        QFETCH(bool, icon);
        QFETCH(bool, showsSize);
        QFETCH(double, sizePoints);
        QFETCH(double, namePoints);
        auto n = folder(QStringLiteral("/h/n"), 10);
        n->isSynthetic = synthetic;
        // The tile sits away from the origin, so labels that took a corner's position for a size
        // would miss the limits.
        const TileLabels l = TileLabels::make(Tile{n, QRectF(QPointF(3, 3), size), depth, hasInner});
        QCOMPARE(l.kind, kind);
        QCOMPARE(l.icon, icon);
        QCOMPARE(l.size, showsSize);
        QCOMPARE(l.sizePoints, sizePoints);
        QCOMPARE(l.namePoints, namePoints);
        // A remainder's label is marked as secondary whatever its size, so this needs no column of
        // its own.
        QCOMPARE(l.secondary, synthetic);
    }

    // A size too wide for its tile shrinks down to 70 % of its points, and is
    // left out where even that is too wide: never cut.
    void sizeShownWholeOrNotAtAll_data() {
        QTest::addColumn<qreal>("width"); // of the size at full points
        QTest::addColumn<qreal>("room");
        QTest::addColumn<std::optional<qreal>>("scale");
        // The scale is the room divided by the width, and never more than 1: 60 / 75 gives 0.8.
        // The lower limit itself still counts, so 70 / 100 is shown at 0.7, while 69.9 / 100 =
        // 0.699 and 38 / 62.4, about 0.61, give no value.
        QTest::newRow("fits") << 50.0 << 60.0 << std::optional<qreal>(1.0);
        QTest::newRow("exactly its width") << 60.0 << 60.0 << std::optional<qreal>(1.0);
        QTest::newRow("shrinks to 80 %") << 75.0 << 60.0 << std::optional<qreal>(0.8);
        QTest::newRow("shrinks to 70 %") << 100.0 << 70.0 << std::optional<qreal>(0.7);
        QTest::newRow("too wide at 70 %") << 100.0 << 69.9 << std::optional<qreal>();
        QTest::newRow("too wide at 61 %") << 62.4 << 38.0 << std::optional<qreal>();
        QTest::newRow("no room") << 40.0 << 0.0 << std::optional<qreal>();
    }
    void sizeShownWholeOrNotAtAll() {
        QFETCH(qreal, width);
        QFETCH(qreal, room);
        QFETCH(std::optional<qreal>, scale);
        const std::optional<qreal> fitted = TileLabels::sizeScale(width, room);
        // Compared first because a failed QCOMPARE leaves the function, so the next line reads the
        // fitted value only when there is one.
        QCOMPARE(fitted.has_value(), scale.has_value());
        if (scale) QCOMPARE(*fitted, *scale);
    }

    // A name cut to its room reads as QFontMetricsF::elidedText cuts it, whether
    // or not the width known from before lets it skip shaping.
    void fittedAsElided_data() {
        // Qt measures text in steps of 1/64, so the rows just below the full width probe where a
        // shortcut by comparing widths could disagree with Qt's own cut.
        QTest::addColumn<QString>("text");
        QTest::addColumn<qreal>("slack"); // room minus the text's width
        const QString name = QStringLiteral("node_modules of the web app");
        QTest::newRow("exactly its width") << name << 0.0;
        QTest::newRow("wider room") << name << 12.3;
        QTest::newRow("half a 64th short") << name << -1.0 / 128;
        QTest::newRow("a 64th short") << name << -1.0 / 64;
        QTest::newRow("far too short") << name << -100.0;
        QTest::newRow("one letter") << QStringLiteral("x") << -3.0;
        // In Qt the character \x9c separates a longer and a shorter variant of the same text, and
        // elidedText picks one that fits. Such a text can come back changed even with room for its
        // full width, so the shortcut must not return it as it is.
        QTest::newRow("variants") << QStringLiteral("A long folder name\x9cShort") << 0.0;
    }
    void fittedAsElided() {
        QFETCH(QString, text);
        QFETCH(qreal, slack);
        const QFontMetricsF metrics(ViewTheme::font(12, QFont::DemiBold));
        const qreal width = metrics.horizontalAdvance(text);
        // Kept from going negative, as a narrow text minus a large shortfall otherwise would.
        const qreal room = qMax(0.0, width + slack);
        // The expected text comes from Qt itself and is not written out, so the test holds with
        // any font installed.
        QCOMPARE(TileLabels::fitted(metrics, text, width, room),
                 metrics.elidedText(text, Qt::ElideRight, room));
    }

    // A header row never shows its name as a bare "…", nor a hidden folder's as
    // ".…": the name takes the size's room first, and is left out when not even
    // a letter fits.
    void headerFit_data() {
        // The rooms are given as texts and not as pixels, because widths differ from font to font.
        // With "Lib…" the whole name does not fit but three letters do. With an empty text only
        // half a pixel is left beside the size, so the size gives way and its 60 go to the name.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("room");  // the name's room is this text's width, besides the size's 60
        QTest::addColumn<QString>("shown"); // whole, cut (ends in "…"), readable (either) or none
        QTest::addColumn<bool>("size");
        const QString library = QStringLiteral("Library");
        QTest::newRow("whole, with the size") << library << "Library"
                                              << "whole" << true;
        QTest::newRow("cut beside the size") << library << "Lib…"
                                             << "cut" << true;
        QTest::newRow("no letter beside the size: the size goes") << library << ""
                                                                  << "readable" << false;
        QTest::newRow("not a letter at all") << library << "-"
                                             << "none" << false;
        QTest::newRow("hidden folder: a dot is no letter") << ".cache"
                                                           << ".…"
                                                           << "readable" << false;
        QTest::newRow("hidden folder cut beside the size") << ".gradle"
                                                           << ".gr…"
                                                           << "cut" << true;
        QTest::newRow("hidden folder, not a letter at all") << ".cache"
                                                            << "-"
                                                            << "none" << false;
    }
    void headerFit() {
        QFETCH(QString, name);
        QFETCH(QString, room);
        QFETCH(QString, shown);
        QFETCH(bool, size);
        const QFontMetricsF metrics(ViewTheme::font(12.5, QFont::DemiBold));
        const qreal sizeRoom = 60;
        // "-" is a marker and not a text to measure: it stands for half the width of an ellipsis,
        // where nothing can be shown. In the other rows the extra 0.5 keeps rounding from deciding
        // whether the given text fits.
        const qreal whole = room == "-" ? metrics.horizontalAdvance(QStringLiteral("…")) / 2
                                        : metrics.horizontalAdvance(room) + 0.5 + sizeRoom;
        const TileLabels::Header fit =
            TileLabels::fitHeader(metrics, name, metrics.horizontalAdvance(name), whole, sizeRoom);
        QCOMPARE(fit.size, size);
        // Without its ellipsis the name has to be a beginning of the full one, so it may be cut
        // only at the end. An empty name passes this too.
        const QString kept = fit.name.endsWith(QStringLiteral("…")) ? fit.name.chopped(1) : fit.name;
        QVERIFY2(name.startsWith(kept), qPrintable(fit.name));
        // A dot alone does not count, which is what rules out ".…" for a hidden folder. This is
        // also the only demand on the "readable" rows, where the font decides how much of the name
        // is left.
        if (shown != "none")
            QVERIFY2(std::any_of(kept.begin(), kept.end(), [](QChar c) { return c.isLetter(); }),
                     qPrintable(fit.name));
        if (shown == "whole") QCOMPARE(fit.name, name);
        if (shown == "cut") QVERIFY2(fit.name.endsWith(QStringLiteral("…")), qPrintable(fit.name));
        if (shown == "none") QCOMPARE(fit.name, QString());
    }

    // A click opens a folder only if there is something to show inside it; otherwise the folder is
    // revealed like a file. The remainder row has no children either and would be revealed if
    // being a remainder did not come first.
    void click_data() {
        QTest::addColumn<bool>("isFile");
        QTest::addColumn<bool>("synthetic");
        QTest::addColumn<bool>("children");
        QTest::addColumn<TileActions::Click>("click");
        QTest::newRow("file") << true << false << false << TileActions::Click::reveal;
        QTest::newRow("remainder") << false << true << false << TileActions::Click::nothing;
        QTest::newRow("folder with children") << false << false << true << TileActions::Click::open;
        QTest::newRow("folder without children") << false << false << false << TileActions::Click::reveal;
    }
    void click() {
        QFETCH(bool, isFile);
        QFETCH(bool, synthetic);
        QFETCH(bool, children);
        QFETCH(TileActions::Click, click);
        auto n = isFile ? file(QStringLiteral("/h/f"), 5) : folder(QStringLiteral("/h/f"), 5);
        n->isSynthetic = synthetic;
        if (children) n->children.append(folder(QStringLiteral("/h/f/x"), 5));
        QCOMPARE(TileActions::click(*n), click);
    }

    // Sizes count in thousands, so 1,500,000 bytes read 1.5 MB and 2,000 read 2 KB. The safety is
    // added after the size only when there is one, and a path outside the home folder is shown in
    // full.
    void tooltip() {
        const QString home = PathUtil::home();
        auto plainFolder = folder(home + QStringLiteral("/Code"), 1'500'000);
        QCOMPARE(TileActions::tooltip(*plainFolder), QStringLiteral("~/Code\n1.5 MB"));
        plainFolder->safety = Safety::review;
        QCOMPARE(TileActions::tooltip(*plainFolder), QStringLiteral("~/Code\n1.5 MB · Review first"));
        auto outside = folder(QStringLiteral("/opt/thing"), 2'000);
        outside->safety = Safety::safe;
        QCOMPARE(TileActions::tooltip(*outside), QStringLiteral("/opt/thing\n2 KB · Safe to remove"));
        // A remainder tile names itself, without path or safety.
        auto rest = FolderNode::make(home + QStringLiteral("/Code/#other"), QStringLiteral("Other"),
                                     3'000'000, false);
        rest->isSynthetic = true;
        // Flagged on purpose, so that the missing "Review first" is due to the tile being a
        // remainder and not to an unflagged node.
        rest->safety = Safety::review;
        QCOMPARE(TileActions::tooltip(*rest), QStringLiteral("Other · 3 MB"));
    }

    void menu_data() {
        QTest::addColumn<bool>("isFile");
        QTest::addColumn<bool>("flagged");
        QTest::addColumn<bool>("synthetic");
        QTest::addColumn<bool>("suggestable");
        QTest::addColumn<bool>("isProtected");
        QTest::addColumn<bool>("deleting");
        QTest::addColumn<Commands>("commands");
        QTest::addColumn<bool>("removable");
        // The two lists differ only in the support request, which is offered for a folder that is
        // not flagged and that may be suggested. Protection and a running deletion do not shorten
        // the menu; they only disable its two removing entries.
        const Commands full{Command::reveal,    Command::copyPath,    Command::requestSupport,
                            Command::separator, Command::moveToTrash, Command::deletePermanently};
        const Commands plain{Command::reveal, Command::copyPath, Command::separator, Command::moveToTrash,
                             Command::deletePermanently};
        QTest::newRow("unknown folder") << false << false << false << true << false << false << full << true;
        QTest::newRow("file: no support request")
            << true << false << false << true << false << false << plain << true;
        QTest::newRow("flagged folder: no support request")
            << false << true << false << true << false << false << plain << true;
        QTest::newRow("refused folder: no support request")
            << false << false << false << false << false << false << plain << true;
        QTest::newRow("protected") << false << false << false << true << true << false << full << false;
        QTest::newRow("while deleting") << true << false << false << true << false << true << plain << false;
        QTest::newRow("remainder: no menu")
            << false << false << true << true << false << false << Commands{} << false;
    }
    void menu() {
        QFETCH(bool, isFile);
        QFETCH(bool, flagged);
        QFETCH(bool, synthetic);
        QFETCH(bool, suggestable);
        QFETCH(bool, isProtected);
        QFETCH(bool, deleting);
        QFETCH(Commands, commands);
        QFETCH(bool, removable);
        auto n = isFile ? file(QStringLiteral("/h/big"), 2'500'000'000)
                        : folder(QStringLiteral("/h/big"), 2'500'000'000);
        if (flagged) n->safety = Safety::safe;
        n->isSynthetic = synthetic;
        const auto entries = TileActions::menu(*n, isProtected, deleting, suggestable);
        Commands got;
        // Only the two removing commands follow the removable column. The others, the separator
        // included, have to stay enabled even on a protected folder or during a deletion.
        for (const auto& e : entries) {
            got.append(e.command);
            if (e.command == Command::moveToTrash || e.command == Command::deletePermanently)
                QCOMPARE(e.enabled, removable);
            else
                QVERIFY(e.enabled);
        }
        QCOMPARE(got, commands);
        // The remainder's menu is empty, and first() and last() must not be called on an empty
        // list.
        if (entries.isEmpty()) return;
        QCOMPARE(entries.first().text, QStringLiteral("Show in File Manager"));
        QCOMPARE(entries.last().text, QStringLiteral("Delete Permanently… (2.5 GB)"));
    }

    // The tile's shapes drawn in pieces cover the pixels the whole shape does,
    // at the same strength, at any size and pixel ratio.
    void fillsMatchTheWholeShape_data() {
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<qreal>("radius");
        QTest::addColumn<qreal>("width");
        QTest::addColumn<qreal>("dpr");
        // Edges that fall between pixels are covered only in part, which is where pieces that meet
        // badly would show.
        QTest::newRow("large, fractional edges") << QRectF(3.3, 2.6, 180.45, 120.7) << 7.0 << 1.0 << 1.0;
        QTest::newRow("large, at scale 2") << QRectF(3.3, 2.6, 180.45, 120.7) << 7.0 << 1.0 << 2.0;
        QTest::newRow("hover outline") << QRectF(10.25, 40.5, 90.5, 60.2) << 5.0 << 1.6 << 1.0;
        QTest::newRow("whole rows") << QRectF(4, 4, 60, 60) << 5.0 << 1.0 << 1.0;
        // At 9.4 high, the two corner radii of 5 need more than the whole height, so no straight
        // rows remain between the corners.
        QTest::newRow("flat: no straight middle") << QRectF(5.5, 5.2, 150.3, 9.4) << 5.0 << 1.0 << 1.0;
        // A frame 1 wide on both sides takes 2 of a width of 1.6, so nothing is left open and the
        // frame becomes a filled shape.
        QTest::newRow("thin: no hole") << QRectF(5.5, 5.2, 1.6, 40.3) << 5.0 << 1.0 << 1.0;
        QTest::newRow("small") << QRectF(20.7, 20.1, 11.3, 13.9) << 5.0 << 1.0 << 1.0;
        QTest::newRow("no radius") << QRectF(6.5, 6.5, 50.25, 30.75) << 0.0 << 1.0 << 1.0;
    }
    void fillsMatchTheWholeShape() {
        QFETCH(QRectF, rect);
        QFETCH(qreal, radius);
        QFETCH(qreal, width);
        QFETCH(qreal, dpr);
        const QColor colour(40, 120, 200, 110); // translucent: a pixel drawn twice would show
        // The image grows with the pixel ratio, so each row's rectangle stays in the same logical
        // units and fits at scale 2 as well. Every picture starts from the same white ground.
        const auto draw = [&](auto paint) {
            QImage image(QSize(200, 140) * dpr, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(dpr);
            image.fill(Qt::white);
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            paint(p);
            return image;
        };
        // Gives the largest difference in any one colour channel, so a single wrong pixel is
        // enough to fail and is not averaged away. Alpha is left out because the ground is opaque.
        // Both pictures must have the same size.
        const auto differs = [](const QImage& a, const QImage& b) {
            int worst = 0;
            for (int y = 0; y < a.height(); ++y)
                for (int x = 0; x < a.width(); ++x) {
                    const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
                    worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                      std::abs(qBlue(p) - qBlue(q))});
                }
            return worst;
        };
        const QImage fill = draw([&](QPainter& p) { TilePainter::fillRounded(p, rect, radius, colour); });
        const QImage whole = draw([&](QPainter& p) {
            p.setPen(Qt::NoPen);
            p.setBrush(colour);
            p.drawRoundedRect(rect, radius, radius);
        });
        // Rules out that the two pictures agree only because neither shows anything.
        QVERIFY(fill != draw([](QPainter&) {}));
        // Two steps out of 255 leave room for rounding in the antialiasing. A real overlap is far
        // larger: with an alpha of 110, red goes from 255 to about 162 when painted once and to
        // about 110 when painted twice.
        QVERIFY2(differs(fill, whole) <= 2, qPrintable(QString::number(differs(fill, whole))));

        const QImage frame =
            draw([&](QPainter& p) { TilePainter::fillFrame(p, rect, radius, width, colour); });
        // A painter path fills by the odd-even rule unless told otherwise, so the inner shape cuts
        // a hole out of the outer one. Its radius is smaller by the frame's width, 5 - 1.6 = 3.4
        // for the hover outline, and stops at 0 for the row without a radius.
        const QImage ring = draw([&](QPainter& p) {
            QPainterPath path;
            path.addRoundedRect(rect, radius, radius);
            const QRectF hole = rect.adjusted(width, width, -width, -width);
            // In the thin row the hole would be 1.6 - 2 = -0.4 wide, so it is left out and the
            // whole shape is filled.
            if (hole.width() > 0 && hole.height() > 0)
                path.addRoundedRect(hole, qMax(0.0, radius - width), qMax(0.0, radius - width));
            p.fillPath(path, colour);
        });
        QVERIFY2(differs(frame, ring) <= 2, qPrintable(QString::number(differs(frame, ring))));
    }

    // Each line of the hatching runs on straight across the whole tile, at
    // whole and fractional scales alike: every pixel is as its neighbour one
    // step along the line.
    void hatchingRunsOnWithoutASeam_data() {
        // The scales differ in how soon the period of 7 comes out in whole device pixels: at 2 it
        // is 14 at once, at 1.25 it is 8.75 and takes four periods to reach 35, and at 1.01 it is
        // 7.07 and takes a hundred to reach 707.
        QTest::addColumn<qreal>("dpr");
        QTest::addColumn<QRectF>("rect");
        const QRectF large(3.3, 2.6, 180.45, 120.7);
        QTest::newRow("1") << 1.0 << large;
        QTest::newRow("1.25") << 1.25 << large;
        QTest::newRow("1.25, whole corner") << 1.25 << QRectF(8, 8, 150, 110);
        QTest::newRow("1.5") << 1.5 << large;
        QTest::newRow("1.1") << 1.1 << large;
        QTest::newRow("1.75") << 1.75 << large;
        QTest::newRow("2") << 2.0 << large;
        QTest::newRow("1.01: no whole periods in a small texture") << 1.01 << large;
    }
    void hatchingRunsOnWithoutASeam() {
        QFETCH(qreal, dpr);
        QFETCH(QRectF, rect);
        QImage image(QSize(200, 140) * dpr, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(dpr);
        image.fill(Qt::white);
        {
            // The inner block ends the painter before the image's pixels are read below.
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            TilePainter::hatch(p, rect, 7, QColor(217, 119, 6, 115));
        }
        // Inside the rounded corners, one pixel short of the edges.
        const QRect inner = QRectF((rect.left() + 8) * dpr, (rect.top() + 8) * dpr, (rect.width() - 16) * dpr,
                                   (rect.height() - 16) * dpr)
                                .toAlignedRect();
        // Lines 7 apart across the row.
        const int lines = HatchCheck::changesAlongRow(image, inner, inner.center().y());
        // An evenly coloured tile would have no seam either, so the lines have to be seen first.
        // At scale 1 the large tile leaves 165 pixels, and 165 / 7 is about 23.6, so at least 24
        // changes are needed.
        QVERIFY2(lines >= inner.width() / dpr / 7, qPrintable(QString::number(lines)));
        const HatchCheck::Step step = HatchCheck::worstStepAlongLines(image, inner);
        QVERIFY2(
            step.worst <= 6,
            qPrintable(QStringLiteral("%1 at %2, %3").arg(step.worst).arg(step.at.x()).arg(step.at.y())));
    }
};

// Fonts and their metrics need an application object, which this macro creates before the tests
// run.
QTEST_MAIN(TilesTest)
#include "tst_tiles.moc"
