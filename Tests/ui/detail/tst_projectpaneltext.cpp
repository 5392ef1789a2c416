/*
 * Feeds hand-built ProjectInfo, CleanupItem and CleanupEntry values to the ProjectPanelText and
 * DockerOfflineText functions and compares the strings, tones and symbols that come back. Expected
 * texts are written out in full, so a change of wording has to be made here as well. Each function
 * ending in _data fills the rows for the test function of the same name, which runs once per row.
 * The helpers below build the project descriptions and pick single rows out of a list of facts by
 * label.
 */
#include "ui/detail/DockerOfflineText.h"
#include "ui/detail/ProjectPanelText.h"

#include "app/AgeLabel.h"

#include <QtTest>

using namespace ProjectPanelText;

namespace {
// An empty commits means the count is not known, which differs from 0, and an empty remote means
// there is none. gitFacts keeps its default, which the panel texts treat as git having answered.
ProjectInfo git(std::optional<int> commits, std::optional<QString> remote, QStringList agents = {}) {
    ProjectInfo info;
    info.isGit = true;
    info.commits = commits;
    info.remote = std::move(remote);
    info.aiTools = std::move(agents);
    return info;
}

// isGit stays at its default here; the "Not a git repository" row relies on that being false.
ProjectInfo plain(QStringList agents = {}) {
    ProjectInfo info;
    info.aiTools = std::move(agents);
    return info;
}

// Returns a marker no real row shows, so a missing row can be told from one with an empty value.
// factsOfAGitProject compares against this marker to prove that rows are gone.
QString valueOf(const QList<Fact>& facts, const QString& label) {
    for (const Fact& f : facts)
        if (f.label == label) return f.value;
    return QStringLiteral("<absent>");
}

// Returns the whole row so that tone and kind can be checked too. A missing label gives a
// default-constructed Fact, which shows up only as a mismatch in the comparison that follows.
Fact factOf(const QList<Fact>& facts, const QString& label) {
    for (const Fact& f : facts)
        if (f.label == label) return f;
    return {};
}
} // namespace

// QTest::addColumn and QFETCH pass a ProjectInfo through Qt's meta-type system. The macro has to
// stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(ProjectInfo)

class ProjectPanelTextTest : public QObject {
    Q_OBJECT

private slots:
    // The reason is a list of parts joined by " · ", and only the first part starts with a
    // capital: the same fact reads "Never pushed" on its own but "never pushed" after "1 commit".
    void reasons_data() {
        QTest::addColumn<ProjectInfo>("info");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no agents, not git") << plain() << "Not a git repository";
        QTest::newRow("agents, not git")
            << plain({"Claude", "Cursor"}) << "Made with Claude, Cursor · not a git repository";
        QTest::newRow("one commit, no remote") << git(1, std::nullopt) << "1 commit · never pushed";
        QTest::newRow("no commit count, no remote") << git(std::nullopt, std::nullopt) << "Never pushed";
        QTest::newRow("agents, commits, remote")
            << git(12, "git@github.com:me/app.git", {"Codex"})
            << "Made with Codex · 12 commits · pushed to github.com/me/app";
        // A known count of 0 is shown, while an unknown count drops the part altogether, as in the
        // row before last.
        QTest::newRow("zero commits") << git(0, "https://host/a/b.git") << "0 commits · pushed to host/a/b";
        // Holds the same empty commits and remote as the "Never pushed" row. Only gitFacts
        // differs, and it must keep the text from claiming that nothing was pushed when git gave
        // no answer.
        ProjectInfo unknown = git(std::nullopt, std::nullopt);
        unknown.gitFacts = ProjectInfo::GitFacts::gitMissing;
        QTest::newRow("git missing") << unknown << "Git repository";
        // Changing the object again is fine, because the row above already stored its own copy.
        unknown.aiTools = QStringList{"Codex"};
        unknown.gitFacts = ProjectInfo::GitFacts::failed;
        QTest::newRow("git failed, agents") << unknown << "Made with Codex · git repository";
    }
    void reasons() {
        QFETCH(ProjectInfo, info);
        QFETCH(QString, reason);
        // The namespace is spelled out because the fetched local variable reason hides the
        // function of the same name.
        QCOMPARE(ProjectPanelText::reason(info), reason);
    }

