/*
 * Lists the packages installed in an Android SDK and judges each by what the projects on this
 * computer need, by whether it is the newest of its family and by what else is installed. One
 * helper per package family appends its entries to a shared list, dated but unsized. The list is
 * then measured in one batch, stripped of entries without a positive size and sorted. The path,
 * listing and .ini helpers here also serve the emulator inspection, so a change to them affects
 * both.
 */
#include "inspectors/InspectorAndroidSDK.h"

#include "inspectors/FolderListing.h"
#include "inspectors/Inspector.h"
#include "inspectors/Version.h"
#include "model/Localization.h"
#include "model/PathUtil.h"
#include "model/RegularFile.h"
#include "scanner/DiskScanner.h"

#include <QStringDecoder>
#include <algorithm>
#include <unistd.h>

namespace {

// Strips tabs and Unicode space separators such as the no-break space. Unlike QString::trimmed()
// it leaves line-break characters in place.
QString trimmedBlanks(const QString& text) {
    const auto blank = [](QChar c) {
        return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
    };
    qsizetype start = 0, end = text.size();
    while (start < end && blank(text[start]))
        ++start;
    while (end > start && blank(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

using PathUtil::lastComponent;

// Reads the number from the last path component: "platforms/android-34" gives 34. A name with
// anything more after the number, such as "android-34-ext8", gives nothing.
std::optional<int> level(const QString& path) {
    bool ok = false;
    const int n = lastComponent(path).remove(QStringLiteral("android-")).toInt(&ok, 10);
    return ok ? std::optional<int>(n) : std::nullopt;
}

// Sets no verdict and no size: judge() supplies the first and sized() the second.
CleanupEntry entry(const QString& path, const QString& label, const std::optional<QString>& detail) {
    CleanupEntry e;
    e.path = path;
    e.label = label;
    e.detail = detail;
    const auto dates = DiskScanner::activityDates(path, 400);
    e.created = dates.created;
    e.lastUsed = dates.touched;
    return e;
}

void judge(CleanupEntry& e, Verdict verdict, const QString& reason) {
    e.verdict = verdict;
    e.reason = reason;
}

// Bare folder names, in the form that the newest version and the projects' pinned versions are
// compared with.
QStringList versions(const QStringList& paths) {
    QStringList list;
    for (const QString& path : paths)
        list << lastComponent(path);
    return list;
}

// The newest NDK is only put up for review, since no project names it. Without any Android project
// that case does not apply, and an unpinned NDK gets the safe verdict.
void addNDKs(QList<CleanupEntry>& out, const QString& root, const ProjectNeeds& needs) {
    const QStringList paths = AndroidSDK::dirs(root, QStringLiteral("ndk"));
    const auto newest = Version::newest(versions(paths));
    for (const QString& path : paths) {
        const QString v = lastComponent(path);
        CleanupEntry e = entry(path, translatedFormat("NDK %@", {v}),
                               translatedFormat("Native toolchain (C/C++) · ndk/%@", {v}));
        // A pin outranks being newest. With 25.1.8937393 and 26.1.10909125 installed and one
        // Android project pinning the former, the first is kept and the second goes to review.
        if (needs.ndkVersions.contains(v))
            judge(e, Verdict::keep,
                  translatedFormat("Pinned by %@ (ndkVersion).", {ProjectNeeds::list(needs.ndkVersions[v])}));
        else if (v == newest && !needs.androidProjects.isEmpty())
            judge(e, Verdict::review,
                  translated(
                      "Newest NDK installed. Projects without an ndkVersion use the default of their Android "
                      "Gradle Plugin, which may be this one."));
        else
            judge(e, Verdict::safe,
                  translatedFormat("%@. Gradle or SDK Manager reinstalls it if a build ever needs it.",
                                   {needs.noAndroidText()}));
        out << e;
    }
}

void addBuildTools(QList<CleanupEntry>& out, const QString& root, const ProjectNeeds& needs) {
    const QStringList paths = AndroidSDK::dirs(root, QStringLiteral("build-tools"));
    // Release candidates are left out before the newest is chosen. With "34.0.0" and "35.0.0-rc3"
    // installed, 34.0.0 is therefore the one kept, and the candidate falls through to its own
    // case.
    QStringList stable;
    for (const QString& v : versions(paths))
        if (!v.contains(QLatin1String("rc"))) stable << v;
    const auto newest = Version::newest(stable);
    for (const QString& path : paths) {
        const QString v = lastComponent(path);
        CleanupEntry e = entry(path, translatedFormat("Build-tools %@", {v}),
                               translatedFormat("aapt, d8, apksigner… · build-tools/%@", {v}));
        // A pinned release candidate is kept, because the pin is tested before the "rc" case.
        // Unlike the NDKs, the newest stable version is kept even when there is no Android
        // project.
        if (needs.buildToolsVersions.contains(v))
            judge(e, Verdict::keep,
                  translatedFormat("Pinned by %@ (buildToolsVersion).",
                                   {ProjectNeeds::list(needs.buildToolsVersions[v])}));
        else if (v == newest)
            judge(e, Verdict::keep,
                  translated("Newest stable build-tools: what the Android Gradle Plugin uses by default."));
        else if (v.contains(QLatin1String("rc")))
            judge(e, Verdict::safe,
                  translatedFormat("Release candidate, superseded by the stable %@.",
                                   {newest.value_or(translated("release"))}));
        else
            judge(e, Verdict::safe,
                  translated("Older build-tools. The Android Gradle Plugin downloads the version it needs "
                             "automatically."));
        out << e;
    }
}

void addPlatforms(QList<CleanupEntry>& out, const QString& root, const ProjectNeeds& needs) {
    const QStringList paths = AndroidSDK::dirs(root, QStringLiteral("platforms"));
    // Compared as numbers: the paths are in text order, where "android-9" comes after
    // "android-34". Folders without a plain number take no part.
    std::optional<int> greatest;
    for (const QString& path : paths)
        if (const auto n = level(path); n && (!greatest || *n > *greatest)) greatest = n;
    for (const QString& path : paths) {
        const auto n = level(path);
        // A platform without a plain numeric level cannot be matched with a project's compileSdk.
        // It is listed under its folder name, and no verdict is set for it here.
        if (!n) {
            out << entry(path, lastComponent(path), std::nullopt);
            continue;
        }
        CleanupEntry e =
            entry(path, translatedFormat("SDK Platform · %@", {Version::android(*n)}),
                  translatedFormat("android.jar to compile against · platforms/android-%lld", {*n}));
        // Being compiled against comes before being newest, so the reason names the projects when
        // both hold.
        if (needs.compileSdks.contains(*n))
            judge(e, Verdict::keep,
                  translatedFormat("compileSdk of %@.", {ProjectNeeds::list(needs.compileSdks[*n])}));
        else if (n == greatest)
            judge(e, Verdict::keep, translated("Newest API level: what new projects compile against."));
        else
            judge(e, Verdict::safe,
                  translatedFormat(
                      "No project on this computer compiles against API %lld. Your apps still run on Android "
                      "%lld devices without it.",
                      {*n, *n}));
        out << e;
    }
}

// Takes no project needs because builds do not read these sources: each entry gets the same
// verdict, whatever the projects use.
void addSources(QList<CleanupEntry>& out, const QString& root) {
    for (const QString& path : AndroidSDK::dirs(root, QStringLiteral("sources"))) {
        const int n = level(path).value_or(0);
        CleanupEntry e = entry(path, translatedFormat("Sources · %@", {Version::android(n)}),
                               translatedFormat("Framework source code · sources/android-%lld", {n}));
        judge(
            e, Verdict::safe,
            translated("Only used to read Android's own code in the IDE (⌘-click). Never needed to build."));
        out << e;
    }
}

void addEmulator(QList<CleanupEntry>& out, const QString& root, int virtualDevices) {
    const QString path = root + QStringLiteral("/emulator");
    if (!AndroidSDK::exists(path)) return;
    const auto properties = Inspector::parseIniFile(path + QStringLiteral("/source.properties"));
    const auto revision = properties.constFind(QStringLiteral("Pkg.Revision"));
    // Carries its own leading space, so the label reads "Android Emulator 34.1.9" with a revision
    // and has no trailing blank when source.properties gives none.
    const QString suffix = revision == properties.constEnd() ? QString() : QLatin1Char(' ') + *revision;
    CleanupEntry e = entry(path, translatedFormat("Android Emulator%@", {suffix}),
                           translated("The emulator app itself · emulator/"));
    // The number of virtual devices alone decides. A single device keeps the emulator, however
    // long ago that device was started.
    if (virtualDevices > 0)
        judge(e, Verdict::keep,
              translatedFormat("Runs your %lld virtual device%@. Delete them first if you don't need any.",
                               {virtualDevices, virtualDevices == 1 ? QString() : QStringLiteral("s")}));
    else
        judge(e, Verdict::safe, translated("No virtual device (AVD) is configured, so nothing runs on it."));
    out << e;
}

// No project pin is looked up for CMake, so the strongest verdict here is review, for the newest
// version when there are Android projects.
void addCMakes(QList<CleanupEntry>& out, const QString& root, const ProjectNeeds& needs) {
    const QStringList paths = AndroidSDK::dirs(root, QStringLiteral("cmake"));
    const auto newest = Version::newest(versions(paths));
    for (const QString& path : paths) {
        const QString v = lastComponent(path);
        CleanupEntry e = entry(path, translatedFormat("CMake %@", {v}),
                               translatedFormat("Native build tool · cmake/%@", {v}));
        if (v == newest && !needs.androidProjects.isEmpty())
            judge(e, Verdict::review, translated("Newest CMake: used by projects with native C/C++ code."));
        else
            judge(e, Verdict::safe,
                  translated("Older CMake. Reinstalled from SDK Manager if a native build asks for it."));
        out << e;
    }
}

void addSDKTools(QList<CleanupEntry>& out, const QString& root) {
    const QString path = root + QStringLiteral("/tools");
    if (!AndroidSDK::exists(path)) return;
    CleanupEntry e = entry(path, translated("SDK Tools (obsolete)"),
                           translated("tools/ · replaced by cmdline-tools in 2020"));
    // Whether the replacement is installed decides: without cmdline-tools, removing this folder
    // could leave the SDK with no command-line package manager, hence review.
    if (AndroidSDK::exists(root + QStringLiteral("/cmdline-tools")))
        judge(e, Verdict::safe,
              translated("Deprecated package; cmdline-tools is installed and replaces it."));
    else
        judge(e, Verdict::review,
              translated("Deprecated package, replaced by cmdline-tools. Install cmdline-tools from SDK "
                         "Manager first."));
    out << e;
}

// Counts by the same ".avd" ending that the emulator inspection lists devices by, so both agree on
// how many there are. A device that can no longer start counts too.
int virtualDeviceCount() {
    const QStringList names = FolderListing::names(PathUtil::home() + QStringLiteral("/.android/avd"));
    return int(std::count_if(names.begin(), names.end(),
                             [](const QString& name) { return name.endsWith(QLatin1String(".avd")); }));
}

} // namespace

// F_OK asks only for presence, so a folder that may not be read still exists. A parent folder that
// may not be searched makes the answer false.
bool AndroidSDK::exists(const QString& path) {
    return !path.isEmpty() && ::access(PathUtil::encodeName(path).constData(), F_OK) == 0;
}

// Splits at the first "=", so "a=b=c" maps "a" to "b=c". Lines without "=" are dropped, and a
// repeated key keeps its last value. There is no comment syntax: "#x=1" is stored under "#x".
QHash<QString, QString> AndroidSDK::parseIni(const QString& text) {
    QHash<QString, QString> map;
    for (QString line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // Files written on Windows end their lines with CR LF; the CR is no part of the value.
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        // Leading "=" signs are skipped, so "==a=b" is read as "a=b".
        qsizetype start = 0;
        while (start < line.size() && line[start] == QLatin1Char('='))
            ++start;
        line = line.mid(start);
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // "key=" is left out, so callers see the key as absent and use their fallback instead of
        // an empty value. This relies on the CR being gone already, or "key=" from a Windows file
        // would pass as a value.
        if (eq <= 0 || eq == line.size() - 1) continue;
        map.insert(trimmedBlanks(line.left(eq)), trimmedBlanks(line.mid(eq + 1)));
    }
    return map;
}

// Keeps files such as .DS_Store from being taken for packages or system-image levels.
QStringList AndroidSDK::visibleNames(const QString& folder) {
    QStringList names = FolderListing::names(folder);
    names.removeIf([](const QString& name) { return name.startsWith(QLatin1Char('.')); });
    return names;
}

// The order is that of plain text, not of versions: "10.0" comes before "9.0". Callers must not
// take the last path for the newest.
QStringList AndroidSDK::dirs(const QString& root, const QString& family) {
    const QString folder = root + QLatin1Char('/') + family;
    QStringList names = visibleNames(folder);
    std::sort(names.begin(), names.end());
    QStringList paths;
    for (const QString& name : names)
        paths << folder + QLatin1Char('/') + name;
    return paths;
}

// The order of the calls shows in the result only between entries of equal size, because the later
// sort by size is stable.
QList<CleanupEntry> AndroidSDK::packages(const QString& root, const ProjectNeeds& needs, int virtualDevices) {
    QList<CleanupEntry> out;
    addNDKs(out, root, needs);
    addBuildTools(out, root, needs);
    addPlatforms(out, root, needs);
    addSources(out, root);
    addEmulator(out, root, virtualDevices);
    addCMakes(out, root, needs);
    addSDKTools(out, root);
    return out;
}

// Entry and size are paired by index, so this must run before anything is dropped or sorted.
// Entries beyond the shorter list are cut off. Sizes 0, 5 and 9 for a, b and c give c, b.
QList<CleanupEntry> AndroidSDK::sized(QList<CleanupEntry> entries, const QList<qint64>& sizes) {
    const qsizetype count = std::min(entries.size(), sizes.size());
    entries.resize(count);
    for (qsizetype i = 0; i < count; ++i)
        entries[i].size = sizes[i];
    entries.removeIf([](const CleanupEntry& e) { return e.size <= 0; });
    std::stable_sort(entries.begin(), entries.end(),
                     [](const CleanupEntry& a, const CleanupEntry& b) { return a.size > b.size; });
    return entries;
}

// The paths go out in entry order because sized() matches the results by position.
QList<CleanupEntry> AndroidSDK::measured(const QList<CleanupEntry>& entries) {
    QStringList paths;
    for (const CleanupEntry& e : entries)
        paths << e.path;
    return sized(entries, DiskScanner::quickSizes(paths));
}

// ANDROID_HOME outranks ANDROID_SDK_ROOT, and a variable that leads nowhere is passed over for the
// next choice. The returned folder need not exist, so callers have to cope with a missing SDK.
QString Inspector::androidSDKRoot() {
    for (const char* name : {"ANDROID_HOME", "ANDROID_SDK_ROOT"}) {
        QString value = qEnvironmentVariable(name);
        // "/opt/sdk/" names the same folder; its packages are written "/opt/sdk/ndk/…".
        while (value.size() > 1 && value.endsWith(QLatin1Char('/')))
            value.chop(1);
        if (qEnvironmentVariableIsSet(name) && AndroidSDK::exists(value)) return value;
    }
    // The SDK Manager's own folder: macOS's first, then Linux's; the macOS one
    // when neither exists.
    const QString mac = PathUtil::home() + QStringLiteral("/Library/Android/sdk");
    const QString linux = PathUtil::home() + QStringLiteral("/Android/Sdk");
    return !AndroidSDK::exists(mac) && AndroidSDK::exists(linux) ? linux : mac;
}

// A file that cannot be read or is not valid UTF-8 gives an empty map, which callers cannot tell
// from a file without settings.
QHash<QString, QString> Inspector::parseIniFile(const QString& path) {
    const auto data = RegularFile::read(path, RegularFile::smallFileLimit).bytes;
    if (!data) return {};
    QStringDecoder decoder(QStringDecoder::Utf8);
    // The decoder works lazily: the conversion to QString does the decoding. With `auto` here,
    // hasError() would be asked before any byte had been decoded.
    const QString text = decoder(*data);
    if (decoder.hasError()) return {};
    return AndroidSDK::parseIni(text);
}

// Both sides are resolved for the comparison, but the item's own spelling is returned, and the
// first match wins. An item path that does not resolve never matches, because `resolved` holds a
// value by then.
QString AndroidSDK::place(const QString& root, const QStringList& itemPlaces) {
    const auto resolved = PathUtil::realPath(root);
    if (!resolved) return root;
    for (const QString& path : itemPlaces)
        if (PathUtil::realPath(path) == resolved) return path;
    return *resolved;
}

QList<CleanupEntry> Inspector::androidSDK(const CleanupItem& item, const InspectContext& context) {
    // Sizes and removals never follow a link, so the packages are named from
    // the SDK's own place: the item's when the root leads there.
    QStringList places;
    for (const CleanupEntry& entry : item.entries)
        places << entry.path;
    // The needs come from the project roots of the current result, so a project outside them
    // cannot keep a package.
    return AndroidSDK::measured(AndroidSDK::packages(AndroidSDK::place(androidSDKRoot(), places),
                                                     ProjectNeeds::shared(context.projectRoots),
                                                     virtualDeviceCount()));
}
