// The inspectors' children end with the program: a git probe blocked where it
// reads its config, or on a core.fsmonitor hook that never answers, is ended
// with its whole process group, and the task waiting on it returns.

#include "BlockedGitProbe.h"
#include "inspectors/Inspector.h"
#include "inspectors/InspectorProjectInfo.h"
#include "model/Shell.h"
#include "platform/ProcessRunner.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <csignal>
#include <future>

using BlockedGitProbe::Kind;

class ChildGroupsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        if (QStandardPaths::findExecutable("git").isEmpty()) QSKIP("git is not installed");
        QVERIFY(BlockedGitProbe::adoptOrphans());
        // Only the end of the program ends the probe, however long it takes to block.
        GitProbe::timeLimit.setForTesting(24 * 3600);
    }
    void cleanup() { ProcessRunner::allowChildrenForTesting(); }

    void blockedProbesEndWithTheProgram_data() {
        QTest::addColumn<Kind>("kind");
        QTest::newRow("config-is-a-fifo") << Kind::configFifo;
        QTest::newRow("fsmonitor-hook-never-answers") << Kind::fsmonitorHook;
    }
    void blockedProbesEndWithTheProgram() {
        QFETCH(Kind, kind);
        QTemporaryDir dir;
        const QString root = dir.filePath("project");
        BlockedGitProbe::Project project(root, kind, dir.path());
        QVERIFY(project.ready);

        std::packaged_task<ProjectInfo()> probe([root] { return Inspector::projectInfo(root); });
        std::future<ProjectInfo> result = probe.get_future();
        std::thread task(std::move(probe));
        const bool blocked = project.waitUntilBlocked();
        const QList<pid_t> started = BlockedGitProbe::livingDescendants();
        if (blocked) ProcessRunner::endChildren();
        const bool returned = result.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
        if (!returned)
            for (pid_t pid : started)
                ::kill(pid, SIGKILL);
        task.join();
        const QList<pid_t> survivors = BlockedGitProbe::survivors(started);
        BlockedGitProbe::reapOrphans();

        QVERIFY2(blocked, "the probe never reached the FIFO or the hook");
        // git, and for the hook the hook and its child
        QVERIFY(started.size() >= (kind == Kind::fsmonitorHook ? 3 : 1));
        QVERIFY2(returned, "the task waiting on the probe did not return");
        QCOMPARE(survivors, QList<pid_t>());
        QCOMPARE(result.get().gitFacts, ProjectInfo::GitFacts::failed);

        // From then on no such child starts, so no task blocks on a new one.
        QVERIFY(!Shell::runProcess("/bin/true", {}, 10).ok);
    }
};

QTEST_GUILESS_MAIN(ChildGroupsTest)
#include "tst_childgroups.moc"
