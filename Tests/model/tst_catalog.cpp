/*
 * Pins the table of brands: how many there are, the order of their keys, the full content of
 * chosen rows, and that the named accessors hand out the table's own entries. Adding, removing or
 * moving a brand means changing the counts and positions in table() too.
 */
#include "model/Catalog.h"

#include <QSet>
#include <QtTest>

class TestCatalog : public QObject {
    Q_OBJECT
private slots:
    void table();
    void lookups_data();
    void lookups();
    void sharedColoursStayDistinct();
    void accessorsAreTheTableEntries();
};

void TestCatalog::table() {
    // Three counts together: as many keys as entries, and no key listed twice. With the loop below
    // finding a named brand for each key, list and table hold the same keys.
    QCOMPARE(Brands::byKey().size(), 64);
    QCOMPARE(Brands::keys().size(), 64);
    QCOMPARE(QSet<QString>(Brands::keys().begin(), Brands::keys().end()).size(), 64);
    QCOMPARE(Brands::keys().first(), QStringLiteral("npm"));
    // Position 27 is the 28th key. Together with the first and last key it catches an insertion or
    // a move that leaves the ends alone.
    QCOMPARE(Brands::keys()[27], QStringLiteral("vscodeInsiders"));
    QCOMPARE(Brands::keys().last(), QStringLiteral("caches"));
    for (const QString& key : Brands::keys()) {
        const Brand& brand = Brands::byKey()[key];
        QVERIFY2(!brand.name.isEmpty(), qPrintable(key));
        // size() counts UTF-16 units, not visible characters: the emoji of huggingface is one
        // character but counts as 2, and `</>` uses all 3.
        QVERIFY2(brand.monogram.size() >= 1 && brand.monogram.size() <= 3, qPrintable(key));
        // No symbol is fine, an empty one is not. lookups_data() relies on this when it writes ""
        // for none.
        QVERIFY2(!brand.symbol || !brand.symbol->isEmpty(), qPrintable(key));
    }
    // Keys are matched by case, so a capitalised spelling finds nothing.
    QVERIFY(!Brands::byKey().contains("Docker"));
}

void TestCatalog::lookups_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("monogram");
    // Test data is checked against the column's exact type, so the colours need their `u` suffix:
    // a plain literal would be an int and stop the test.
    QTest::addColumn<quint32>("rgb");
    QTest::addColumn<QStringList>("bundleIDs");
    QTest::addColumn<QString>("symbol"); // empty: none
    // The lists are compared element by element, so the order of the ids counts as well.
    QTest::newRow("vm-three-ids-in-order")
        << "vm"
        << "Virtual machines"
        << "VM" << 0x4B5563u
        << QStringList{"com.utmapp.UTM", "codes.rambo.VirtualBuddy", "com.parallels.desktop.console"}
        << "desktopcomputer";
    QTest::newRow("swift") << "swift"
                           << "Swift"
                           << "S" << 0xF05138u << QStringList{} << "swift";
    QTest::newRow("huggingface-emoji")
        << "huggingface"
        << "Hugging Face" << QStringLiteral("\U0001F917") << 0xFFD21Eu << QStringList{} << "";
    // The bare character U+2733, with no variation selector after it: an added one would make the
    // monogram differ.
    QTest::newRow("claude-pictograph") << "claude"
                                       << "Claude" << QStringLiteral("\u2733") << 0xD97757u
                                       << QStringList{"com.anthropic.claudefordesktop"} << "";
    QTest::newRow("project") << "project"
                             << "Project"
                             << "</>" << 0x7C6FF0u << QStringList{}
                             << "chevron.left.forwardslash.chevron.right";
    QTest::newRow("jetbrains-four-ids") << "jetbrains"
                                        << "JetBrains"
                                        << "JB" << 0x111111u
                                        << QStringList{"com.jetbrains.toolbox", "com.jetbrains.intellij",
                                                       "com.jetbrains.WebStorm", "com.jetbrains.pycharm"}
                                        << "";
    QTest::newRow("slack-chat-apps") << "slack"
                                     << "Chat apps"
                                     << "Sl" << 0x4A154Bu
                                     << QStringList{"com.tinyspeck.slackmacgap", "com.hnc.Discord"}
                                     << "bubble.left.and.bubble.right.fill";
    // Red is zero here, so the value is just 0xADD8; the colour must not be mistaken for a shorter
    // one.
    QTest::newRow("go-leading-zero-colour") << "go"
                                            << "Go"
                                            << "Go" << 0x00ADD8u << QStringList{} << "";
    QTest::newRow("orbstack") << "orbstack"
                              << "OrbStack"
                              << "Ob" << 0x6E56CFu << QStringList{"dev.kdrag0n.MacVirt"} << "";
}

void TestCatalog::lookups() {
    QFETCH(QString, key);
    QFETCH(QString, name);
    QFETCH(QString, monogram);
    QFETCH(quint32, rgb);
    QFETCH(QStringList, bundleIDs);
    QFETCH(QString, symbol);
    // Checked first, because indexing with an unknown key would give a default brand and
    // misleading failures further down.
    QVERIFY(Brands::byKey().contains(key));
    const Brand& brand = Brands::byKey()[key];
    QCOMPARE(brand.name, name);
    QCOMPARE(brand.monogram, monogram);
    QCOMPARE(brand.color, Color{rgb});
    QCOMPARE(brand.bundleIDs, bundleIDs);
    QCOMPARE(brand.symbol.value_or(QString()), symbol);
    // The comparison above reads none and an empty symbol alike; this one tells them apart.
    QCOMPARE(brand.symbol.has_value(), !symbol.isEmpty());
}

void TestCatalog::sharedColoursStayDistinct() {
    QCOMPARE(Brands::xcode().color, Brands::simulator().color);
    QVERIFY(Brands::xcode() != Brands::simulator());
    const QList<Brand> grey{Brands::trash(), Brands::installer(), Brands::logs(), Brands::caches()};
    for (const Brand& brand : grey)
        QCOMPARE(brand.color, Color{0x6B7280});
    // If brands were equal by colour alone, the set would shrink to 1. All four have to survive.
    QCOMPARE(QSet<Brand>(grey.begin(), grey.end()).size(), 4);
}

// Compares addresses, not values: an accessor returning a reference to an equal copy would fail
// here.
void TestCatalog::accessorsAreTheTableEntries() {
    QCOMPARE(&Brands::npm(), &Brands::byKey().find("npm").value());
    QCOMPARE(&Brands::bigFile(), &Brands::byKey().find("bigFile").value());
    QCOMPARE(&Brands::caches(), &Brands::byKey().find("caches").value());
    QCOMPARE(Brands::git().monogram, QStringLiteral("git"));
    QCOMPARE(Brands::installer().monogram, QStringLiteral("dmg"));
    QCOMPARE(Brands::aiGeneric().symbol, std::optional<QString>("brain"));
}

QTEST_GUILESS_MAIN(TestCatalog)
#include "tst_catalog.moc"
