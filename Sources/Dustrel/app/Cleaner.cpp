#include "app/Cleaner.h"

#include "app/ToolPlace.h"
#include "model/Localization.h"
#include "model/PathUtil.h"
#include "model/RulesPolicyOnDisk.h"
#include "platform/MountTable.h"
#include "platform/ParentFolder.h"
#include "platform/ProcessRunner.h"
#include "platform/Trash.h"
#include "platform/TreeRemoval.h"

#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Long enough for rm to work through millions of files or a tool to prune a
// large store; short enough that a child waiting for an answer nobody gives
// ends the same day.
constexpr double defaultTimeout = 3600;

QMutex seamsLock;
std::optional<double> replacementTimeout;
Cleaner::Elevate replacementElevate;

struct Ran {
    ProcessRunner::Outcome outcome;
    QString output;
};

Ran execDetailed(const QString& executable, const QStringList& arguments) {
    ProcessRunner::Options options;
    options.grace = 2;
    options.mergeErrors = true;
    options.newSession = true;
    options.afterExit = 2;
    const double limit = Cleaner::timeout();
    Ran ran{ProcessRunner::run(executable, arguments, limit, options), QString()};
    if (!ran.outcome.started) {
        ran.output = ran.outcome.launchError;
        return ran;
    }
    QByteArray output = ran.outcome.output;
    if (ran.outcome.timedOut && !ran.outcome.exitedWithZero)
        output += '\n' + translatedFormat(QStringLiteral("Stopped: still running after %lld seconds."),
                                          {qint64(limit)})
                             .toUtf8();
    ran.output = Cleaner::lastLines(output);
    return ran;
}

// The shell's failure bookkeeping: any failing command (outside a condition)
// marks the run failed, and the status is given at the end.
const QString failureTrap =
    QStringLiteral("cleanup_status=0\nTRAPZERR() { emulate -L zsh; cleanup_status=1 }");
const QString failureExit = QStringLiteral("exit $cleanup_status");

qsizetype leadingSpaces(const QString& line) {
    qsizetype indent = 0;
    while (indent < line.size() && line.at(indent) == QLatin1Char(' '))
        ++indent;
    return indent;
}

// The lines that open, divide and close the branch on a missing tool: parts of
// one command, with no status of their own.
const QRegularExpression
    branchLine(QStringLiteral(
        R"(\A *(if command -v \S+ >/dev/null 2>&1( && tool_cleans_measured .*)?; then|else|fi) *\z)"));

// The lines, each followed by a check of its own status. zsh runs no ZERR trap
// for a command that fails before the end of an && or || list ("chmod … && rm
// …" whose chmod fails), so the trap alone would miss it.
QString checkedLines(const QStringList& lines) {
    QStringList out;
    for (const QString& line : lines) {
        out.append(line);
        if (line.trimmed().isEmpty() || branchLine.match(line).hasMatch()) continue;
        out.append(line.left(leadingSpaces(line)) + QStringLiteral("(( $? == 0 )) || cleanup_status=1"));
    }
    return out.join(QLatin1Char('\n'));
}

