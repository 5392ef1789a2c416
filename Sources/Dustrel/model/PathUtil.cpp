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
