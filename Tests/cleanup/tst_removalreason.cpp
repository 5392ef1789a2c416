// A single deletion that fails says why the removal failed, in the words of
// the removal itself, not those of the retry that makes folders writable.

#include "FixtureFile.h"
#include "app/Cleaner.h"
#include "model/PathUtil.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

class TestRemovalReason : public QObject {
    Q_OBJECT
private slots:
    void failedRemovalTellsItsOwnReason();
};

namespace {
// chattr's immutable flag: a folder whose entries no one may remove, whose mode
// no one may change, root included.
bool setImmutable(const QString& path, bool on) {
    QProcess chattr;
    chattr.start(QStringLiteral("chattr"), {on ? QStringLiteral("+i") : QStringLiteral("-i"), path});
    return chattr.waitForFinished(30'000) && chattr.exitStatus() == QProcess::NormalExit &&
           chattr.exitCode() == 0;
}
} // namespace

void TestRemovalReason::failedRemovalTellsItsOwnReason() {
    if (QStandardPaths::findExecutable(QStringLiteral("chattr")).isEmpty()) QSKIP("chattr is not installed");
    const QString folder = PathUtil::home() + QStringLiteral("/.cache/locked");
    writeFixture(folder + QStringLiteral("/inside/blob"), 40'000);
    const QString locked = folder + QStringLiteral("/inside");
    if (!setImmutable(locked, true)) QSKIP("the file system or the user cannot make a folder immutable");
    const Shell::RunResult outcome = Cleaner::remove(folder);
    QVERIFY(setImmutable(locked, false));
    QVERIFY(!outcome.ok);
    // The name that could not go, as the user knows it, and the system's reason.
    QVERIFY2(outcome.output.startsWith(QStringLiteral("~/.cache/locked/inside/blob: ")),
             qPrintable(outcome.output));
    QVERIFY2(outcome.output.contains(QStringLiteral("Operation not permitted")), qPrintable(outcome.output));
    QVERIFY2(!outcome.output.contains(QStringLiteral("chmod")), qPrintable(outcome.output));
    QVERIFY(QFile::exists(folder + QStringLiteral("/inside/blob")));
}

QTEST_MAIN(TestRemovalReason)
#include "tst_removalreason.moc"
