#include "model/RulesPolicyOnDisk.h"

#include "model/PathUtil.h"
#include "model/RulesPolicy.h"

#include <cerrno>
#include <sys/stat.h>

namespace {

bool isGone(int error) {
    return error == ENOENT || error == ENOTDIR;
}

QString cantLook(int error) {
    return QStringLiteral("can't be looked at: ") + qt_error_string(error);
}

// The path with every link resolved, the path itself when it does not exist,
// or nothing (and `error`) when it can't be resolved.
std::optional<QString> realPath(const QString& path, int& error) {
    if (const std::optional<QString> real = PathUtil::realPath(path)) return real;
    error = errno;
    if (isGone(error)) return path;
    return std::nullopt;
}

// The path with `home` written "~".
QString shownBelow(const QString& path, const QString& home) {
    if (path == home) return QStringLiteral("~");
    if (path.startsWith(home + QLatin1Char('/'))) return QLatin1Char('~') + path.mid(home.size());
    return path;
}

// The words between double quotes, unescaped, in order. A backslash outside
// quotes and the text between single quotes ($'…' included) are passed over,
// so an escaped quote never shifts which text counts as quoted.
QStringList doubleQuotedWords(const QString& line) {
    QStringList words;
    QChar quote;
    QString word;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (quote == QLatin1Char('"')) {
            if (c == QLatin1Char('\\') && i + 1 < line.size()) {
                word += line.at(++i);
            } else if (c == QLatin1Char('"')) {
                words.append(word);
                word.clear();
                quote = QChar();
            } else {
                word += c;
            }
        } else if (quote == QLatin1Char('\'')) {
            if (c == QLatin1Char('\\') && i + 1 < line.size())
                ++i;
            else if (c == QLatin1Char('\''))
                quote = QChar();
        } else if (c == QLatin1Char('\\')) {
            ++i;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        }
    }
    return words;
}

// The path a quoted word names, or nothing when it names none.
std::optional<QString> pathOfWord(const QString& word, const QString& home) {
    static const QString homeWord = QStringLiteral("$HOME");
    if (word == homeWord) return home;
    if (word.startsWith(homeWord + QLatin1Char('/'))) return home + word.mid(homeWord.size());
    if (word.startsWith(QLatin1Char('/'))) return word;
    return std::nullopt;
}

} // namespace

std::optional<QString> RulesPolicy::checkOnDisk(const QString& path, const QString& home) {
    if (!path.startsWith(QLatin1Char('/'))) return std::nullopt;
    if (path.contains(QChar(0))) return QStringLiteral("holds a NUL character");

    // Each folder on the way below home, from the top: a link there makes the
    // rest of the path name what the link leads to.
    const QString below = home + QLatin1Char('/');
    if (path.startsWith(below)) {
        for (qsizetype at = path.indexOf(QLatin1Char('/'), below.size()); at > 0;
             at = path.indexOf(QLatin1Char('/'), at + 1)) {
            const QString folder = path.left(at);
            struct stat st {};
            if (::lstat(PathUtil::encodeName(folder).constData(), &st) != 0) {
                if (isGone(errno)) return std::nullopt;
                return cantLook(errno);
            }
            if (S_ISLNK(st.st_mode))
                return QStringLiteral("goes through the link ") + shownBelow(folder, home);
        }
    }

    // What it is once every link, its own included, is resolved.
    int error = 0;
    const auto real = realPath(path, error);
    if (!real) return cantLook(error);
    const QString realHome = realPath(home, error).value_or(home);
    std::optional<QString> reason;
    if (*real == realHome || *real == QLatin1String("/") || realHome.startsWith(*real + QLatin1Char('/')))
        reason = QStringLiteral("protected folder");
    else
        reason = checkExpandedPath(*real, realHome);
    if (!reason || *real == path) return reason;
    return QStringLiteral("leads to ") + shownBelow(*real, realHome) + QStringLiteral(": ") + *reason;
}

std::optional<QString> RulesPolicy::checkLineOnDisk(const QString& line, const QString& home) {
    for (const QString& word : doubleQuotedWords(line))
        if (const auto path = pathOfWord(word, home))
            if (const auto reason = checkOnDisk(*path, home)) return word + QStringLiteral(": ") + *reason;
    return std::nullopt;
}

std::optional<QString> RulesPolicy::checkCommandOnDisk(const ToolCommand& command, const QString& home) {
    for (const QString& text :
         {command.tool.value_or(QString()), command.run, command.fallback.value_or(QString())}) {
        if (hasControlCharacter(text)) return QStringLiteral("control character in the command");
        if (const auto reason = checkLineOnDisk(text, home)) return reason;
    }
    if (command.isManual() && !onlyTellsTheUser(command.run))
        return QStringLiteral("a manual step that runs more than messages");
    return std::nullopt;
}

std::optional<QString> RulesPolicy::checkEntryOnDisk(const CleanupEntry& entry, const QString& home) {
    if (const auto reason = checkOnDisk(entry.path, home))
        return shownBelow(entry.path, home) + QStringLiteral(": ") + *reason;
    if (entry.command) return checkLineOnDisk(*entry.command, home);
    return std::nullopt;
}

std::optional<QString> RulesPolicy::checkItemOnDisk(const CleanupItem& item, const QString& home) {
    for (const CleanupEntry& entry : item.entries)
        if (!entry.blocked)
            if (const auto reason = checkEntryOnDisk(entry, home)) return reason;
    if (item.command) return checkCommandOnDisk(*item.command, home);
    return std::nullopt;
}
