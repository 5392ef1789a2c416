#include "model/Shell.h"

#include "model/PathUtil.h"
#include "model/RulesPolicy.h"
#include "platform/MountTable.h"
#include "platform/ProcessRunner.h"

#include <QMutex>
#include <QMutexLocker>
#include <utility>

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
    // A control character is written the same way: the line then holds none,
    // and a line end in a name does not split the line.
    QString word = prefix;
    bool inQuotes = true;
    for (qsizetype i = 0; i < rest.size(); ++i) {
        const QChar c = rest[i];
        QByteArray escaped;
        if (const int raw = PathUtil::rawByteAt(rest, i); raw >= 0)
            escaped = QByteArray(1, char(raw));
        else if (RulesPolicy::isControlCharacter(c))
            escaped = QString(c).toUtf8();
        if (!escaped.isEmpty()) {
            if (inQuotes) word += QStringLiteral("\"$'");
            inQuotes = false;
            for (const char byte : escaped)
                word += QString::asprintf("\\x%02x", int(uchar(byte)));
            continue;
        }
        if (!inQuotes) word += QStringLiteral("'\"");
        inQuotes = true;
        if (c == QLatin1Char('\\') || c == QLatin1Char('"') || c == QLatin1Char('$') || c == QLatin1Char('`'))
            word += QLatin1Char('\\');
        word += c;
    }
    word += inQuotes ? QLatin1Char('"') : QLatin1Char('\'');
    return word;
}

namespace {

// rm's options that keep it on the file system of each argument and off "/".
const QString& confiningOptions() {
    static const QString options = QStringLiteral("--one-file-system --preserve-root=all ");
    return options;
}

} // namespace

QString Shell::removeCommand() {
    return QStringLiteral("rm -rf ") + confiningOptions();
}

namespace {

enum class Quoting { none, doubleQuotes, singleQuotes, dollarQuotes };

// Reads a command text as zsh quotes it, one character (or one escape) at a time.
struct QuoteReader {
    QStringView text;
    Quoting quoting = Quoting::none;
    bool afterDollar = false; // an unquoted, unescaped "$" came last: "$'" opens C-style quotes