    void remotes_data() {
        QTest::addColumn<QString>("remote");
        QTest::addColumn<QString>("shortened");
        // The user before the @ goes, the colon turns into a slash and the ending .git is cut.
        QTest::newRow("scp form") << "git@host:owner/name.git"
                                  << "host/owner/name";
        QTest::newRow("https") << "https://host/owner/name.git"
                               << "host/owner/name";
        // Just one .git is cut from the end, so a folder whose own name ends in .git keeps it.
        QTest::newRow("only the trailing .git goes") << "/srv/a.git.git"
                                                     << "/srv/a.git";
        QTest::newRow("other schemes stay, colon becomes slash") << "ssh://git@host:22/x"
                                                                 << "ssh///host/22/x";
    }
    void remotes() {
        QFETCH(QString, remote);
        QFETCH(QString, shortened);
        QCOMPARE(shortRemote(remote), shortened);
    }

    // The verdict alone selects the banner. Its names don't match the titles word for word: safe
    // stands for a likely prototype, review for a project that looks maintained, and keep for a
    // folder without agent traces.
    void banners() {
        QCOMPARE(banner(Verdict::safe).title, QStringLiteral("Likely an AI-generated prototype"));
        QCOMPARE(banner(Verdict::safe).symbol, QStringLiteral("sparkles"));
        QCOMPARE(banner(Verdict::safe).tone, Tone::agent);
        QCOMPARE(banner(Verdict::review).title, QStringLiteral("Looks like a project you maintain"));
        QCOMPARE(banner(Verdict::review).tone, Tone::blue);
        QCOMPARE(banner(Verdict::keep).title, QStringLiteral("No AI agent traces found"));
        QCOMPARE(banner(Verdict::keep).symbol, QStringLiteral("questionmark.folder"));
        QCOMPARE(waitingText(), QStringLiteral("Checking git history and AI agent files…"));
    }

    // Each row combines the three things that can exist on this machine alone: uncommitted
    // changes, unpushed commits and, without a remote, the whole history. The tone is stored as an
    // int, so that its column needs no enum type.
    void notSavedElsewhere_data() {
        QTest::addColumn<int>("uncommitted");
        QTest::addColumn<std::optional<int>>("unpushed");
        QTest::addColumn<bool>("remote");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("tone");
        // An unknown unpushed count is left out when there is already something else to name.
        QTest::newRow("2 uncommitted, unpushed unknown, remote")
            << 2 << std::optional<int>() << true << "2 uncommitted" << int(Tone::review);
        // Without a remote the history itself counts as unsaved, even though the unpushed count is
        // a known 0.
        QTest::newRow("nothing, no remote")
            << 0 << std::optional<int>(0) << false << "whole history" << int(Tone::review);
        // "Nothing" needs all three at once: no uncommitted changes, an unpushed count known to be
        // 0, and a remote.
        QTest::newRow("nothing, with remote")
            << 0 << std::optional<int>(0) << true << "Nothing" << int(Tone::safe);
        // The parts appear in a fixed order, joined by commas: uncommitted, unpushed, then the
        // history.
        QTest::newRow("all three") << 1 << std::optional<int>(3) << false
                                   << "1 uncommitted, 3 unpushed, whole history" << int(Tone::review);
        // No upstream branch: nobody knows whether commits wait to be pushed.
        QTest::newRow("unknown unpushed is not nothing")
            << 0 << std::optional<int>() << true << "unpushed commits unknown" << int(Tone::review);
    }
    void notSavedElsewhere() {
        QFETCH(int, uncommitted);
        QFETCH(std::optional<int>, unpushed);
        QFETCH(bool, remote);
        QFETCH(QString, text);
        QFETCH(int, tone);
        CleanupItem item;
        // The explicit optional gives both branches of the conditional a common type, which a
        // string literal and nullopt don't have. The project has to be assigned before the next
        // lines reach into it with the arrow.
        item.project = git(4, remote ? std::optional<QString>("git@h:o/n.git") : std::nullopt);
        item.project->uncommitted = uncommitted;
        item.project->unpushed = unpushed;
        const Fact fact = factOf(facts(item), QStringLiteral("NOT SAVED ELSEWHERE"));
        QCOMPARE(fact.value, text);
        QCOMPARE(int(fact.tone), tone);
    }

