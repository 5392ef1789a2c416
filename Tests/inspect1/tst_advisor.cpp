/*
 * Hands entries to Advisor::advise under an item id and checks the verdict and reason it gives
 * them, plus the label, detail and tags where it reads a file inside the entry. Rows that no rule
 * covers must come back equal in every field. The clock is pinned, so an age given in days falls
 * exactly on or beside a limit. The last argument, 30 throughout, is the number of idle days at
 * which agent data counts as old. Property lists are also read directly, in both their forms.
 */
#include "Fixture.h"
#include "inspectors/Advisor.h"
#include "inspectors/PropertyList.h"

#include <QtTest>
#include <plist/plist.h>

class TestAdvisor : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each data row too. The pinned time is a constant, so it need not
    // be released between rows.
    void init() { Fixture::pinClock(); }
    void unknownIdsLeaveEntries_data();
    void unknownIdsLeaveEntries();
    void oneReasonPerId_data();
    void oneReasonPerId();
    void xcodeDerived();
    void archives_data();
    void archives();
    void deviceSupport();
    void workspaces_data();
    void workspaces();
    void backups_data();
    void backups();
    void propertyListForms();
    void agentData_data();
    void agentData();
};

using Fixture::daysAgo;
using Fixture::entry;

// Ids must match exactly: "Gradle" differs from a known style of id by its capital, and
// "code-workspaces" by one letter from the "code-workspace" used below.
void TestAdvisor::unknownIdsLeaveEntries_data() {
    QTest::addColumn<QString>("itemID");
    QTest::newRow("no-rule") << "npm-cache";
    QTest::newRow("capital-gradle") << "Gradle";
    QTest::newRow("plural-workspaces") << "code-workspaces";
    QTest::newRow("empty") << "";
}

void TestAdvisor::unknownIdsLeaveEntries() {
    QFETCH(QString, itemID);
    // This entry carries what other rules act on: a path under .claude, an age of 1000 days and
    // the tag for a deleted project. None of it may count, since the id alone selects the rule.
    CleanupEntry e = entry("/tmp/x/.claude/todos/a", daysAgo(1000), {"Project deleted"});
    e.label = "x";
    e.detail = "d";
    const auto out = Advisor::advise({e}, itemID, {}, 30);
    QCOMPARE(out.size(), 1);
    // Compares verdict and reason as well, so even a default verdict filled in for an unknown id
    // would fail.
    QVERIFY(Fixture::same(out.first(), e));
}

void TestAdvisor::oneReasonPerId_data() {
    QTest::addColumn<QString>("itemID");
    QTest::addColumn<QString>("reason");
    QTest::newRow("trash") << "trash"
                           << "Already in the Trash.";
    QTest::newRow("user-logs") << "user-logs"
                               << "Log files: apps write new ones.";
    QTest::newRow("vm-images") << "vm-images"
                               << "Installer image. Only needed to create a new VM.";
    // Both simulator ids share one text, so a change to the wording has to reach both.
    const QString sim = "Throw-away simulator cloned for a test run. Recreated by the next run.";
    QTest::newRow("xctest-devices") << "xctest-devices" << sim;
    QTest::newRow("xcodebuildmcp") << "xcodebuildmcp" << sim;
}

void TestAdvisor::oneReasonPerId() {
    QFETCH(QString, itemID);
    QFETCH(QString, reason);
    // No entries in, no entries out, also for an id that has a rule.
    QVERIFY(Advisor::advise({}, itemID, {}, 30).isEmpty());
    // The two entries differ in age and tag but must get the same verdict and reason. The path
    // check below shows that the order is kept.
    const auto out =
        Advisor::advise({entry("/a"), entry("/b", daysAgo(1), {"Project deleted"})}, itemID, {}, 30);
    QCOMPARE(out.size(), 2);
    QCOMPARE(out[0].path, QString("/a"));
    for (const auto& e : out) {
        QCOMPARE(e.verdict, Verdict::safe);
        QCOMPARE(e.reason, reason);
    }
}

// The tag changes the reason, not the verdict: build products are safe to remove whether or not
// their project still exists.
void TestAdvisor::xcodeDerived() {
    const auto out = Advisor::advise(
        {entry("/d/App-x", std::nullopt, {"Project deleted"}), entry("/d/Other-y")}, "xcode-derived", {}, 30);
    QCOMPARE(out[0].verdict, Verdict::safe);
    QCOMPARE(out[0].reason, QString("The project it was built from no longer exists."));
    QCOMPARE(out[1].verdict, Verdict::safe);
    QCOMPARE(
        out[1].reason,
        QString("Build products and indexes. Xcode rebuilds them on the next build (slower first build)."));
}