    // How many characters from `i` form one piece (an escape is two); `ends` is
    // set when the piece is an unquoted separator that ends a simple command.
    qsizetype take(qsizetype i, bool& ends) {
        ends = false;
        const QChar c = text[i];
        // A backslash outside single quotes takes the next character with it.
        if (c == QLatin1Char('\\') && quoting != Quoting::singleQuotes) {
            afterDollar = false;
            return qMin<qsizetype>(2, text.size() - i);
        }
        const bool dollarBefore = std::exchange(afterDollar, false);
        switch (quoting) {
        case Quoting::doubleQuotes:
            if (c == QLatin1Char('"')) quoting = Quoting::none;
            break;
        case Quoting::singleQuotes:
        case Quoting::dollarQuotes:
            if (c == QLatin1Char('\'')) quoting = Quoting::none;
            break;
        case Quoting::none:
            if (c == QLatin1Char('"'))
                quoting = Quoting::doubleQuotes;
            else if (c == QLatin1Char('\''))
                quoting = dollarBefore ? Quoting::dollarQuotes : Quoting::singleQuotes;
            else if (c == QLatin1Char('$'))
                afterDollar = true;
            else if (c == QLatin1Char(';') || c == QLatin1Char('&') || c == QLatin1Char('|') ||
                     c == QLatin1Char('\n'))
                ends = true;
            break;
        }
        return 1;
    }
};

bool isBlank(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// Whether every word of `paths` (blank-separated outside quotes) reads as an
// absolute path once zsh has read it: "/…", "$HOME", "$HOME/…", each maybe in
// double quotes. find takes a word that begins with "-", "!" or "(" for its
// expression and would then act on the working folder.
bool allAbsolute(QStringView paths) {
    QuoteReader reader{paths};
    bool atWord = true;
    for (qsizetype i = 0; i < paths.size();) {
        if (reader.quoting == Quoting::none && isBlank(paths[i])) {
            atWord = true;
            ++i;
            continue;
        }
        if (atWord) {
            QStringView word = paths.mid(i);
            if (word.startsWith(QLatin1Char('"'))) word = word.mid(1);
            const bool absolute =
                word.startsWith(QLatin1Char('/')) ||
                (word.startsWith(QLatin1String("$HOME")) &&
                 (word.size() == 5 || word[5] == QLatin1Char('/') || word[5] == QLatin1Char('"')));
            if (!absolute) return false;
            atWord = false;
        }
        bool ends = false;
        i += reader.take(i, ends);
    }
    return true;
}

// "chmod -R MODE PATHS…" written as a find that stays on the file system of each
// path, as the removal after it does: it changes the folders there only (what a
// removal needs), never a folder mounted below nor what a link points at.
// Returns the rewritten command and where the original one ended, or nothing
// when `text` at `from` is no such command. A path word that find could read
// as part of its expression gives the empty text: the line is refused.
std::optional<std::pair<QString, qsizetype>> confinedModeChange(QStringView text, qsizetype from) {
    static const QLatin1String recursive("chmod -R ");
    if (!text.mid(from).startsWith(recursive)) return std::nullopt;
    QuoteReader reader{text};
    qsizetype end = from;
    for (bool ends = false; end < text.size();) {
        // The end of a subshell the command stands in ends it too.
        if (reader.quoting == Quoting::none && text[end] == QLatin1Char(')')) break;
        const qsizetype width = reader.take(end, ends);
        if (ends) break;
        end += width;
    }
    const qsizetype modeStart = from + recursive.size();
    const qsizetype modeEnd = text.indexOf(QLatin1Char(' '), modeStart);
    qsizetype pathsEnd = end;
    while (pathsEnd > modeEnd && isBlank(text[pathsEnd - 1]))
        --pathsEnd;
    if (modeEnd < 0 || modeEnd >= pathsEnd) return std::nullopt;
    if (!allAbsolute(text.mid(modeEnd + 1, pathsEnd - modeEnd - 1))) return std::pair{QString(), end};
    QString line = QStringLiteral("find ");
    line += text.mid(modeEnd + 1, pathsEnd - modeEnd - 1);
    line += QLatin1String(" -xdev -type d -exec chmod ");
    line += text.mid(modeStart, modeEnd - modeStart);
    line += QLatin1String(" {} +");
    line += text.mid(pathsEnd, end - pathsEnd);
    return std::pair{line, end};
}

} // namespace

QString Shell::confineRemovals(const QString& command) {
    const QString& options = confiningOptions();
    bool atCommand = true; // where a command word may begin
    QString out;
    out.reserve(command.size() + options.size());
    const QStringView text(command);
    QuoteReader reader{text};
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = text[i];
        if (reader.quoting == Quoting::none && atCommand) {
            if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('{') ||
                c == QLatin1Char('(') || c == QLatin1Char('!')) {
                out += c;
                ++i;
                continue;
            }
            atCommand = false;
            // A folder moved away takes a mount inside it along.
            if (text.mid(i).startsWith(QLatin1String("mv "))) out += MountTable::shellGuard();
            if (text.mid(i).startsWith(QLatin1String("rm "))) {
                qsizetype after = i + 3;
                if (text.mid(after).startsWith(QLatin1String("-rf "))) after += 4;
                out += MountTable::shellGuard();
                out += text.mid(i, after - i);
                if (!text.mid(after).startsWith(options)) out += options;
                i = after;
                continue;
            }
            if (const auto changed = confinedModeChange(text, i)) {
                if (changed->first.isEmpty())
                    return refusalLine(QStringLiteral("a path of chmod that is no absolute path: ") +
                                       command);
                out += MountTable::shellGuard();
                out += changed->first;
                i = changed->second;
                continue;
            }
        }
        bool ends = false;
        const qsizetype width = reader.take(i, ends);
        out += text.mid(i, width);
        i += width;
        if (ends) atCommand = true;
    }
    return out;
}

QString Shell::refusalLine(const QString& reason) {
    return QStringLiteral("print -r -- 'Skipped:' ") + quote(reason) + QStringLiteral(" >&2; false");
}

Shell::RunResult Shell::runProcess(const QString& executable, const QStringList& arguments, double timeout,
                                   const QStringList& environment) {
    ProcessRunner::Options options;
    options.endsWithProgram = true;
    options.environment = environment;
    const ProcessRunner::Outcome outcome = ProcessRunner::run(executable, arguments, timeout, options);
    if (!outcome.started) return {false, outcome.launchError};
    return {outcome.exitedWithZero, QString::fromUtf8(outcome.output)};
}

Shell::RunResult Shell::run(const QString& executable, const QStringList& arguments, double timeout,
                            const QStringList& environment) {
    Runner runner;
    {
        QMutexLocker lock(&seamsLock);
        runner = replacementRunner;
    }
    if (runner) return runner(executable, arguments, timeout, environment);
    return runProcess(executable, arguments, timeout, environment);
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