    // The item has no project, so the list holds no rows for commits, remote or unsaved work, and
    // values that were never set show as a dash.
    void factsOfAPlainFolder() {
        CleanupItem item;
        item.hint = QStringLiteral("~/code/app");
        // size is the figure behind DEPENDENCIES, where 0 reads "None". PROJECT SIZE comes from
        // projectSize, which is unset here and so shows the dash.
        item.size = 0;
        const QList<Fact> list = facts(item);
        QStringList labels;
        for (const Fact& f : list)
            labels << f.label;
        // Compares the order as well as the set of labels; the checks on list.first() below depend
        // on LOCATION leading. The extra parentheses keep the macro from splitting the braced list
        // at its commas.
        QCOMPARE(labels, (QStringList{"LOCATION", "PROJECT SIZE", "DEPENDENCIES", "CREATED", "LAST TOUCHED",
                                      "LAST COMMIT"}));
        QCOMPARE(valueOf(list, "LOCATION"), QStringLiteral("~/code/app"));
        QCOMPARE(list.first().kind, Fact::Kind::location);
        QCOMPARE(list.first().tone, Tone::blue);
        QCOMPARE(valueOf(list, "PROJECT SIZE"), QStringLiteral("—"));
        QCOMPARE(valueOf(list, "DEPENDENCIES"), QStringLiteral("None"));
        QCOMPARE(valueOf(list, "CREATED"), QStringLiteral("—"));
        QCOMPARE(valueOf(list, "LAST TOUCHED"), QStringLiteral("—"));
        QCOMPARE(valueOf(list, "LAST COMMIT"), QStringLiteral("Not a git repo"));
    }

    void factsOfAGitProject() {
        CleanupItem item;
        // Sizes are shown in decimal units: 10'000'000 bytes read "10 MB" and 2'500'000 bytes read
        // "2.5 MB".
        item.size = 2'500'000;
        item.projectSize = 10'000'000;
        item.created = QDateTime(QDate(2024, 3, 5), QTime(10, 0));
        item.lastTouched = QDateTime::currentDateTime().addDays(-3);
        // A git project with nothing known about its commits. LAST COMMIT then shows a dash
        // instead of "Not a git repo", and COMMITS shows "0", although reason() leaves an unknown
        // count out.
        item.project = git(std::nullopt, std::nullopt);
        QList<Fact> list = facts(item);
        QCOMPARE(valueOf(list, "PROJECT SIZE"), QStringLiteral("10 MB"));
        QCOMPARE(valueOf(list, "DEPENDENCIES"), QStringLiteral("2.5 MB"));
        // Checks the year alone, which leaves the rest of the date format open.
        QVERIFY(valueOf(list, "CREATED").contains(QStringLiteral("2024")));
        QCOMPARE(factOf(list, "LAST TOUCHED").kind, Fact::Kind::age);
        QCOMPARE(valueOf(list, "LAST COMMIT"), QStringLiteral("—"));
        QCOMPARE(valueOf(list, "COMMITS"), QStringLiteral("0"));
        QCOMPARE(valueOf(list, "REMOTE"), QStringLiteral("None, local only"));
        QCOMPARE(factOf(list, "REMOTE").tone, Tone::review);

        item.project->commits = 40;
        item.project->aiCommits = 7;
        item.project->remote = QStringLiteral("https://host/o/n.git");
        item.project->lastCommit = QDateTime::currentDateTime().addDays(-10);
        // facts() returns a finished list of values, so it has to be called again after each
        // change to the item.
        list = facts(item);
        QCOMPARE(valueOf(list, "COMMITS"), QStringLiteral("40 · 7 by AI agents"));
        QCOMPARE(valueOf(list, "REMOTE"), QStringLiteral("host/o/n"));
        QCOMPARE(factOf(list, "REMOTE").tone, Tone::primary);
        // The age depends on the current time, so the expected text comes from AgeLabel instead of
        // being written out.
        QCOMPARE(valueOf(list, "LAST COMMIT"), AgeLabel::text(*item.project->lastCommit));
        // The six rows of a plain folder plus COMMITS, REMOTE and NOT SAVED ELSEWHERE.
        QCOMPARE(list.size(), 9);

        // Without git's answers the panel makes no claim about commits or remotes.
        item.project->gitFacts = ProjectInfo::GitFacts::gitMissing;
        // The commit counts and the remote are still set, so the three rows disappear because of
        // gitFacts alone.
        list = facts(item);
        QCOMPARE(valueOf(list, "REMOTE"), QStringLiteral("<absent>"));
        QCOMPARE(valueOf(list, "COMMITS"), QStringLiteral("<absent>"));
        QCOMPARE(valueOf(list, "NOT SAVED ELSEWHERE"), QStringLiteral("<absent>"));
    }

    // The path to open comes from projectRoot only. A hint without it gives no path, and a
    // projectRoot that is present but an empty string counts as none.
    void revealsOnlyAProjectFolder() {
        CleanupItem item;
        item.hint = QStringLiteral("~/code/app");
        QCOMPARE(revealPath(item), std::nullopt);
        item.projectRoot = QString();
        QCOMPARE(revealPath(item), std::nullopt);
        item.projectRoot = QStringLiteral("/home/u/code/app");
        QCOMPARE(revealPath(item), std::optional<QString>("/home/u/code/app"));
        // The tooltip shows the short hint, not the absolute path that gets opened.
        QCOMPARE(revealTooltip(item), QStringLiteral("Show ~/code/app in File Manager"));
    }

