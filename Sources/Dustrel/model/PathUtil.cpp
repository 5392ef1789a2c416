#include "model/PathUtil.h"

#include "platform/FileManagerReveal.h"

#include <QByteArray>
#include <QFileInfo>
#include <pwd.h>
#include <unistd.h>

namespace {

QString homeFromEnvironment() {
    QString home = qEnvironmentVariable("HOME");
    if (home.isEmpty()) {
        if (const passwd* entry = ::getpwuid(::getuid())) home = QString::fromLocal8Bit(entry->pw_dir);
    }
    while (home.size() > 1 && home.endsWith(QLatin1Char('/')))
        home.chop(1);
    return home;
}

QStringList components(const QString& path) {
    return path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

bool existsAt(const QString& path) {
    // A dangling link still exists as a name that the file manager can select.
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

} // namespace

QString PathUtil::home() {
    static const QString value = homeFromEnvironment();
    return value;
}

QString PathUtil::abbreviate(const QString& path) {
    const QString h = home();
    if (path == h) return QStringLiteral("~");
    if (path.startsWith(h + QLatin1Char('/'))) return QLatin1Char('~') + path.mid(h.size());
    return path;
}

QString PathUtil::commonAncestor(const QStringList& paths) {
    if (paths.isEmpty()) return QStringLiteral("/");
    QStringList kept = components(paths.first());
    for (qsizetype i = 1; i < paths.size(); ++i) {
        const QStringList other = components(paths[i]);
        qsizetype shared = 0;
        while (shared < kept.size() && shared < other.size() && kept[shared] == other[shared])
            ++shared;
        kept.resize(shared);
    }
    return QLatin1Char('/') + kept.join(QLatin1Char('/'));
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

namespace {

// The length of the well-formed UTF-8 sequence at `i`, or 0 when the byte there
// starts none (overlong forms, encoded surrogates and values above U+10FFFF are
// not well formed).
int sequenceLength(const QByteArray& bytes, qsizetype i) {
    const auto at = [&](qsizetype k) { return k < bytes.size() ? uchar(bytes.at(k)) : 0u; };
    const uint b0 = at(i);
    const auto cont = [&](qsizetype k, uint low = 0x80, uint high = 0xBF) {
        const uint b = at(k);
        return b >= low && b <= high;
    };
    if (b0 < 0x80) return 1;
    if (b0 >= 0xC2 && b0 <= 0xDF) return cont(i + 1) ? 2 : 0;
    if (b0 == 0xE0) return cont(i + 1, 0xA0) && cont(i + 2) ? 3 : 0;
    if (b0 == 0xED) return cont(i + 1, 0x80, 0x9F) && cont(i + 2) ? 3 : 0;
    if (b0 >= 0xE1 && b0 <= 0xEF) return cont(i + 1) && cont(i + 2) ? 3 : 0;
    if (b0 == 0xF0) return cont(i + 1, 0x90) && cont(i + 2) && cont(i + 3) ? 4 : 0;
    if (b0 >= 0xF1 && b0 <= 0xF3) return cont(i + 1) && cont(i + 2) && cont(i + 3) ? 4 : 0;
    if (b0 == 0xF4) return cont(i + 1, 0x80, 0x8F) && cont(i + 2) && cont(i + 3) ? 4 : 0;
    return 0;
}

} // namespace

QString PathUtil::fromBytes(const QByteArray& bytes) {
    QString out;
    out.reserve(bytes.size());
    qsizetype i = 0;
    while (i < bytes.size()) {
        const int length = sequenceLength(bytes, i);
        if (length == 0) {
            out.append(QChar(char16_t(0xDC00 + uchar(bytes.at(i)))));
            ++i;
            continue;
        }
        out.append(QString::fromUtf8(bytes.constData() + i, length));
        i += length;
    }
    return out;
}

QByteArray PathUtil::toBytes(const QString& path) {
    QByteArray out;
    out.reserve(path.size());
    qsizetype run = 0; // start of the current stretch of ordinary text
    const auto flush = [&](qsizetype end) {
        if (end > run) out.append(QStringView(path).mid(run, end - run).toUtf8());
    };
    for (qsizetype i = 0; i < path.size(); ++i) {
        const char16_t c = path.at(i).unicode();
        if (c >= 0xDC80 && c <= 0xDCFF && (i == 0 || !QChar::isHighSurrogate(path.at(i - 1).unicode()))) {
            flush(i);
            out.append(char(c - 0xDC00));
            run = i + 1;
        }
    }
    flush(path.size());
    return out;
}
