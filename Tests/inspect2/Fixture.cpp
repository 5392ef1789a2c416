#include "Fixture.h"

#include "inspectors/Inspector.h"
#include "inspectors/InspectorGitHistory.h"
#include "inspectors/InspectorProjectInfo.h"
#include "inspectors/SshLookup.h"
#include "model/Shell.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

Fixture::Result Fixture::zsh(const QString& dir, const QString& script) {
    // Standard error joins standard output so that refusals can be read.
    const QString wrapped = QStringLiteral("cd %1 || exit 1\n{\n%2\n} 2>&1").arg(Shell::quote(dir), script);
    const auto result = Shell::runProcess(QStringLiteral("/bin/zsh"), {QStringLiteral("-c"), wrapped}, 120);
    return {result.ok ? 0 : 1, result.output};
}

void Fixture::write(const QString& path, qint64 bytes, const QByteArray& fill) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(path));
    QByteArray chunk = fill.repeated(int(qMax<qint64>(1, 4096 / fill.size())));
    qint64 left = bytes;
    while (left > 0) {
        const qint64 n = qMin<qint64>(left, chunk.size());
        file.write(chunk.constData(), n);
        left -= n;
    }
}

void Fixture::writeText(const QString& path, const QString& text) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(path));
    file.write(text.toUtf8());
}

void Fixture::writeScript(const QString& path, const QString& text) {
    writeText(path, text);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                    QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
}

void Fixture::useTestGitConfig(const QString& dir) {
    const QString config = dir + QStringLiteral("/gitconfig");
    // An ssh that reaches no other machine: it runs what git asks the far side
    // to run (its own upload-pack or receive-pack on a folder) right here.
    const QString ssh = dir + QStringLiteral("/stand-in-ssh");
    writeScript(ssh, QStringLiteral("#!/bin/sh\nfor last; do :; done\neval \"exec $last\"\n"));
    // "dropping-ssh COUNTER N": the same, but the N-th connection counted in
    // the file COUNTER is dropped, as a network drops it.
    writeScript(
        dir + QStringLiteral("/dropping-ssh"),
        QStringLiteral("#!/bin/sh\nf=$1; drop=$2; shift 2\nn=$(($(cat \"$f\" 2>/dev/null || echo 0) + 1))\n"
                       "echo $n > \"$f\"\n[ $n != \"$drop\" ] || exit 255\nexec %1 \"$@\"\n")
            .arg(ssh));
    writeText(config, QStringLiteral("[user]\n\tname = Test Person\n\temail = person@example.invalid\n"
                                     "[init]\n\tdefaultBranch = main\n"
                                     "[advice]\n\tdetachedHead = false\n"
                                     "[gc]\n\tauto = 0\n"
                                     "[core]\n\tsshCommand = \"%1\"\n"
                                     "[ssh]\n\tvariant = simple\n")
                          .arg(ssh));
    qputenv("GIT_CONFIG_GLOBAL", config.toUtf8());
    qputenv("GIT_CONFIG_NOSYSTEM", "1");
}

void Fixture::liftTimeLimits() {
    // Longer than ctest lets any test run: its time-out ends a test that hangs.
    const double day = 24 * 3600;
    GitProbe::timeLimit.setForTesting(day);
    GitHistory::timeLimit.setForTesting(day);
    Inspector::largeFilesTimeLimit.setForTesting(day);
    SshLookup::timeLimit.setForTesting(day);
}
