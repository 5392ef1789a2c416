/*
 * Carries file names between the system's bytes and QString without losing any byte, and does path
 * arithmetic on the resulting text. HOME, the argument list and realpath results enter through
 * decodeName, and encodeName turns text back into bytes for realpath. Most of the path functions
 * work on text alone; plainForm goes to the disk only when a ".." is present, and reveal when it
 * looks for something that exists.
 */
#include "model/PathUtil.h"

#include "platform/FileManagerReveal.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace {

QString homeFromEnvironment() {
    QString home = PathUtil::decodeName(qgetenv("HOME"));
    if (home.isEmpty()) {
        // Reached when HOME is unset as well as when it is empty, since both decode to an empty
        // text.
        if (const passwd* entry = ::getpwuid(::getuid())) home = PathUtil::decodeName(entry->pw_dir);
    }
    return PathUtil::plainForm(home);
}

QStringList components(const QString& path) {
    return path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

constexpr char16_t rawFirst = 0xDC80;
constexpr char16_t rawLast = 0xDCFF;

bool isRawByteAt(const QString& text, qsizetype i) {
    const char16_t c = text[i].unicode();
    // The low half of a real pair can fall in the same range: U+1F480 is D83D DC80. Without the
    // look at the unit before it, that character would be taken for the raw byte 0x80.
    return c >= rawFirst && c <= rawLast && (i == 0 || !text[i - 1].isHighSurrogate());
}

// Length of the valid UTF-8 sequence starting at `i`, 0 when there is none
// (overlong forms, surrogates and code points past U+10FFFF are not valid).
qsizetype validSequence(QByteArrayView bytes, qsizetype i) {
    const auto at = [&](qsizetype k) { return uchar(bytes[k]); };
    const uchar b = at(i);
    qsizetype length = 0;
    // These bounds apply to the second byte only and are narrowed by the first: E0 80 80 is
    // refused because 80 is below A0, and F4 90 because it would pass U+10FFFF.
    uchar low = 0x80, high = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
        length = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
        length = 3;
        if (b == 0xE0) low = 0xA0;
        if (b == 0xED) high = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        length = 4;
        if (b == 0xF0) low = 0x90;
        if (b == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the input is refused here, before the checks below could
    // read past it.
    if (i + length > bytes.size()) return 0;
    if (at(i + 1) < low || at(i + 1) > high) return 0;
    for (qsizetype k = 2; k < length; ++k)
        if (at(i + k) < 0x80 || at(i + k) > 0xBF) return 0;
    return length;
}

bool existsAt(const QString& path) {
    // A dangling link still exists as a name that the file manager can select.
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

} // namespace

QString PathUtil::decodeName(QByteArrayView bytes) {
    // Valid runs are converted whole; each byte outside them is kept on its own.
    QString text;
    // Start of the valid bytes not yet converted. For 'a' FF 'b', the FF flushes "a", adds U+DCFF
    // and moves this to 2, leaving "b" for the append after the loop.
    qsizetype run = 0;
    qsizetype i = 0;
    while (i < bytes.size()) {
        if (uchar(bytes[i]) < 0x80) {
            ++i;
        } else if (const qsizetype length = validSequence(bytes, i)) {
            i += length;
        } else {
            text.append(QString::fromUtf8(bytes.data() + run, i - run));
            text.append(QChar(char16_t(rawFirst + (uchar(bytes[i]) - 0x80))));
            run = ++i;
        }
    }
    if (run == 0) return QString::fromUtf8(bytes.data(), bytes.size());
    text.append(QString::fromUtf8(bytes.data() + run, bytes.size() - run));
    return text;
}

QByteArray PathUtil::encodeName(const QString& path) {
    if (!hasRawBytes(path)) return path.toUtf8();
    QByteArray bytes;
    // Three bytes per UTF-16 unit is the most UTF-8 needs, as a surrogate pair takes four for its
    // two units.
    bytes.reserve(path.size() * 3);
    qsizetype start = 0;
    for (qsizetype i = 0; i < path.size(); ++i) {
        if (!isRawByteAt(path, i)) continue;
        bytes.append(QStringView(path).mid(start, i - start).toUtf8());
        bytes.append(char(rawByteAt(path, i)));
        start = i + 1;
    }
    bytes.append(QStringView(path).mid(start).toUtf8());
    return bytes;
}

int PathUtil::rawByteAt(const QString& path, qsizetype i) {
    // U+DCFF gives 0x80 + 0x7F = 255; results start at 128, so -1 cannot be mistaken for a byte.
    return isRawByteAt(path, i) ? 0x80 + (path[i].unicode() - rawFirst) : -1;
}

QStringList PathUtil::commandLine() {
    QFile file(QStringLiteral("/proc/self/cmdline"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    QByteArray raw = file.readAll();
    // Just one NUL goes, the last argument's terminator, so an empty last argument survives the
    // split.
    if (raw.endsWith('\0')) raw.chop(1);
    QStringList out;
    for (const QByteArray& argument : raw.split('\0'))
        out.append(decodeName(argument));
    return out;
}

bool PathUtil::hasRawBytes(const QString& path) {
    for (qsizetype i = 0; i < path.size(); ++i)
        if (isRawByteAt(path, i)) return true;
    return false;
}

QString PathUtil::home() {
    static const QString value = homeFromEnvironment();
    return value;
}

QString PathUtil::plainForm(const QString& path) {
    if (!path.startsWith(QLatin1Char('/'))) {
        QString out = path;
        while (out.size() > 1 && out.endsWith(QLatin1Char('/')))
            out.chop(1);
        return out;
    }
    QStringList kept;
    qsizetype lastUp = -1;
    for (const QString& piece : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (piece == QLatin1String(".")) continue;
        // Taken before the append, so it is the index this ".." will have in `kept`. In
        // /a/link/../b it is 2: /a/link/.. is resolved and b is added afterwards. With link
        // leading to /x/y, the result is /x/b.
        if (piece == QLatin1String("..")) lastUp = kept.size();
        kept.append(piece);
    }
    QString out = QLatin1Char('/') + kept.join(QLatin1Char('/'));
    if (lastUp < 0) return out;
    // ".." is the parent of what the folder before it is on disk, which a link
    // makes another place than the text says: that part is resolved.
    const QString upTo = QLatin1Char('/') + kept.mid(0, lastUp + 1).join(QLatin1Char('/'));
    const std::optional<QString> real = realPath(upTo);
    // When the folder cannot be resolved, the ".." stays in the text, and isRemovableTarget
    // refuses such a path.
    if (!real) return out;
    out = *real;
    // The resolved part may be "/" itself, which already ends in the separator; adding another
    // would give "//b".
    for (const QString& piece : kept.mid(lastUp + 1))
        out += (out.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/")) + piece;
    return out;
}

std::optional<QString> PathUtil::realPath(const QString& path) {
    // Given a null buffer, realpath allocates the result, so it has to be decoded before it is
    // freed.
    char* real = ::realpath(encodeName(path).constData(), nullptr);
    if (!real) return std::nullopt;
    const QString out = decodeName(QByteArrayView(real));
    std::free(real);
    return out;
}

QString PathUtil::abbreviate(const QString& path) {
    const QString h = home();
    if (path == h) return QStringLiteral("~");
    // The added slash keeps /home/u2 from being shortened when home is /home/u.
    if (path.startsWith(h + QLatin1Char('/'))) return QLatin1Char('~') + path.mid(h.size());
    return path;
}

QString PathUtil::commonAncestor(const QStringList& paths) {
    if (paths.isEmpty()) return QStringLiteral("/");
    QStringList kept = components(paths.first());
    for (qsizetype i = 1; i < paths.size(); ++i) {
        const QStringList other = components(paths[i]);
        qsizetype shared = 0;
        // Whole components are compared, so /a/bc and /a/bd share /a, not /a/b.
        while (shared < kept.size() && shared < other.size() && kept[shared] == other[shared])
            ++shared;
        kept.resize(shared);
    }
    return QLatin1Char('/') + kept.join(QLatin1Char('/'));
}

bool PathUtil::isRemovableTarget(const QString& path, const QString& home) {
    if (!path.startsWith(QLatin1Char('/')) || path == QLatin1String("/") || path.contains(QChar(0)))
        return false;
    // Empty parts are kept in this split, which is how a doubled or trailing slash gets refused.
    for (const QString& piece : path.mid(1).split(QLatin1Char('/')))
        if (piece.isEmpty() || piece == QLatin1String(".") || piece == QLatin1String("..")) return false;
    // With home /home/u, /home is refused because home starts with "/home/", while /home/u/x
    // passes.
    return path != home && !home.startsWith(path + QLatin1Char('/'));
}

QString PathUtil::parentPath(const QString& path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0) return QString();
    if (slash == 0) return QStringLiteral("/");
    return path.left(slash);
}

QString PathUtil::nearestExisting(const QString& path, const std::function<bool(const QString&)>& exists) {
    QString current = path;
    // Stops at "/" and at the empty text that a relative path ends in.
    while (!current.isEmpty() && !exists(current) && current != QLatin1String("/"))
        current = parentPath(current);
    return current;
}

void PathUtil::reveal(const QString& path) {
    const QString target = nearestExisting(path, existsAt);
    if (target.isEmpty()) return;
    FileManagerReveal::show(target);
}
