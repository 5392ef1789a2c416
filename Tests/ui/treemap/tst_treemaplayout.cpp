/*
 * Checks the treemap geometry from the bottom up: which children of a folder are shown and what
 * stands for the rest, how values are split into rectangles, and how nested tiles come out of
 * both. Expected rectangles are worked out by hand, so a changed margin, threshold or tie rule
 * shows up as a changed number. The tests share no state: each builds its own small folder tree or
 * list of values. Tests with a _data partner run once per row, and the columns are fetched by
 * name. The later tests feed the tile list to the hit test, which depends on the order of that
 * list.
 */
#include "ui/treemap/TreemapLayout.h"

#include "TreeFixture.h"

#include <QtTest>

using namespace TreeFixture;

using Rects = QList<QRectF>;
using Sizes = QList<qint64>;

class TreemapLayoutTest : public QObject {
    Q_OBJECT

private slots:
    void displayChildren_data() {
        // Streamed values must have exactly the column's type, hence the LL suffix on sizes and
        // the plain int on limit and taken.
        QTest::addColumn<qint64>("size");
        QTest::addColumn<Sizes>("children");
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("taken");
        QTest::addColumn<qint64>("remainder"); // 0: no remainder node
        QTest::addColumn<QString>("name");
        // The remainder must exceed size / 200, here 1000 / 200 = 5. 600 + 395 leaves exactly 5
        // and gets no node, while the next row leaves 6 and does.
        QTest::newRow("rest equal to 1/200 is left out") << 1000LL << Sizes{600, 395} << 40 << 2 << 0LL << "";
        QTest::newRow("rest above 1/200 becomes Files")
            << 1000LL << Sizes{600, 394} << 40 << 2 << 6LL << "Files";
        QTest::newRow("left-out children become Other")
            << 1000LL << Sizes{500, 300, 100, 100} << 2 << 2 << 200LL << "Other";
        // The threshold also holds when children are cut off by the limit: 1000 - 996 leaves 4, so
        // the two small children vanish without an "Other" node.
        QTest::newRow("left-out children too small for a tile")
            << 1000LL << Sizes{500, 496, 2, 2} << 2 << 2 << 0LL << "";
        QTest::newRow("no children, some bytes") << 50LL << Sizes{} << 40 << 0 << 50LL << "Files";
        // The children add up to 120, so the rest would be -20. A negative rest must not become a
        // node.
        QTest::newRow("children above the folder's size") << 100LL << Sizes{80, 40} << 40 << 2 << 0LL << "";
        QTest::newRow("empty folder") << 0LL << Sizes{} << 40 << 0 << 0LL << "";
        // With nothing taken, the whole size goes to the remainder. It is called "Other" because
        // children were left out; "Files" is for bytes that belong to no child.
        QTest::newRow("limit zero") << 1000LL << Sizes{900, 100} << 0 << 0 << 1000LL << "Other";
    }
    void displayChildren() {
        QFETCH(qint64, size);
        QFETCH(Sizes, children);
        QFETCH(int, limit);
        QFETCH(int, taken);
        QFETCH(qint64, remainder);
        QFETCH(QString, name);
        auto parent = withSizes(QStringLiteral("/h/f"), size, children);
        // Set before the call so that the checks below can tell that the remainder node takes both
        // values from its parent.
        parent->category = Category::sdks;
        parent->safety = Safety::review;
        const auto shown = TreemapLayout::displayChildren(*parent, limit);
        QCOMPARE(shown.size(), taken + (remainder > 0 ? 1 : 0));
        for (int i = 0; i < taken; ++i)
            QCOMPARE(shown[i], parent->children[i]); // the tree's own nodes, not copies
        // Without a remainder the last entry is a real child, or the list is empty and last()
        // would be invalid.
        if (remainder == 0) return;
        const FolderNode& rest = *shown.last();
        // The path ends in #other under either name, so "Files" and "Other" nodes are told apart
        // by name only.
        QCOMPARE(rest.path(), QStringLiteral("/h/f/#other"));
        QCOMPARE(rest.name, name);
        QCOMPARE(rest.size, remainder);
        QVERIFY(rest.isSynthetic);
        QVERIFY(!rest.isFile);
        QVERIFY(rest.children.isEmpty());
        QCOMPARE(rest.category, Category::sdks);
        QCOMPARE(rest.safety, std::optional(Safety::review));
        QVERIFY(!rest.brand);
        // The remainder exists only in the returned list; the parent's own children stay as they
        // were.
        QVERIFY(!parent->children.contains(shown.last()));
    }

