/*
 * Turns what the Android emulator leaves under the home folder and the SDK's system images into
 * judged entries. The device pass comes first because it records, under each image key, the labels
 * of the devices that boot from it; the image pass then reads that map to tell used images from
 * unused ones. Entries are built with dates and verdicts but no sizes. The Inspector entry point
 * has them measured last, which drops those without a positive size and sorts the rest by size.
 */
#include "inspectors/InspectorAndroidEmulators.h"

#include "inspectors/FolderListing.h"
#include "inspectors/IdleLabelText.h"
#include "inspectors/Inspector.h"
#include "inspectors/InspectorAndroidSDK.h"
#include "inspectors/ProjectNeeds.h"
#include "inspectors/Version.h"
#include "model/Localization.h"
#include "model/PathUtil.h"
#include "model/Shell.h"
#include "scanner/DiskScanner.h"

#include <algorithm>

namespace {

// The whole rest of the name must be a number: "android-34" gives 34, while "android-34-ext8"
// leaves "34-ext8" and gives nothing. Callers then show the folder name or leave the release out.
std::optional<int> levelOf(const QString& folderName) {
    bool ok = false;
    const int n = QString(folderName).remove(QStringLiteral("android-")).toInt(&ok, 10);
    return ok ? std::optional<int>(n) : std::nullopt;
}

QString spaced(QString text) {
    return text.replace(QLatin1Char('_'), QLatin1Char(' '));
}

void dated(CleanupEntry& e, int budget) {
    const auto dates = DiskScanner::activityDates(e.path, budget);
    e.created = dates.created;
    e.lastUsed = dates.touched;
}

// Fills `imageUsers` as a side result for images(). A device without an "image.sysdir.1" is
// recorded under the empty key, which no image matches because image keys begin with
// "system-images/".
QList<CleanupEntry> devices(const QString& home, const QString& root, int idleDays,
                            QHash<QString, QStringList>& imageUsers) {
    const QString avd = home + QStringLiteral("/.android/avd");
    QStringList names = FolderListing::names(avd);
    names.removeIf([](const QString& name) { return !name.endsWith(QLatin1String(".avd")); });
    std::sort(names.begin(), names.end());
    QList<CleanupEntry> out;
    for (const QString& folderName : names) {
        const QString folder = avd + QLatin1Char('/') + folderName;
        // With no usable config the map is empty and the name comes from the folder: "Pixel_7.avd"
        // loses its last four characters and reads "Pixel 7".
        const auto config = Inspector::parseIniFile(folder + QStringLiteral("/config.ini"));
        const QString name = config.value(QStringLiteral("avd.ini.displayname"), folderName.chopped(4));
        const QString label = spaced(name);
        const QString key = AndroidEmulators::imageKey(config.value(QStringLiteral("image.sysdir.1")));
        imageUsers[key] << label;
        const auto hardware = config.constFind(QStringLiteral("hw.device.name"));

        CleanupEntry e;
        e.path = folder;
        e.label = label;
        e.detail = AndroidEmulators::deviceDetail(
            key, hardware == config.constEnd() ? std::nullopt : std::optional<QString>(*hardware));
        // A device is a folder plus an .ini file of the same base name beside it, so "Pixel_7.avd"
        // goes together with "Pixel_7.ini". Both paths are quoted because either may hold spaces.
        const QString companion = avd + QLatin1Char('/') + folderName.chopped(4) + QStringLiteral(".ini");
        e.command =
            QStringLiteral("rm -rf ") + Shell::quote(folder) + QLatin1Char(' ') + Shell::quote(companion);
        dated(e, 400);
        if (AndroidSDK::exists(folder + QStringLiteral("/snapshots/default_boot")))
            e.tags << QStringLiteral("Quick-boot snapshot");
        // Tested before idleness, so a device whose image is missing gets the safe verdict even
        // when it was used recently. An empty key names no image and must skip this test, since
        // the path would then be the SDK root itself.
        if (!key.isEmpty() && !AndroidSDK::exists(root + QLatin1Char('/') + key)) {
            e.verdict = Verdict::safe;
            e.reason = translated("Its system image is gone: this emulator can't start anymore.");
        } else if (e.idle(idleDays)) {
            e.verdict = Verdict::safe;
            // Falls back to the creation date when no use is known; with neither date the text
            // reads "in a long time".
            e.reason = translatedFormat("Not started %@. Recreating one takes a minute in Device Manager; "
                                        "apps installed in it are lost.",
                                        {IdleLabelText::since(e.lastUsed ? e.lastUsed : e.created)});
        } else {
            e.verdict = Verdict::review;
            e.reason = translated("Used recently. Deleting it loses the apps and data installed in it.");
        }
        out << e;
    }
    return out;
}

// Walks three folder levels, API level, tag and ABI, and makes one entry of each ABI folder.
QList<CleanupEntry> images(const QString& root, const QHash<QString, QStringList>& imageUsers) {
    QList<CleanupEntry> out;
    const QString base = root + QStringLiteral("/system-images");
    for (const QString& levelFolder : AndroidSDK::visibleNames(base)) {
        for (const QString& tag : AndroidSDK::visibleNames(base + QLatin1Char('/') + levelFolder)) {
            for (const QString& abi :
                 AndroidSDK::visibleNames(base + QLatin1Char('/') + levelFolder + QLatin1Char('/') + tag)) {
                // Has to be spelled exactly as imageKey() leaves a device's setting, for example
                // "system-images/android-34/google_apis/arm64-v8a", or the lookup below would miss
                // the devices using it.
                const QString key =
                    QStringList{QStringLiteral("system-images"), levelFolder, tag, abi}.join('/');
                const auto level = levelOf(levelFolder);
                CleanupEntry e;
                e.path = root + QLatin1Char('/') + key;
                e.label =
                    translatedFormat("System image · %@", {level ? Version::android(*level) : levelFolder});
                e.detail = Inspector::flavorName(tag) + QStringLiteral(" · ") + abi;
                dated(e, 200);
                // Every device found counts as a user, even one just judged safe to delete. Its
                // image therefore stays on keep until an inspection no longer finds the device.
                if (const auto users = imageUsers.constFind(key); users != imageUsers.constEnd()) {
                    e.verdict = Verdict::keep;
                    e.reason = translatedFormat("Boots %@.", {ProjectNeeds::list(*users)});
                } else {
                    e.verdict = Verdict::safe;
                    e.reason = translated("No virtual device uses this image. Downloaded again when you "
                                          "create an emulator with it.");
                }
                out << e;
            }
        }
    }
    return out;
}

} // namespace