// The path as one literal zsh word, with no expansion at all.
QString literalWord(const QString& text) {
    QString escaped = text;
    escaped.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

// The line without its leading "sudo " (after the indentation of a fallback
// body and the mount guard), the one place the lines carry that prefix.
QString withoutSudoPrefix(const QString& line) {
    qsizetype start = leadingSpaces(line);
    if (QStringView(line).mid(start).startsWith(MountTable::shellGuard()))
        start += MountTable::shellGuard().size();
    if (QStringView(line).mid(start).startsWith(QLatin1String("sudo ")))
        return line.left(start) + line.mid(start + 5);
    return line;
}

Shell::RunResult pkexec(const QString& text) {
    const Ran ran = execDetailed(QStringLiteral("/usr/bin/pkexec"),
                                 {QStringLiteral("/bin/zsh"), QStringLiteral("-c"), text});
    if (!ran.outcome.started) return {false, ran.output};
    QString note;
    // pkexec's own answers when the command never ran.
    if (ran.outcome.exitCode == 126)
        note = translated(QStringLiteral("The administrator password was not given."));
    else if (ran.outcome.exitCode == 127)
        note = translated(QStringLiteral("Not authorised to run this as administrator."));
    if (note.isEmpty()) return {ran.outcome.exitedWithZero, ran.output};
    return {false, ran.output.isEmpty() ? note : note + QLatin1Char('\n') + ran.output};
}

// The direct children of a folder as the folder lists them, hidden ones
// included. A link in place of the folder is not followed.
std::optional<QStringList> listChildren(const QString& folder, int& error) {
    const int fd =
        ::open(PathUtil::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return std::nullopt;
    }
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        error = errno;
        ::close(fd);
        return std::nullopt;
    }
    QStringList children;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..") continue;
        children.append(folder + QLatin1Char('/') + PathUtil::decodeName(name));
    }
    ::closedir(dir);
    return children;
}

Shell::RunResult moveEntriesToTrash(const CleanupItem& item) {
    QStringList errors;
    for (const CleanupEntry& entry : item.entries) {
        if (entry.blocked) continue;
        const QString shown = PathUtil::abbreviate(entry.path) + QStringLiteral(": ");
        if (!Cleaner::isRemovableTarget(entry.path)) {
            errors.append(shown + translated(QStringLiteral("not a path that can be moved to the Trash")));
            continue;
        }
        if (const auto refused = RulesPolicy::checkEntryOnDisk(entry, PathUtil::home())) {
            errors.append(*refused);
            continue;
        }
        QStringList targets{entry.path};
        if (item.contentsOnly) {
            // A folder that is itself a mount point holds another volume's files.
            if (const std::optional<QString> refused = MountTable::refusal(entry.path)) {
                errors.append(shown + *refused);
                continue;
            }
            int error = 0;
            const auto children = listChildren(entry.path, error);
            if (!children) {
                errors.append(shown + qt_error_string(error));
                continue;
            }
            targets = *children;
        }
        for (const QString& target : targets) {
            const Shell::RunResult moved = Trash::moveToTrash(target);
            if (!moved.ok) {
                errors.append(shown + moved.output);
                break;
            }
        }
    }
    return {errors.isEmpty(), errors.join(QLatin1Char('\n'))};
}

} // namespace

double Cleaner::timeout() {
    QMutexLocker lock(&seamsLock);
    return replacementTimeout.value_or(defaultTimeout);
}

void Cleaner::setTimeoutForTesting(std::optional<double> seconds) {
    QMutexLocker lock(&seamsLock);
    replacementTimeout = seconds;
}

void Cleaner::setElevateForTesting(Elevate elevate) {
    QMutexLocker lock(&seamsLock);
    replacementElevate = std::move(elevate);
}

bool Cleaner::isRemovableTarget(const QString& path) {
    return PathUtil::isRemovableTarget(path, PathUtil::home());
}

QString Cleaner::shellDefaults() {
    // No alias or function of the user's startup files stands in for a command
    // of the lines (an "rm" that removes nothing, a guard aliased away). The
    // first words are quoted, so that no alias changes them before they run.
    return QStringLiteral("\\builtin \\unalias -m '*'; \\builtin \\unalias -s -m '*'; \\builtin \\unfunction -m '*'\n"
                          "emulate -R zsh\nIFS=$' \\t\\n\\0'");
}

QString Cleaner::shellFunctions() {
    return MountTable::shellFunction() + QLatin1Char('\n') + Trash::shellFunction() + QLatin1Char('\n') +
           ToolPlace::shellFunction();
}