    void fiftyChildren() {
        Sizes sizes;
        // Sizes run from 100 down to 51. The first 40 end at 61, which leaves 60 to 51 for the
        // remainder, 555 in total and well above 1/200 of 3775.
        for (int i = 0; i < 50; ++i)
            sizes.append(100 - i);
        qint64 sum = 0;
        for (auto s : sizes)
            sum += s;
        const auto parent = withSizes(QStringLiteral("/h"), sum, sizes);
        const auto shown = TreemapLayout::displayChildren(*parent, 40);
        QCOMPARE(shown.size(), 41);
        QCOMPARE(shown.last()->name, QStringLiteral("Other"));
        QCOMPARE(shown.last()->size, (51LL + 60) * 10 / 2); // the ten left out
    }

    void squarify_data() {
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<QRectF>("frame");
        QTest::addColumn<Rects>("expected");
        const QRectF zero(0, 0, 0, 0);
        QTest::newRow("nothing") << QList<double>{} << QRectF(0, 0, 10, 10) << Rects{};
        // Even when there is nothing to draw, the result has one rectangle per value, so callers
        // can match the two lists by index.
        QTest::newRow("values summing to zero")
            << QList<double>{0, 0} << QRectF(0, 0, 10, 10) << Rects{zero, zero};
        QTest::newRow("zero-width frame") << QList<double>{1, 2} << QRectF(5, 5, 0, 10) << Rects{zero, zero};
        QTest::newRow("zero-height frame") << QList<double>{1, 2} << QRectF(5, 5, 10, 0) << Rects{zero, zero};
        QTest::newRow("one value fills the frame")
            << QList<double>{7} << QRectF(10, 20, 100, 50) << Rects{QRectF(10, 20, 100, 50)};
        // Rows are laid along the shorter side. One value alone makes a 1 x 1 square; taking the
        // second into the same column would make two 2 x 0.5 tiles of ratio 4, so a new row
        // starts.
        QTest::newRow("wide frame starts with a column")
            << QList<double>{1, 1} << QRectF(0, 0, 2, 1) << Rects{QRectF(0, 0, 1, 1), QRectF(1, 0, 1, 1)};
        QTest::newRow("tall frame starts with a strip")
            << QList<double>{1, 1} << QRectF(0, 0, 1, 2) << Rects{QRectF(0, 0, 1, 1), QRectF(0, 1, 1, 1)};
        // The scale is 3 / 12, giving areas 0.25, 0.75 and 2. The first alone is 0.25 x 1, ratio
        // 4; with the second the column is 1 wide and the worst ratio is still 4. A tie keeps the
        // candidate, so only a strictly worse ratio ends a row.
        QTest::newRow("equal ratio keeps the candidate in the row")
            << QList<double>{1, 3, 8} << QRectF(0, 0, 3, 1)
            << Rects{QRectF(0, 0, 1, 0.25), QRectF(0, 0.25, 1, 0.75), QRectF(1, 0, 2, 1)};
        const double t = 7.0 / 3; // thickness of the second row
        // The values sum to 24, the area of the frame, so each value is its tile's area. The 6s
        // fill a column 3 wide. The 3 x 4 left over is taller than wide, so 4 and 3 form a strip
        // of thickness 7 / 3. The last three each get a row of their own in the 3 x 5/3 that
        // remains.
        QTest::newRow("rows of the classic example")
            << QList<double>{6, 6, 4, 3, 2, 2, 1} << QRectF(0, 0, 6, 4)
            << Rects{QRectF(0, 0, 3, 2),        QRectF(0, 2, 3, 2),
                     QRectF(3, 0, 4 / t, t),    QRectF(3 + 4 / t, 0, 3 / t, t),
                     QRectF(3, t, 1.2, 4 - t),  QRectF(4.2, t, 1.2, 4 - t),
                     QRectF(5.4, t, 0.6, 4 - t)};
        // A tile of zero area already has the worst possible ratio, so adding positive values
        // cannot make the row worse. All three share one row across the full width of 4.
        QTest::newRow("zero before positive values joins their row")
            << QList<double>{0, 2, 2} << QRectF(0, 0, 4, 1)
            << Rects{QRectF(0, 0, 4, 0), QRectF(0, 0, 4, 0.5), QRectF(0, 0.5, 4, 0.5)};
        // Here the zero would spoil a good row and starts its own, but no frame is left, so it
        // gets the rectangle at the origin.
        QTest::newRow("zero after positive values in a used-up frame")
            << QList<double>{2, 2, 0} << QRectF(0, 0, 4, 1)
            << Rects{QRectF(0, 0, 2, 1), QRectF(2, 0, 2, 1), zero};
        // The -5 counts as 0 in the total as well: the scale comes from 1 + 1, not from -3.
        QTest::newRow("negative value gets no room")
            << QList<double>{-5, 1, 1} << QRectF(0, 0, 2, 1)
            << Rects{QRectF(0, 0, 2, 0), QRectF(0, 0, 2, 0.5), QRectF(0, 0.5, 2, 0.5)};
    }
    void squarify() {
        QFETCH(QList<double>, values);
        QFETCH(QRectF, frame);
        QFETCH(Rects, expected);
        const Rects rects = TreemapLayout::squarify(values, frame);
        // A failed comparison leaves the function, so the loop below never reads past the end of
        // the shorter list.
        QCOMPARE(rects.size(), expected.size());
        for (qsizetype i = 0; i < rects.size(); ++i)
            QVERIFY2(near(rects[i], expected[i]), qPrintable(describe(rects) + " vs " + describe(expected)));
    }

