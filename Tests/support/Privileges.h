#pragma once

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

// Tests of unreadable folders must run as root too: root reads past permission
// bits only through two capabilities, so such a test runs itself again in a
// child without them.
namespace Privileges {

// Whether this process reads and lists folders whatever their permission bits
// say (CAP_DAC_OVERRIDE or CAP_DAC_READ_SEARCH in its effective set).
inline bool readsPastPermissions() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return false;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("CapEff:")) return (line.mid(7).trimmed().toULongLong(nullptr, 16) & 0b110) != 0;
    return false;
}

struct Rerun {
    bool ran = false;
    bool skipped = false;
    int exitCode = -1;
    QString output;
};

// Runs the current test function (and data row) again in a child process from
// which setpriv has taken the two capabilities.
inline Rerun rerunWithoutReadOverride() {
    Rerun rerun;
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (setpriv.isEmpty()) return rerun;
    QString function = QString::fromLatin1(QTest::currentTestFunction());
    if (const char* tag = QTest::currentDataTag()) function += QLatin1Char(':') + QString::fromLocal8Bit(tag);
    const QString dropped = QStringLiteral("-dac_override,-dac_read_search");
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DUSTREL_PERMISSIONS_RERUN"), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(setpriv,
                {QStringLiteral("--inh-caps=") + dropped, QStringLiteral("--bounding-set=") + dropped,
                 QStringLiteral("--"), QCoreApplication::applicationFilePath(), function});
    if (!child.waitForFinished(240'000)) child.kill();
    child.waitForFinished();
    rerun.ran = true;
    rerun.exitCode = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
    rerun.output = QString::fromLocal8Bit(child.readAll());
    // setpriv itself fails where this process may not change its capability sets.
    rerun.skipped = rerun.output.contains(QLatin1String("SKIP   :")) ||
                    !rerun.output.contains(QLatin1String("Start testing of"));
    return rerun;
}

} // namespace Privileges

// At the top of a test that needs permission bits to bind: where they do not,
// the test runs in a child without the capabilities that pass them, and its
// outcome stands for this one.
#define RUN_WHERE_PERMISSIONS_BIND()                                                                         \
    do {                                                                                                     \
        if (!Privileges::readsPastPermissions()) break;                                                      \
        if (qEnvironmentVariableIsSet("DUSTREL_PERMISSIONS_RERUN"))                                          \
            QSKIP("the capabilities that pass permission bits could not be dropped");                        \
        const Privileges::Rerun rerun = Privileges::rerunWithoutReadOverride();                              \
        if (!rerun.ran) QSKIP("permission bits do not bind this process and setpriv is missing");            \
        if (rerun.skipped || rerun.exitCode != 0) qInfo().noquote() << rerun.output;                         \
        if (rerun.skipped) QSKIP("the capabilities that pass permission bits could not be dropped");         \
        QVERIFY2(rerun.exitCode == 0, "the test failed without the capabilities that pass permissions");     \
        return;                                                                                              \
    } while (false)
