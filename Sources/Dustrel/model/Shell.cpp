#include "model/Shell.h"

#include "model/PathUtil.h"
#include "platform/ProcessRunner.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

QMutex seamsLock;
Shell::Runner replacementRunner;
std::optional<QString> replacementToolPath;
std::optional<QString> replacementXcrunPath;

const QString& builtInToolPath() {
    static const QString path =
        QStringList{
            QStringLiteral("/opt/homebrew/bin"),
            QStringLiteral("/usr/local/bin"),
            QStringLiteral("$HOME/.bun/bin"),
            QStringLiteral("$HOME/.cargo/bin"),
            QStringLiteral("$HOME/go/bin"),
            QStringLiteral("$HOME/.local/bin"),
            QStringLiteral("$HOME/Library/pnpm"),
            QStringLiteral("/Applications/Docker.app/Contents/Resources/bin"),
            QStringLiteral("$HOME/.orbstack/bin"),
            QStringLiteral("/usr/local/go/bin"),
        }
            .join(QLatin1Char(':'));
    return path;
}

} // namespace

QString Shell::quote(const QString& path) {
    const QString home = PathUtil::home();
    if (path == home) return QStringLiteral("\"$HOME\"");
    QString prefix = QStringLiteral("\"");
    QString rest = path;
    if (path.startsWith(home + QLatin1Char('/'))) {
        prefix = QStringLiteral("\"$HOME");
        rest = path.mid(home.size());
    }
    // Inside double quotes zsh gives meaning only to \ " $ and `; history expansion
    // ("!") is off in non-interactive shells, which is where these lines run.
    // A byte of a name that is not UTF-8 is written $'\xNN' between the quoted
    // pieces, so the line stays plain text and still names the real file.
    QString word = prefix;
    bool inQuotes = true;
    for (qsizetype i = 0; i < rest.size(); ++i) {
        if (const int raw = PathUtil::rawByteAt(rest, i); raw >= 0) {
            if (inQuotes) word += QStringLiteral("\"$'");
            inQuotes = false;
            word += QString::asprintf("\\x%02x", raw);
            continue;
        }
        if (!inQuotes) word += QStringLiteral("'\"");
        inQuotes = true;
        const QChar c = rest[i];
        if (c == QLatin1Char('\\') || c == QLatin1Char('"') || c == QLatin1Char('$') || c == QLatin1Char('`'))
            word += QLatin1Char('\\');
        word += c;
    }
    word += inQuotes ? QLatin1Char('"') : QLatin1Char('\'');
    return word;
}

Shell::RunResult Shell::runProcess(const QString& executable, const QStringList& arguments, double timeout) {
    const ProcessRunner::Outcome outcome = ProcessRunner::run(executable, arguments, timeout);
    if (!outcome.started) return {false, outcome.launchError};
    return {outcome.exitedWithZero, QString::fromUtf8(outcome.output)};
}

Shell::RunResult Shell::run(const QString& executable, const QStringList& arguments, double timeout) {
    Runner runner;
    {
        QMutexLocker lock(&seamsLock);
        runner = replacementRunner;
    }
    if (runner) return runner(executable, arguments, timeout);
    return runProcess(executable, arguments, timeout);
}

void Shell::setRunner(Runner runner) {
    QMutexLocker lock(&seamsLock);
    replacementRunner = std::move(runner);
}

QString Shell::toolPath() {
    {
        QMutexLocker lock(&seamsLock);
        if (replacementToolPath) return *replacementToolPath;
    }
    return builtInToolPath();
}

void Shell::setToolPathForTesting(std::optional<QString> path) {
    QMutexLocker lock(&seamsLock);
    replacementToolPath = std::move(path);
}

QString Shell::xcrunPath() {
    QMutexLocker lock(&seamsLock);
    return replacementXcrunPath.value_or(QStringLiteral("/usr/bin/xcrun"));
}

void Shell::setXcrunPathForTesting(std::optional<QString> path) {
    QMutexLocker lock(&seamsLock);
    replacementXcrunPath = std::move(path);
}