// Exact tags are tested first, then parts of the name, so "android-wear" gives "Wear OS". An
// unknown tag only has its underscores replaced: "google_apis_ps16k" reads "google apis ps16k".
QString Inspector::flavorName(const QString& tag) {
    if (tag == QLatin1String("google_apis_playstore")) return QStringLiteral("Google Play");
    if (tag == QLatin1String("google_apis")) return QStringLiteral("Google APIs");
    if (tag == QLatin1String("default")) return QStringLiteral("AOSP");
    if (tag.contains(QLatin1String("wear"))) return QStringLiteral("Wear OS");
    if (tag.contains(QLatin1String("tv"))) return QStringLiteral("Android TV");
    if (tag.contains(QLatin1String("automotive"))) return QStringLiteral("Automotive");
    return spaced(tag);
}

// Only the ends are trimmed, so "/a/b/" gives "a/b". Text made of slashes alone gives an empty
// key, because the second loop stops at `start`.
QString AndroidEmulators::imageKey(const QString& sysdir) {
    qsizetype start = 0, end = sysdir.size();
    while (start < end && sysdir[start] == QLatin1Char('/'))
        ++start;
    while (end > start && sysdir[end - 1] == QLatin1Char('/'))
        --end;
    return sysdir.mid(start, end - start);
}

// Reads the key by position: part 1 is the level folder, part 2 the tag. A short key or a level
// that is no number leaves its text out instead of failing, so an empty key with hardware
// "pixel_7" gives just "pixel 7".
QString AndroidEmulators::deviceDetail(const QString& imageKey, const std::optional<QString>& hardware) {
    const QStringList parts = imageKey.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QStringList texts;
    if (parts.size() >= 2)
        if (const auto level = levelOf(parts[1])) texts << Version::android(*level);
    if (parts.size() >= 3) texts << Inspector::flavorName(parts[2]);
    if (hardware) texts << spaced(*hardware);
    return texts.join(QStringLiteral(" · "));
}

QList<CleanupEntry> AndroidEmulators::entries(const QString& home, const QString& root, int idleDays) {
    QHash<QString, QStringList> imageUsers;
    QList<CleanupEntry> out = devices(home, root, idleDays, imageUsers);
    // Must follow devices(): with an empty map every image would be judged unused.
    out << images(root, imageUsers);
    const QString cache = home + QStringLiteral("/.android/cache");
    if (AndroidSDK::exists(cache)) {
        CleanupEntry e;
        e.path = cache;
        e.label = translated("SDK Manager download cache");
        e.detail = translated("~/.android/cache");
        e.verdict = Verdict::safe;
        e.reason = translated("Temporary downloads of the SDK Manager.");
        out << e;
    }
    return out;
}

// The item is not consulted; the home folder and the SDK root alone decide what is listed.
QList<CleanupEntry> Inspector::androidEmulators(const CleanupItem&, int idleDays) {
    return AndroidSDK::measured(AndroidEmulators::entries(PathUtil::home(), androidSDKRoot(), idleDays));
}
