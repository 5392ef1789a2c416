// A cleanup child that outlives its time-out is stopped as a whole: the
// polite SIGTERM goes to its process group, so a helper it started gets the
// chance to finish its own cleanup before anything is killed.

#include "CleanupFixture.h"

#include "ProcessFakes.h"
#include "BlockedGitProbe.h"
#include "app/Cleaner.h"
#include "platform/ProcessRunner.h"

#include <QTemporaryDir>
#include <QTest>
#include <future>
#include <memory>
#include <thread>

using namespace CleanupFixture;

namespace {

// A helper that notes the signal it got and leaves; until then it waits on a
// child of its own. It tells when its trap is in place.
const QByteArray helperScript = "#!/bin/sh\n"
                                "trap 'echo stopped politely > \"$1\"; exit 0' TERM\n"
                                ": > \"$2\"\n"
                                "sleep 600 &\n"
                                "wait\n";

} // namespace

class TimeoutsTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { Cleaner::setTimeoutForTesting(std::nullopt); }

    void theTimeOutReachesTheWholeGroup_data() {
        QTest::addColumn<bool>("asItem");
        QTest::newRow("a command") << false;
        QTest::newRow("an item's lines under zsh") << true;
    }
    void theTimeOutReachesTheWholeGroup() {
        QFETCH(bool, asItem);
        QTemporaryDir dir;
        const QString helper = dir.filePath("helper.sh");
        const QString note = dir.filePath("note");
        const QString ready = dir.filePath("ready");
        QVERIFY(ProcessFakes::writeExecutable(helper, helperScript));
        Cleaner::setTimeoutForTesting(3);

        // The child starts the helper and waits for it; the time-out ends both.
        Shell::RunResult result;
        if (asItem) {
            result = Cleaner::run(
                item("x"),
                {"echo waiting",
                 Shell::quote(helper) + " " + Shell::quote(note) + " " + Shell::quote(ready) + " &", "wait"});
        } else {
            result = Cleaner::exec(
                "/bin/sh", {"-c", "echo waiting; \"$1\" \"$2\" \"$3\" & wait", "sh", helper, note, ready});
        }

        QVERIFY2(QFileInfo::exists(ready), "the helper was not ready when the time-out came");
        QVERIFY(!result.ok);
        QCOMPARE(result.output, QString("waiting\nStopped: still running after 3 seconds."));
        // The helper's own trap ran: it got SIGTERM, not only the SIGKILL after the grace.
        QCOMPARE(readFile(bytes(note)), QByteArray("stopped politely\n"));
    }

    // A child that ignores SIGTERM is killed once the grace has passed, at its
    // time-out and when the program ends alike; the call returns.
    void aChildThatIgnoresTermIsKilled_data() {
        QTest::addColumn<bool>("atProgramEnd");
        QTest::newRow("at-the-time-out") << false;
        QTest::newRow("at-the-program-end") << true;
    }
    void aChildThatIgnoresTermIsKilled() {
        QFETCH(bool, atProgramEnd);
        QTemporaryDir dir;
        const QString ready = dir.filePath("ready");
        ProcessRunner::Options options;
        options.grace = 0.2;
        options.endsWithProgram = atProgramEnd;
        // Not joined when it never returns: the test fails instead of hanging.
        auto returned = std::make_shared<std::promise<ProcessRunner::Outcome>>();
        std::future<ProcessRunner::Outcome> outcome = returned->get_future();
        std::thread([=] {
            returned->set_value(ProcessRunner::run(
                "/bin/sh", {"-c", "trap '' TERM; : > \"$1\"; while :; do sleep 1; done", "sh", ready},
                atProgramEnd ? 600 : 5, options));
        }).detach();
        const bool trapped = BlockedGitProbe::waitFor([&] { return QFileInfo::exists(ready); });
        if (atProgramEnd && trapped) ProcessRunner::endChildren(0.2);
        const bool ended = outcome.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
        ProcessRunner::allowChildrenForTesting();
        QVERIFY2(trapped, "the child never set its trap");
        QVERIFY2(ended, "the child that ignores SIGTERM was never killed");
        QVERIFY(!outcome.get().exitedWithZero);
    }
};

QTEST_GUILESS_MAIN(TimeoutsTest)
#include "tst_timeouts.moc"