    // Rounding leaves a sliver of the frame after the last positive value; the
    // zeros that follow form a row without thickness and must not divide by it.
    void zerosAfterRoundingLeaveNoNaN_data() {
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<QRectF>("frame");
        QTest::newRow("three ones and a zero") << QList<double>{1, 1, 1, 0} << QRectF(0, 0, 100, 107);
        QTest::newRow("two zeros at the end") << QList<double>{10, 3, 0, 0} << QRectF(0, 0, 100, 121);
        QTest::newRow("small frame") << QList<double>{3, 0} << QRectF(0, 0, 0.1, 0.7);
    }
    void zerosAfterRoundingLeaveNoNaN() {
        QFETCH(QList<double>, values);
        QFETCH(QRectF, frame);
        const Rects rects = TreemapLayout::squarify(values, frame);
        QCOMPARE(rects.size(), values.size());
        double area = 0;
        for (qsizetype i = 0; i < rects.size(); ++i) {
            QVERIFY2(sane(rects[i]), qPrintable(describe(rects)));
            // A comparison with 0.0 has no tolerance in QCOMPARE, so a zero value must get exactly
            // no area.
            if (values[i] == 0) QCOMPARE(rects[i].width() * rects[i].height(), 0.0);
            area += rects[i].width() * rects[i].height();
        }
        // The areas must still add up to the frame; otherwise a layout that avoided NaN by
        // dropping tiles would pass.
        QVERIFY(std::abs(area - frame.width() * frame.height()) < 1e-6);
    }

    void neverNaNOrNegative() {
        // A spread of sizes and frames, zeros and ties included.
        const QList<QList<double>> tables = {{5, 5, 5, 5, 5},
                                             {1e12, 1, 0, 0, 1},
                                             {0, 0, 3},
                                             {100, 0, 50, 0, 25, 0},
                                             {1, 2, 3, 4, 5, 6, 7, 8, 9}};
        const QList<QRectF> frames = {QRectF(0, 0, 1000, 600), QRectF(3, 3, 17.5, 931),
                                      QRectF(0, 0, 0.5, 0.5), QRectF(0, 0, 733, 411)};
        for (const auto& values : tables)
            for (const auto& frame : frames)
                for (const auto& r : TreemapLayout::squarify(values, frame))
                    QVERIFY2(sane(r), qPrintable(describe({r})));
    }