    // The panel names what Docker keeps its data in: the disk of Docker's virtual
    // machine, or the rootless engine's folder on Linux.
    void dockerStorage_data() {
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<QString>("explanation");
        QTest::addColumn<QString>("keep");
        // Shared by the Linux and macOS desktop rows: their paths differ, but both must be
        // recognised as a virtual disk and give the same two texts.
        const QString disk = "Everything Docker stores lives inside one 64 GB virtual disk, so its content "
                             "can only be listed by "
                             "Docker itself. Start it to see each image, container, volume and the build "
                             "cache, with which ones "
                             "no container uses.";
        const QString diskKeep =
            "Deleting the disk file itself resets Docker: every image and volume is lost.";
        QTest::newRow("desktop on Linux")
            << QStringList{"/home/u/.docker/desktop/vms/0/data"} << disk << diskKeep;
        QTest::newRow("desktop on macOS")
            << QStringList{"/Users/u/Library/Containers/com.docker.docker/Data/vms/0/data"} << disk
            << diskKeep;
        QTest::newRow("rootless engine")
            << QStringList{"/home/u/.local/share/docker"}
            << "Everything Docker stores lives in one 64 GB data folder, in layers that only Docker itself "
               "can "
               "tell apart. Start it to see each image, container, volume and the build cache, with which "
               "ones "
               "no container uses."
            << "Deleting the data folder itself resets Docker: every image and volume is lost.";
        // With both kinds of path present the size is given as one sum, and both texts name the
        // disk as well as the folder.
        QTest::newRow("both") << QStringList{"/home/u/.docker/desktop/vms/0/data",
                                             "/home/u/.local/share/docker"}
                              << "Everything Docker stores lives inside its virtual disk and its data "
                                 "folder, 64 GB together, whose "
                                 "content only Docker itself can list. Start it to see each image, "
                                 "container, volume and the build "
                                 "cache, with which ones no container uses."
                              << "Deleting the disk file or the data folder itself resets Docker: every "
                                 "image and volume is lost.";
    }
    void dockerStorage() {
        QFETCH(QStringList, paths);
        QFETCH(QString, explanation);
        QFETCH(QString, keep);
        // Only the path is filled in, so the kind of storage has to be told from the paths alone.
        QList<CleanupEntry> entries;
        for (const QString& path : paths) {
            CleanupEntry e;
            e.path = path;
            entries << e;
        }
        const DockerOfflineText::Storage storage = DockerOfflineText::storage(entries);
        // 64'000'000'000 bytes read "64 GB", again in decimal units.
        QCOMPARE(DockerOfflineText::explanation(64'000'000'000, storage), explanation);
        // The warning about deleting the storage is the third bullet; dockerTexts checks that
        // there are three.
        QCOMPARE(DockerOfflineText::bullets(storage).at(2).text, keep);
    }

    void dockerTexts() {
        using namespace DockerOfflineText;
        QCOMPARE(title(), QStringLiteral("Docker isn't running"));
        const QList<Bullet> list = bullets(Storage::virtualDisk);
        QCOMPARE(list.size(), 3);
        QCOMPARE(list[0].symbol, QStringLiteral("checkmark.circle.fill"));
        QCOMPARE(list[0].tone, Tone::safe);
        QCOMPARE(list[1].text,
                 QStringLiteral("Stopped containers and unused volumes: volumes can hold databases."));
        QCOMPARE(list[1].tone, Tone::review);
        QCOMPARE(list[2].symbol, QStringLiteral("lock.circle.fill"));
        QCOMPARE(list[2].tone, Tone::blue);

        // The argument tells whether the start is already under way. While it is, the button must
        // be busy and disabled at the same time, so that it can't be pressed twice.
        QCOMPARE(startButton(false).text, QStringLiteral("Start Docker"));
        QCOMPARE(startButton(false).symbol, QStringLiteral("play.fill"));
        QVERIFY(startButton(false).enabled && !startButton(false).busy);
        QCOMPARE(startButton(true).text, QStringLiteral("Waiting for Docker…"));
        QVERIFY(!startButton(true).enabled && startButton(true).busy);
    }
};

// The class with Q_OBJECT lives in a .cpp file, so the moc output has to be included below for the
// program to link.
QTEST_MAIN(ProjectPanelTextTest)
#include "tst_projectpaneltext.moc"