// A value of -1 means that the date is not set. The rows show the limit and which date is used:
// 730 days (2 x 365) is already old and 729 is not.
void TestAdvisor::archives_data() {
    QTest::addColumn<qint64>("lastUsedDays");
    QTest::addColumn<qint64>("createdDays");
    QTest::addColumn<bool>("old");
    QTest::newRow("exactly-730-days") << qint64(730) << qint64(-1) << true;
    QTest::newRow("729-days") << qint64(729) << qint64(-1) << false;
    QTest::newRow("no-dates") << qint64(-1) << qint64(-1) << false;
    // The creation date stands in when there is no last use. In the next row a use 10 days ago
    // outweighs a creation 900 days ago.
    QTest::newRow("created-only-old") << qint64(-1) << qint64(900) << true;
    QTest::newRow("last-use-wins") << qint64(10) << qint64(900) << false;
}

void TestAdvisor::archives() {
    QFETCH(qint64, lastUsedDays);
    QFETCH(qint64, createdDays);
    QFETCH(bool, old);
    // The date in the name must not be read. It lies 882 days before the pinned 1 June 2026, yet
    // the row without dates expects "review", which an age of 882 days would turn into "safe".
    CleanupEntry e = entry("/x/App 2024-01-01.xcarchive");
    if (lastUsedDays >= 0) e.lastUsed = daysAgo(lastUsedDays);
    if (createdDays >= 0) e.created = daysAgo(createdDays);
    const auto out = Advisor::advise({e}, "xcode-archives", {}, 30);
    QCOMPARE(out[0].verdict, old ? Verdict::safe : Verdict::review);
    QCOMPARE(out[0].reason,
             old ? QString("Archive older than 2 years. Only needed to symbolicate crashes of that "
                           "build; App Store Connect keeps the dSYMs you uploaded.")
                 : QString("Needed to re-export this build or symbolicate its crash reports."));
}

// The newest version is sought within each platform, and the platform comes from the parent
// folder's name. With one common list, watchOS 10.2 would lose to iOS 17.5 and be marked safe. The
// second name starts with a device model, which must be skipped to find 17.5.
void TestAdvisor::deviceSupport() {
    const QString ios = "/x/iOS DeviceSupport/", watch = "/x/watchOS DeviceSupport/";
    const auto out = Advisor::advise({entry(ios + "17.4 (21E219)"), entry(ios + "iPhone15,2 17.5 (21F79)"),
                                      entry(watch + "10.2 (21S364)"), entry(watch + "Legacy")},
                                     "xcode-devicesupport", {}, 30);
    // Each text repeats the platform and version, so the comparison also proves that both were
    // taken from the path correctly.
    auto older = [](const QString& platform, const QString& version) {
        return QString(
                   "Debug symbols for %1 %2. Only used when debugging a device still on that version; Xcode "
                   "re-copies them if so.")
            .arg(platform, version);
    };
    auto newest = [](const QString& platform, const QString& version) {
        return QString(
                   "Debug symbols for %1 %2, the newest you've connected. Re-copied (a few minutes) when a "
                   "device on that version is plugged in.")
            .arg(platform, version);
    };
    QCOMPARE(out[0].verdict, Verdict::safe);
    QCOMPARE(out[0].reason, older("iOS", "17.4"));
    QCOMPARE(out[1].verdict, Verdict::review);
    QCOMPARE(out[1].reason, newest("iOS", "17.5"));
    QCOMPARE(out[2].verdict, Verdict::review);
    QCOMPARE(out[2].reason, newest("watchOS", "10.2"));
    // A name without a version word is its own version, and "Legacy" has no numbers to beat 10.2.
    QCOMPARE(out[3].verdict, Verdict::safe);
    QCOMPARE(out[3].reason, older("watchOS", "Legacy"));
}

