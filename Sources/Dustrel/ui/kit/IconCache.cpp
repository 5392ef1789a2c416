/*
 * Turns paths into freedesktop icon names and those names into icons. File icons try a list of
 * names from specific to generic, while special folders have one name from a fixed table. Both
 * keep their results by path in `folders`, so the icon theme is asked once per path unless a
 * lookup found nothing special and a file icon is then wanted. The tables have no lock, so calls
 * must not overlap across threads.
 */
#include "ui/kit/IconCache.h"

#include "model/PathUtil.h"
#include "ui/kit/ViewResources.h"

#include <QMimeDatabase>

namespace {
const QString genericData = QStringLiteral("application-x-generic");

// The desktop's icon theme first, the icon shipped with the program second.
std::optional<QIcon> themedIcon(const QString& name) {
    const QString shipped = ViewResources::shippedIconPath(name);
    // The shipped icon is only a fallback. With neither, the result is a null icon, which is
    // reported as nothing so that callers can try another name.
    const QIcon icon = QIcon::fromTheme(name, shipped.isEmpty() ? QIcon() : QIcon(shipped));
    if (icon.isNull()) return std::nullopt;
    return icon;
}

QString extensionOf(const QString& path) {
    const QString name = PathUtil::lastComponent(path);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // "a.tar.gz" gives "gz". No dot gives -1 and a leading dot gives 0, so both end up empty, as
    // does a name ending in a dot.
    return dot <= 0 ? QString() : name.mid(dot + 1); // ".profile" has none
}

// Names directly under the home folder, matched whole and with case.
const QHash<QString, QString>& homeFolders() {
    static const QHash<QString, QString> names = {
        {QStringLiteral("Desktop"), QStringLiteral("user-desktop")},
        {QStringLiteral("Documents"), QStringLiteral("folder-documents")},
        {QStringLiteral("Downloads"), QStringLiteral("folder-download")},
        {QStringLiteral("Pictures"), QStringLiteral("folder-pictures")},
        {QStringLiteral("Movies"), QStringLiteral("folder-videos")},
        {QStringLiteral("Music"), QStringLiteral("folder-music")},
        {QStringLiteral("Library"), QStringLiteral("folder")},
        {QStringLiteral("Applications"), QStringLiteral("folder")},
        {QStringLiteral("Public"), QStringLiteral("folder-publicshare")},
    };
    return names;
}

// Keyed by extension, so these match in any folder.
const QHash<QString, QString>& bundles() {
    static const QHash<QString, QString> names = {
        {QStringLiteral("photoslibrary"), QStringLiteral("folder-pictures")},
        {QStringLiteral("musiclibrary"), QStringLiteral("folder-music")},
        {QStringLiteral("app"), QStringLiteral("application-x-executable")},
        {QStringLiteral("fcpbundle"), QStringLiteral("folder-videos")},
    };
    return names;
}
} // namespace

IconCache& IconCache::shared() {
    static IconCache cache;
    return cache;
}

std::optional<QIcon> IconCache::appIcon(const Brand& brand) {
    if (brand.bundleIDs.isEmpty()) return std::nullopt;
    const QString key = brand.bundleIDs.join(QLatin1Char(','));
    const auto it = apps.constFind(key);
    // Tests for the entry, not its value: a stored "nothing" is an answer too.
    if (it != apps.cend()) return it.value();
    // Bundle identifiers name applications of another system; none resolves
    // here, so the brand's badge is drawn. The answer is kept like any other.
    const std::optional<QIcon> icon;
    apps.insert(key, icon);
    return icon;
}

QStringList IconCache::typeIconNames(const QString& path) {
    const QString extension = extensionOf(path);
    if (extension.isEmpty()) return {genericData};
    static const QMimeDatabase database;
    // Only the extension is looked up, on a made-up name, so the file itself need not exist and is
    // not read.
    const QMimeType type =
        database.mimeTypeForFile(QStringLiteral("file.") + extension, QMimeDatabase::MatchExtension);
    QStringList names;
    // The default type means the extension is unknown, and its icon would say no more than the
    // generic one added below.
    if (type.isValid() && !type.isDefault()) {
        names << type.iconName() << type.genericIconName();
        // Ancestors let a type without its own icon borrow a broader one, as a source file can
        // from plain text.
        for (const QString& ancestor : type.allAncestors()) {
            const QMimeType parent = database.mimeTypeForName(ancestor);
            if (parent.isValid() && !parent.isDefault()) names << parent.iconName();
        }
    }
    names << genericData;
    // Keeps the first of equal names, so the order of preference holds.
    names.removeDuplicates();
    return names;
}

QIcon IconCache::fileIcon(const QString& path) {
    const auto it = folders.constFind(path);
    // An entry holding nothing comes from specialFolderIcon() and says only that the path is not
    // special, so the search goes on and replaces it.
    if (it != folders.cend() && it.value()) return *it.value();
    QIcon icon;
    for (const QString& name : typeIconNames(path)) {
        if (const auto found = themedIcon(name)) {
            icon = *found;
            break;
        }
    }
    // Stored even when null, so a path without any icon is not searched again.
    folders.insert(path, icon);
    return icon;
}

std::optional<QString> IconCache::specialFolderIconName(const QString& path) {
    // The slash keeps out a sibling folder whose name merely begins like the home folder's.
    const QString homePrefix = PathUtil::home() + QLatin1Char('/');
    if (path.startsWith(homePrefix)) {
        const auto it = homeFolders().constFind(path.mid(homePrefix.size()));
        if (it != homeFolders().cend()) return it.value();
    }
    // "Trip.photoslibrary" gives "folder-pictures".
    const auto it = bundles().constFind(extensionOf(path));
    if (it != bundles().cend()) return it.value();
    return std::nullopt;
}

std::optional<QIcon> IconCache::specialFolderIcon(const QString& path) {
    const auto it = folders.constFind(path);
    if (it != folders.cend()) return it.value();
    std::optional<QIcon> icon;
    if (const auto name = specialFolderIconName(path)) icon = themedIcon(*name);
    // Nothing is stored as well, which spares ordinary folders a second lookup.
    folders.insert(path, icon);
    return icon;
}

void IconCache::loadHomeFolderIcons() {
    const QString homePrefix = PathUtil::home() + QLatin1Char('/');
    // The returned icons are dropped; the call is made to fill `folders`.
    for (auto it = homeFolders().cbegin(); it != homeFolders().cend(); ++it)
        specialFolderIcon(homePrefix + it.key());
}