    // The root gets no tile of its own, so four nodes give three tiles. All sizes are equal, which
    // leaves no remainder node at any level.
    void tileLevels() {
        // Root 1000 x 600: one child fills it, and its one grandchild fills the inner area.
        auto leaf = folder(QStringLiteral("/h/a/b/c"), 100);
        auto b = folder(QStringLiteral("/h/a/b"), 100, {leaf});
        auto a = folder(QStringLiteral("/h/a"), 100, {b});
        auto root = folder(QStringLiteral("/h"), 100, {a});
        const auto tiles = TreemapLayout::tiles(root, QRectF(0, 0, 1000, 600));
        QCOMPARE(tiles.size(), 3);
        QCOMPARE(tiles[0].node, a);
        QCOMPARE(tiles[0].depth, 0);
        QVERIFY(tiles[0].hasInner);
        QVERIFY(near(tiles[0].rect, QRectF(3, 3, 994, 594)));
        // Inner area (3+5, 3+27, 994-10, 594-32), inset 2.5.
        QCOMPARE(tiles[1].node, b);
        QCOMPARE(tiles[1].depth, 1);
        QVERIFY(tiles[1].hasInner);
        QVERIFY(near(tiles[1].rect, QRectF(10.5, 32.5, 979, 557)));
        // Inner area (10.5+4, 32.5+24, 979-8, 557-28), inset 2; depth 2 never nests.
        QCOMPARE(tiles[2].node, leaf);
        QCOMPARE(tiles[2].depth, 2);
        QVERIFY(!tiles[2].hasInner);
        QVERIFY(near(tiles[2].rect, QRectF(16.5, 58.5, 967, 525)));
        // The id is the depth, a colon and the path.
        QCOMPARE(tiles[0].id(), QStringLiteral("0:/h/a"));
        QCOMPARE(tiles[1].id(), QStringLiteral("1:/h/a/b"));
    }

    void nestingThresholds_data() {
        QTest::addColumn<double>("width");  // of the frame; the tile is 6 narrower
        QTest::addColumn<double>("height"); // of the frame; the tile is 6 lower
        QTest::addColumn<bool>("hasInner");
        // Both limits are strict: 116 - 6 = 110 does not nest, 110.5 does. Each row keeps the
        // other side well above its limit, so only one condition decides.
        QTest::newRow("depth 0 exactly 110 wide") << 116.0 << 200.0 << false;
        QTest::newRow("depth 0 110.5 wide") << 116.5 << 200.0 << true;
        QTest::newRow("depth 0 exactly 80 high") << 300.0 << 86.0 << false;
        QTest::newRow("depth 0 80.5 high") << 300.0 << 86.5 << true;
    }
    void nestingThresholds() {
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(bool, hasInner);
        auto child = folder(QStringLiteral("/h/a"), 10, {folder(QStringLiteral("/h/a/x"), 10)});
        const auto tiles =
            TreemapLayout::tiles(folder(QStringLiteral("/h"), 10, {child}), QRectF(0, 0, width, height));
        QVERIFY(!tiles.isEmpty());
        QCOMPARE(tiles[0].hasInner, hasInner);
        QCOMPARE(tiles.size(), hasInner ? 2 : 1);
    }

    void syntheticNeverNests() {
        // A folder without children shows nothing inside; a remainder node at
        // depth 1 is never opened up, however large.
        auto a = folder(QStringLiteral("/h/a"), 1000); // all of it is "Files"
        const auto tiles =
            TreemapLayout::tiles(folder(QStringLiteral("/h"), 1000, {a}), QRectF(0, 0, 1000, 800));
        QCOMPARE(tiles.size(), 1); // a has no children to show
        auto b = folder(QStringLiteral("/h/b"), 1000, {folder(QStringLiteral("/h/b/x"), 10)});
        const auto more =
            TreemapLayout::tiles(folder(QStringLiteral("/h"), 1000, {b}), QRectF(0, 0, 1000, 800));
        // x holds 1% of b and gets a column 9.84 wide in the 984-wide inner area, or 4.84 after
        // the inset, which is still enough for a tile. The other 990 bytes follow as the last
        // child.
        QCOMPARE(more.size(), 3); // b, x and the rest of b's bytes
        QCOMPARE(more[2].node->name, QStringLiteral("Files"));
        QVERIFY(more[2].node->isSynthetic);
        QCOMPARE(more[2].depth, 1);
        QVERIFY(!more[2].hasInner);
    }