// An empty reason marks a row whose entry must stay as it was. The others cover the three
// outcomes: folder present, folder gone, and remote, where nothing can be looked up on this disk.
void TestAdvisor::workspaces_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QStringList>("tags");
    const QString home = Fixture::home();
    const QString kept =
        "Editor state (open tabs, search history, local history). Recreated when you reopen the folder.";
    const QString gone = "Editor state of a folder that no longer exists.";
    const QString remote = "Editor state of a remote workspace.";
    // %20 must be decoded before the folder is looked up and shown, and the home folder is
    // shortened to "~" in the detail. The test creates "My App" but not the "gone" of the next
    // row.
    QTest::newRow("existing-folder") << QByteArray(R"({"folder":"file://)" + home.toUtf8() + R"(/My%20App"})")
                                     << "My App"
                                     << "~/My App" << kept << QStringList{};
    QTest::newRow("deleted-folder") << QByteArray(R"({"folder":"file://)" + home.toUtf8() + R"(/gone"})")
                                    << "gone"
                                    << "~/gone" << gone << QStringList{"Project deleted"};
    QTest::newRow("workspace-key") << QByteArray(R"({"workspace":"file:///nonexistent/a.code-workspace"})")
                                   << "a.code-workspace"
                                   << "/nonexistent/a.code-workspace" << gone
                                   << QStringList{"Project deleted"};
    // The label is the decoded host, with %2B turned into "+", while the detail keeps the address
    // as written. A remote folder must not get the "Project deleted" tag.
    QTest::newRow("ssh-remote") << QByteArray(
                                       R"({"folder":"vscode-remote://ssh-remote%2Bbuildbox/home/me/x"})")
                                << "ssh-remote+buildbox"
                                << "vscode-remote://ssh-remote%2Bbuildbox/home/me/x" << remote
                                << QStringList{};
    // One slash after the scheme means that the address has no host, so the whole address serves
    // as the label.
    QTest::newRow("remote-without-host")
        << QByteArray(R"({"folder":"vscode-vfs:/github/me/x"})") << "vscode-vfs:/github/me/x"
        << "vscode-vfs:/github/me/x" << remote << QStringList{};
    // Valid JSON, but the text has no scheme, so it is neither a local nor a remote folder.
    QTest::newRow("not-a-url") << QByteArray(R"({"folder":"not a url"})") << ""
                               << ""
                               << "" << QStringList{};
    QTest::newRow("not-a-string") << QByteArray(R"({"folder":3})") << ""
                                  << ""
                                  << "" << QStringList{};
    QTest::newRow("array") << QByteArray(R"(["file:///tmp"])") << ""
                           << ""
                           << "" << QStringList{};
    QTest::newRow("malformed") << QByteArray(R"({"folder":)") << ""
                               << ""
                               << "" << QStringList{};
    // A null array, as opposed to an empty one, tells the test to write no workspace.json at all.
    QTest::newRow("no-file") << QByteArray() << ""
                             << ""
                             << "" << QStringList{};
}

void TestAdvisor::workspaces() {
    QFETCH(QByteArray, json);
    QFETCH(QString, label);
    QFETCH(QString, detail);
    QFETCH(QString, reason);
    QFETCH(QStringList, tags);
    QTemporaryDir dir;
    // Needed by the "existing-folder" row. Making a folder that is already there succeeds, so this
    // can run for each row.
    Fixture::mkdir(Fixture::home() + "/My App");
    const QString storage = dir.path() + "/workspaceStorage/abc123";
    Fixture::mkdir(storage);
    if (!json.isNull()) Fixture::write(storage + "/workspace.json", json);
    const CleanupEntry in = entry(storage);
    const auto out = Advisor::advise({in}, "code-workspace", {}, 30);
    if (reason.isEmpty()) {
        // Input that cannot be used must not leave a half-filled entry, so every field is
        // compared.
        QVERIFY(Fixture::same(out[0], in));
        return;
    }
    QCOMPARE(out[0].label, label);
    QCOMPARE(out[0].detail, detail);
    QCOMPARE(out[0].verdict, Verdict::safe);
    QCOMPARE(out[0].reason, reason);
    QCOMPARE(out[0].tags, tags);
}

// The verdict travels as an int so that -1 can mean that the entry stays unchanged, which Verdict
// has no value for in these rows.
void TestAdvisor::backups_data() {
    QTest::addColumn<QByteArray>("plist");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<int>("verdict");
    QTest::addColumn<QString>("reason");
    const QString recent = "Recent backup of a device.";
    // 400 days is past the one-year limit. Even so the verdict is "review", not "safe", as the
    // backup may be the last copy of that data.
    QTest::newRow("old-backup")
        << Fixture::xmlPlist({{"Device Name", "Anna's iPhone"},
                              {"Product Name", "iPhone 13"},
                              {"Product Version", "17.5"},
                              {"Last Backup Date", daysAgo(400)}})
        << "Anna's iPhone" << QString::fromUtf8("iPhone 13 \u00B7 iOS 17.5") << int(Verdict::review)
        << "No backup for over a year. Keep it if that device is gone and its data isn't in "
           "iCloud.";
    // Without a product name or version the detail is empty, with no stray separator.
    QTest::newRow("recent-backup") << Fixture::xmlPlist(
                                          {{"Device Name", "iPad"}, {"Last Backup Date", daysAgo(10)}})
                                   << "iPad"
                                   << "" << int(Verdict::keep) << recent;
    // The device name is written as an integer, so it does not count as a name and "Device" takes
    // its place. A missing date is treated like a recent one, the cautious choice: "keep".
    QTest::newRow("no-date-no-name") << Fixture::xmlPlist({{"Product Version", "16.1"}, {"Device Name", 7}})
                                     << "Device"
                                     << "iOS 16.1" << int(Verdict::keep) << recent;
    // An empty version counts as absent: the detail is "iPhone" alone, without the dot or a bare
    // "iOS".
    QTest::newRow("empty-version") << Fixture::xmlPlist({{"Product Name", "iPhone"}, {"Product Version", ""}})
                                   << "Device"
                                   << "iPhone" << int(Verdict::keep) << recent;
    QTest::newRow("malformed") << QByteArray(
                                      "<?xml version=\"1.0\"?><plist><dict><key>a</key><string>x</dict>")
                               << ""
                               << "" << -1 << "";
    // This one is well-formed, but its top level is an array, so there are no keys to read.
    QTest::newRow("array-top-level") << QByteArray("<?xml version=\"1.0\"?><plist><array/></plist>") << ""
                                     << "" << -1 << "";
    QTest::newRow("missing") << QByteArray() << ""
                             << "" << -1 << "";
}

void TestAdvisor::backups() {
    QFETCH(QByteArray, plist);
    QFETCH(QString, label);
    QFETCH(QString, detail);
    QFETCH(int, verdict);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString backup = dir.path() + "/Backup/00008030-001";
    Fixture::mkdir(backup);
    // Here an empty array stands for a missing file, unlike in the workspace test, where only a
    // null one does.
    if (!plist.isEmpty()) Fixture::write(backup + "/Info.plist", plist);
    const CleanupEntry in = entry(backup);
    const auto out = Advisor::advise({in}, "ios-backups", {}, 30);
    if (verdict < 0) {
        QVERIFY(Fixture::same(out[0], in));
        return;
    }
    QCOMPARE(out[0].label, label);
    QCOMPARE(out[0].detail, detail);
    QCOMPARE(out[0].verdict, Verdict(verdict));
    QCOMPARE(out[0].reason, reason);
}

void TestAdvisor::propertyListForms() {
    // The same dictionary in binary form reads the same as in XML form.
    const QByteArray xml = Fixture::xmlPlist({{"name", "iPhone 15"}, {"when", daysAgo(3)}, {"count", 4}});
    // The binary form is made by libplist from the same XML, so the two inputs cannot drift apart.
    plist_t root = nullptr;
    plist_from_xml(xml.constData(), uint32_t(xml.size()), &root);
    QVERIFY(root);
    char* bin = nullptr;
    uint32_t length = 0;
    plist_to_bin(root, &bin, &length);
    plist_free(root);
    // QByteArray copies the bytes, so the buffer from plist_to_bin can be freed straight away.
    const QByteArray binary(bin, length);
    free(bin);
    // Makes sure that the loop below really gets one input of each form.
    QVERIFY(binary.startsWith("bplist"));
    for (const QByteArray& data : {xml, binary}) {
        const auto dict = PropertyList::dictionaryFromData(data);
        QVERIFY(dict);
        QCOMPARE(dict->value("name").toString(), QString("iPhone 15"));
        // The pinned time has no fraction of a second, so it survives the whole-second date text
        // unchanged.
        QCOMPARE(dict->value("when").toDateTime(), daysAgo(3));
        QCOMPARE(dict->value("count").toLongLong(), 4);
    }
    // The right first bytes are not enough. Broken, empty and missing input must all give no
    // dictionary, which a caller can tell from an empty one.
    QVERIFY(!PropertyList::dictionaryFromData("bplist00 truncated garbage"));
    QVERIFY(!PropertyList::dictionaryFromData(""));
    QVERIFY(!PropertyList::dictionary("/nonexistent/Info.plist"));
}

// The rows fix both the rules and their precedence: a tag comes before the folder, and the folder
// decides whether the age matters. A verdict of -1 means that the entry stays unchanged.
void TestAdvisor::agentData_data() {
    QTest::addColumn<QString>("itemID");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("tags");
    QTest::addColumn<qint64>("idleFor");
    QTest::addColumn<int>("verdict");
    QTest::addColumn<QString>("reason");
    const QString claude = "/home/me/.claude/";
    // Used only a day ago, but the tag outweighs the age, so this is safe rather than a recent
    // conversation.
    QTest::newRow("project-deleted") << "claude-history" << claude + "projects/-x"
                                     << QStringList{"Project deleted"} << qint64(1) << int(Verdict::safe)
                                     << "Conversations about a project that no longer exists.";
    // Exactly 30 days already counts as idle, and 30 / 30 gives the 1 in the text. The "recent"
    // row, at 29 days, falls on the other side.
    QTest::newRow("idle-exactly") << "claude-history" << claude + "projects/-home-me-app" << QStringList{}
                                  << qint64(30) << int(Verdict::safe)
                                  << "No conversation for 1 months. Only needed to /resume them.";
    // From a year on the text counts in years: 800 / 365 gives 2 in whole numbers.
    QTest::newRow("idle-long") << "claude-history" << claude + "projects/-home-me-app" << QStringList{}
                               << qint64(800) << int(Verdict::safe)
                               << "No conversation for 2 years. Only needed to /resume them.";
    QTest::newRow("recent") << "claude-history" << claude + "projects/-home-me-app" << QStringList{}
                            << qint64(29) << int(Verdict::review)
                            << "Recent conversations: `claude --resume` needs them.";
    // One day old and still safe: for this folder the age plays no part.
    QTest::newRow("todos") << "claude-history" << claude + "todos" << QStringList{} << qint64(1)
                           << int(Verdict::safe) << "Logs and temporary state of past Claude Code sessions.";
    // The entry lies inside shell-snapshots, so the rule has to look at the folder below .claude,
    // not at the last name in the path.
    QTest::newRow("shell-snapshots-child")
        << "claude-history" << claude + "shell-snapshots/s.sh" << QStringList{} << qint64(1)
        << int(Verdict::safe) << "Logs and temporary state of past Claude Code sessions.";
    QTest::newRow("file-history")
        << "claude-history" << claude + "file-history" << QStringList{} << qint64(1) << int(Verdict::safe)
        << "File backups used to rewind that session. Only useful while you might /rewind it.";
    QTest::newRow("settings-unchanged")
        << "claude-history" << claude + "settings.json" << QStringList{} << qint64(1) << -1 << "";
    // The same folder name outside .claude must not match, even under the right id.
    QTest::newRow("no-claude-folder")
        << "claude-history" << QString("/home/me/other/todos") << QStringList{} << qint64(1) << -1 << "";
    const QString codex = "/home/me/.codex/";
    // The tag wins over the folder and the age. By path and 99 idle days this would be an old
    // session and safe, but a worktree can hold unmerged work, so it stays at "review".
    QTest::newRow("worktree-in-sessions")
        << "codex" << codex + "sessions/2025/x" << QStringList{"Git worktree"} << qint64(99)
        << int(Verdict::review) << "Worktree of a Codex task: check it was merged or pushed.";
    QTest::newRow("old-sessions") << "codex" << codex + "sessions/2025/06" << QStringList{} << qint64(30)
                                  << int(Verdict::safe)
                                  << "Old session transcripts. Only needed to resume them.";
    // archived_sessions follows the same age rule as sessions: 2 days is recent, while the 30 days
    // of the row above is old.
    QTest::newRow("recent-archived") << "codex" << codex + "archived_sessions" << QStringList{} << qint64(2)
                                     << int(Verdict::review) << "Recent session transcripts.";
    QTest::newRow("tmp") << "codex" << codex + ".tmp" << QStringList{} << qint64(2) << int(Verdict::safe)
                         << "Temporary files and logs.";
    QTest::newRow("log") << "codex" << codex + "log" << QStringList{} << qint64(2) << int(Verdict::safe)
                         << "Temporary files and logs.";
    // Settings match no rule, so they get neither a verdict nor a reason.
    QTest::newRow("config-unchanged")
        << "codex" << codex + "config.toml" << QStringList{} << qint64(2) << -1 << "";
}

void TestAdvisor::agentData() {
    QFETCH(QString, itemID);
    QFETCH(QString, path);
    QFETCH(QStringList, tags);
    QFETCH(qint64, idleFor);
    QFETCH(int, verdict);
    QFETCH(QString, reason);
    const CleanupEntry in = entry(path, daysAgo(idleFor), tags);
    const auto out = Advisor::advise({in}, itemID, {}, 30);
    if (verdict < 0) {
        QVERIFY(Fixture::same(out[0], in));
        return;
    }
    QCOMPARE(out[0].verdict, Verdict(verdict));
    QCOMPARE(out[0].reason, reason);
}

QTEST_GUILESS_MAIN(TestAdvisor)
#include "tst_advisor.moc"