QString Cleaner::userScript(const QStringList& lines) {
    return shellDefaults() + QStringLiteral("\nexport PATH=\"") + Shell::toolPath() +
           QStringLiteral(":$PATH\"\nsetopt null_glob\n") + failureTrap + QLatin1Char('\n') +
           shellFunctions() + QLatin1Char('\n') + checkedLines(lines) + QLatin1Char('\n') + failureExit;
}

QString Cleaner::adminScript(const QStringList& lines) {
    // Administrator rights come with root's HOME; the lines mean the user's.
    QStringList body;
    for (const QString& line : lines)
        body.append(withoutSudoPrefix(line));
    return shellDefaults() + QStringLiteral("\nexport HOME=") + literalWord(PathUtil::home()) +
           QLatin1Char('\n') + failureTrap + QLatin1Char('\n') + shellFunctions() + QLatin1Char('\n') +
           checkedLines(body) + QLatin1Char('\n') + failureExit;
}

QString Cleaner::lastLines(const QByteArray& output, int count) {
    const QStringList lines = QString::fromUtf8(output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return lines.mid(qMax<qsizetype>(0, lines.size() - count)).join(QLatin1Char('\n'));
}

Shell::RunResult Cleaner::exec(const QString& executable, const QStringList& arguments) {
    const Ran ran = execDetailed(executable, arguments);
    // A child that finished with 0 succeeded, even if a helper it left kept the
    // pipe until the time-out; a child still running then did not.
    return {ran.outcome.started && ran.outcome.exitedWithZero, ran.output};
}

Shell::RunResult Cleaner::run(const CleanupItem& item, const QStringList& lines) {
    if (item.moveToTrash) return moveEntriesToTrash(item);
    // The lines were written a while ago: what their paths are on disk is
    // looked at again now.
    if (const auto refused = RulesPolicy::checkItemOnDisk(item, PathUtil::home())) return {false, *refused};
    // A tool empties its places across any mount below them; its lines check
    // again when they run.
    if (!item.removesPaths()) {
        const std::optional<MountTable> mounts = MountTable::read();
        for (const CleanupEntry& entry : item.entries)
            if (!entry.blocked && entry.path.startsWith(QLatin1Char('/')))
                if (const std::optional<QString> refused = MountTable::refusal(mounts, entry.path))
                    return {false, PathUtil::abbreviate(entry.path) + QStringLiteral(": ") + *refused};
    }
    if (item.needsAdmin) {
        Elevate elevate;
        {
            QMutexLocker lock(&seamsLock);
            elevate = replacementElevate;
        }
        const QString text = adminScript(lines);
        return elevate ? elevate(text) : pkexec(text);
    }
    // A plain shell: none of the user's startup files is part of a cleanup (a
    // function or an "exit" there would fake every removal). The tools are
    // found on the program's own search path.
    return exec(QStringLiteral("/bin/zsh"), {QStringLiteral("-f"), QStringLiteral("-c"), userScript(lines)});
}

Shell::RunResult Cleaner::remove(const QString& path) {
    if (!isRemovableTarget(path))
        return {false, translated(QStringLiteral("This is not a path that can be deleted."))};
    // Looked at now, after the question: the folders on the way are held from
    // here on, and the mount table is read for the folder so held.
    auto held = ParentFolder::open(path, PathUtil::home());
    if (const QString* refused = std::get_if<QString>(&held)) return {false, *refused};
    const ParentFolder& parent = std::get<ParentFolder>(held);
    // Without the table (/proc hidden) the held folder's path cannot be read
    // either: the table is what stops the removal, and the message says so.
    const std::optional<MountTable> mounts = MountTable::read();
    if (const std::optional<QString> refused = MountTable::unreadable(mounts)) return {false, *refused};
    const std::optional<QString> resolved = parent.resolvedPath();
    if (!resolved) return {false, translated(QStringLiteral("This is not a path that can be deleted."))};
    if (const std::optional<QString> refused = MountTable::refusal(mounts, *resolved))
        return {false, *refused};
    return TreeRemoval::remove(parent);
}