    // One size unit covers 500 square units. The middle child gets a strip 400 x 1.25, and an
    // inset of 3 on each side leaves it no height. Dropping it must not end the loop over its
    // siblings. A tile's inner tiles come directly after it, before the next sibling.
    void preOrderAndSkippedSiblings() {
        // Sizes chosen so that the middle child is a sliver the list drops,
        // while the one after it is kept.
        auto big = folder(QStringLiteral("/h/big"), 600, {folder(QStringLiteral("/h/big/in"), 600)});
        auto tiny = folder(QStringLiteral("/h/tiny"), 1);
        auto mid = folder(QStringLiteral("/h/mid"), 399);
        const auto tiles = TreemapLayout::tiles(folder(QStringLiteral("/h"), 1000, {big, tiny, mid}),
                                                QRectF(0, 0, 1000, 500));
        QStringList ids;
        for (const auto& t : tiles)
            ids.append(t.id());
        QCOMPARE(ids, (QStringList{"0:/h/big", "1:/h/big/in", "0:/h/mid"}));
        for (const auto& t : tiles)
            QVERIFY(sane(t.rect));
    }

    void zeroAreaFrameGivesNoTiles() {
        auto root = withSizes(QStringLiteral("/h"), 100, {50, 50});
        QVERIFY(TreemapLayout::tiles(root, QRectF(0, 0, 0, 0)).isEmpty());
        QVERIFY(TreemapLayout::tiles(root, QRectF(0, 0, 500, 0)).isEmpty());
        // A null root is valid input and gives an empty list.
        QVERIFY(TreemapLayout::tiles(nullptr, QRectF(0, 0, 500, 500)).isEmpty());
    }

    // Zero sizes come first and last, so the tiles kept must still be matched to the right nodes:
    // c1 and c2, not c0 and c1.
    void zeroSizedChildrenAreDropped() {
        auto root = withSizes(QStringLiteral("/h"), 100, {0, 60, 40, 0});
        const auto tiles = TreemapLayout::tiles(root, QRectF(0, 0, 400, 300));
        QCOMPARE(tiles.size(), 2);
        QCOMPARE(tiles[0].node->path(), QStringLiteral("/h/c1"));
        QCOMPARE(tiles[1].node->path(), QStringLiteral("/h/c2"));
    }

    void hitTest() {
        auto root = withSizes(QStringLiteral("/h"), 100, {50, 50});
        const auto tiles = TreemapLayout::tiles(root, QRectF(0, 0, 400, 200));
        QCOMPARE(tiles.size(), 2);
        // Columns (3, 3, 194, 194) and (203, 3, 194, 194).
        QCOMPARE(TreemapLayout::tileAt(tiles, QPointF(100, 100)), 0);
        QCOMPARE(TreemapLayout::tileAt(tiles, QPointF(300, 100)), 1);
        QCOMPARE(TreemapLayout::tileAt(tiles, QPointF(200, 100)), -1); // the gap between
        // The point lies inside the rectangle that starts at (3, 3), but outside its rounded
        // corner.
        QCOMPARE(TreemapLayout::tileAt(tiles, QPointF(3.5, 3.5)), -1); // cut-off corner
        QCOMPARE(TreemapLayout::tileAt(tiles, QPointF(5, 8)), 0);
    }

    // The inner tile is (10.5, 32.5, 379, 257) and lies wholly within the outer one. At (200, 150)
    // both match and the later, deeper index must win; y = 15 is above the inner tile, so only the
    // outer one matches.
    void hitTestPrefersInnerTiles() {
        auto in = folder(QStringLiteral("/h/a/in"), 100);
        auto root = folder(QStringLiteral("/h"), 100, {folder(QStringLiteral("/h/a"), 100, {in})});
        const auto tiles = TreemapLayout::tiles(root, QRectF(0, 0, 400, 300));
        QCOMPARE(tiles.size(), 2);
        QCOMPARE(TreemapLayout::tileAt(tiles, QPointF(200, 150)), 1); // inside the inner tile
        QCOMPARE(TreemapLayout::tileAt(tiles, QPointF(200, 15)), 0);  // on the header band
    }
};

// The layout needs no window or screen, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TreemapLayoutTest)
#include "tst_treemaplayout.moc"
