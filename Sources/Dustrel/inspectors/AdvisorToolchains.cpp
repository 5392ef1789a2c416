// Advice for folders that each hold one version of a toolchain: which of them
// the user's projects or their own setup still need.
#include "inspectors/Advisor.h"

#include "inspectors/AdviceKit.h"
#include "inspectors/TextFile.h"
#include "inspectors/Version.h"
#include "model/PathUtil.h"
#include "model/RegularFile.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

using namespace AdviceKit;

// Offer the whole list before reading any answer: a version read midway may still be replaced by a
// later one. The found position is reused to overwrite the value, so a key that is present is
// looked up once.
void AdviceKit::NewestByKey::offer(const QString& key, const QString& version) {
    auto it = newest.find(key);
    if (it == newest.end())
        newest.insert(key, version);
    else if (Version::less(*it, version))
        *it = version;
}

// Looks up without inserting, so asking for an unknown key leaves the table as it is. The empty
// optional given for such a key compares unequal to any version, so callers can write newest[key]
// == version without testing it first.
std::optional<QString> AdviceKit::NewestByKey::operator[](const QString& key) const {
    auto it = newest.constFind(key);
    if (it == newest.constEnd()) return std::nullopt;
    return *it;
}

namespace {

// Removes "v" only at the two ends, as often as it occurs: "v20.11.0" gives 20.11.0. Both folder
// names and the nvm alias go through here, so that they compare equal with or without the prefix.
QString trimV(QString text) {
    while (text.startsWith(QLatin1Char('v')))
        text.remove(0, 1);
    while (text.endsWith(QLatin1Char('v')))
        text.chop(1);
    return text;
}

// "gradle-8.5-bin" gives 8.5.
QString distributionVersion(const QString& name) {
    // remove() changes a string in place, so it runs on a copy of the name. "gradle-8.5-bin" and
    // "gradle-8.5-all" both give 8.5 and count as the same version.
    return QString(name)
        .remove(QStringLiteral("gradle-"))
        .section(QLatin1Char('-'), 0, 0, QString::SectionSkipEmpty);
}

} // namespace

QList<CleanupEntry> Advisor::gradle(const QList<CleanupEntry>& input, const ProjectNeeds& needs) {
    // Decides what happens to the newest distribution: with no pinned version there is nothing to
    // tell which one is in use, so the newest is left for the user to review instead of being
    // called safe.
    const bool nothingPinned = needs.gradleVersions.isEmpty();
    QStringList distributions;
    for (const CleanupEntry& e : input)
        if (e.path.contains(QLatin1String("/wrapper/dists/")))
            distributions.append(distributionVersion(lastComponent(e.path)));
    // Taken from the wrapper distributions alone. Version caches are measured against it too, so a
    // cache is marked newest only when it belongs to the newest distribution, not when it is
    // merely the newest cache.
    const std::optional<QString> newestDistribution = Version::newest(distributions);

    // The order of the tests matters: a version that a project uses is kept, whatever its age.
    // With distributions 8.5 and 8.7 and no pins, 8.7 is for review and 8.5 is safe; if a project
    // pins 8.5, then 8.5 is kept and 8.7 becomes safe.
    auto judgeVersion = [&](CleanupEntry& e, const QString& version, const QString& kind) {
        if (needs.gradleVersions.contains(version))
            judge(e, Verdict::keep, QStringLiteral("Gradle %@ is used by %@."),
                  {version, ProjectNeeds::list(needs.gradleVersions.value(version))});
        else if (newestDistribution == version && nothingPinned)
            judge(e, Verdict::review, QStringLiteral("Newest Gradle %@ on this computer."), {kind});
        else
            judge(e, Verdict::safe,
                  QStringLiteral("No project on this computer uses Gradle %@. Downloaded again by the "
                                 "wrapper if one does."),
                  {version});
    };

    QList<CleanupEntry> entries = input;
    // The tests run from the specific to the general and the first match wins, going by the
    // entry's own name and its parent's. An entry that matches none keeps its label and verdict.
    for (CleanupEntry& e : entries) {
        const QString name = lastComponent(e.path);
        const QString parent = parentName(e.path);
        if (parent == QLatin1String("dists") && name.startsWith(QLatin1String("gradle-"))) {
            const QString version = distributionVersion(name);
            e.label = translatedFormat(QStringLiteral("Gradle %@ distribution"), {version});
            judgeVersion(e, version, QStringLiteral("distribution"));
        } else if (parent == QLatin1String("caches") && Version::parts(name).size() >= 2 &&
                   name.front().isNumber()) {
            e.label = translatedFormat(QStringLiteral("Gradle %@ caches"), {name});
            judgeVersion(e, name, QStringLiteral("cache"));
        } else if (parent == QLatin1String("daemon")) {
            // Logs are judged safe without asking judgeVersion(), so even those of a pinned
            // version may go.
            e.label = translatedFormat(QStringLiteral("Gradle %@ daemon logs"), {name});
            judge(e, Verdict::safe, QStringLiteral("Daemon logs and registry. Rewritten on the next build."));
        } else if (name == QLatin1String("modules-2")) {
            e.label = translated(QStringLiteral("Downloaded dependencies"));
            judge(e, Verdict::safe,
                  QStringLiteral(
                      "Every Maven/Google library ever downloaded. The next build downloads what it needs "
                      "again (slower once)."));
        } else if (name.startsWith(QLatin1String("transforms")) || name.startsWith(QLatin1String("jars")) ||
                   name.startsWith(QLatin1String("build-cache")) || name == QLatin1String("journal-1")) {
            // The name goes into the label because several of these folders can sit side by side,
            // such as "jars-9" and "transforms-4".
            e.label = translatedFormat(QStringLiteral("Build cache (%@)"), {name});
            judge(e, Verdict::safe, QStringLiteral("Derived from dependencies; rebuilt on demand."));
        } else if (parent == QLatin1String("jdks")) {
            e.label = translatedFormat(QStringLiteral("JDK %@"), {name});
            judge(e, Verdict::review,
                  QStringLiteral("JDK downloaded by Gradle toolchains. Re-downloaded if a build needs it."));
        } else if (parent == QLatin1String("native") || name == QLatin1String("native")) {
            // Sets no label, unlike the branches above; the entry keeps the one it came with.
            judge(e, Verdict::safe, QStringLiteral("Native helper libraries extracted by Gradle."));
        }
    }
    return entries;
}

QList<CleanupEntry> Advisor::nvm(const QList<CleanupEntry>& input, const ProjectNeeds& needs) {
    // A missing file gives an empty alias, which switches the default rule below off. The line end
    // has to be trimmed, or the alias would never equal a version.
    const QString alias = trimV(TextFile::readUtf8(PathUtil::home() + QStringLiteral("/.nvm/alias/default"))
                                    .value_or(QString())
                                    .trimmed());
    auto versionOf = [](const CleanupEntry& e) { return trimV(lastComponent(e.path)); };
    auto majorOf = [](const QString& version) { return version.section(QLatin1Char('.'), 0, 0); };

    // First pass: collects what is installed, so that the second pass can tell for each version
    // whether a newer one of the same major exists.
    QStringList versions;
    NewestByKey newestOfMajor;
    for (const CleanupEntry& e : input) {
        const QString version = versionOf(e);
        versions.append(version);
        newestOfMajor.offer(majorOf(version), version);
    }
    const std::optional<QString> newestInstalled = Version::newest(versions);

    QList<CleanupEntry> entries = input;
    for (CleanupEntry& e : entries) {
        const QString version = versionOf(e);
        const QString major = majorOf(version);
        // True for one version number per major: of 20.9.0 and 20.11.0 only the latter passes.
        const bool newestOfItsMajor = newestOfMajor[major] == version;
        e.label = translatedFormat(QStringLiteral("Node %@"), {version});
        // An alias may name a full version or just a major. With 18.19.0, 20.9.0 and 20.11.0
        // installed and the alias "20", 20.11.0 is kept as the default, 20.9.0 is safe as
        // superseded, and 18.19.0 is for review unless a project pins 18. A full alias such as
        // 20.9.0 keeps exactly that version, even though a newer one of its major is there.
        if (!alias.isEmpty() && (version == alias || (major == alias && newestOfItsMajor)))
            judge(e, Verdict::keep, QStringLiteral("Your default Node version (nvm alias default)."));
        else if (needs.nodeVersions.contains(major) && newestOfItsMajor)
            judge(e, Verdict::keep, QStringLiteral("Node %@ is pinned by %@ (.nvmrc)."),
                  {major, ProjectNeeds::list(needs.nodeVersions.value(major))});
        else if (newestOfItsMajor && newestInstalled == version)
            judge(e, Verdict::keep, QStringLiteral("Newest Node installed."));
        else if (newestOfItsMajor)
            judge(e, Verdict::review,
                  QStringLiteral("No .nvmrc on this computer asks for Node %@. Reinstall with `nvm install "
                                 "%@` if needed."),
                  {major, major});
        else
            judge(e, Verdict::safe, QStringLiteral("Superseded by Node %@, same major version."),
                  {newestOfMajor[major].value_or(version)});
    }
    return entries;
}

namespace {

// The caches and logs folders of both systems; on Linux the IDEs keep their
// logs inside the cache folder.
bool isCacheOrLogs(const QString& path) {
    // The slashes on both sides demand a whole folder name with something below it, so
    // "/MyCaches/" does not match.
    return path.contains(QLatin1String("/Caches/")) || path.contains(QLatin1String("/Logs/")) ||
           path.contains(QLatin1String("/.cache/"));
}

} // namespace

// Finds the newest version of each product first and then judges each entry against it. Newest
// means newest among the given entries, so a product with a single version is always current and
// is never called replaced.
QList<CleanupEntry> Advisor::ideVersions(const QList<CleanupEntry>& input) {
    // "AndroidStudio2024.1" gives the product AndroidStudio and the version 2024.1.
    auto split = [](const QString& name) -> std::optional<std::pair<QString, QString>> {
        // Cuts at the first digit, wherever it stands. A name without a digit has no version: it
        // is not offered below and its entry stays unjudged.
        for (qsizetype i = 0; i < name.size(); ++i)
            if (name[i].isNumber()) return std::make_pair(name.left(i), name.mid(i));
        return std::nullopt;
    };
    NewestByKey newest;
    for (const CleanupEntry& e : input)
        if (const auto parts = split(lastComponent(e.path))) newest.offer(parts->first, parts->second);

    QList<CleanupEntry> entries = input;
    for (CleanupEntry& e : entries) {
        const auto parts = split(lastComponent(e.path));
        if (!parts) continue;
        const auto& [product, version] = *parts;
        // Each product that reaches this line was offered in the first pass, so the fallback only
        // unwraps the optional.
        const QString current = newest[product].value_or(version);
        // The folder's place matters only for the current version: its caches and logs can be
        // rebuilt, but its settings cannot. With 2023.3 and 2024.1 of one product, everything of
        // 2023.3 is safe.
        if (current == version && isCacheOrLogs(e.path))
            judge(e, Verdict::safe,
                  QStringLiteral(
                      "Indexes and logs of the current version: rebuilt on next launch (slower first "
                      "indexing)."));
        else if (current == version)
            judge(e, Verdict::keep, QStringLiteral("Settings and plugins of the version you use."));
        else
            judge(e, Verdict::safe, QStringLiteral("%@ %@ is an older version; %@ %@ replaced it."),
                  {product, version, product, current});
    }
    return entries;
}

// Judges each extension folder by the first rule that fits: marked obsolete by the editor, older
// than another copy of the same id, unchanged for a year, and otherwise kept.
QList<CleanupEntry> Advisor::extensions(const QList<CleanupEntry>& input) {
    // "ms-python.python-2024.2.1-darwin-arm64" gives the id ms-python.python and the version 2024.2.1.
    auto split = [](const QString& name) -> std::optional<std::pair<QString, QString>> {
        // The three numbers after a dash mark where the id ends, so an id may contain dashes
        // itself. mid(1) drops the leading dash, and a platform suffix is left out of both id and
        // version.
        static const QRegularExpression version(QStringLiteral(R"(-\d+\.\d+\.\d+)"));
        const auto match = version.match(name);
        if (!match.hasMatch()) return std::nullopt;
        return std::make_pair(name.left(match.capturedStart()), match.captured().mid(1));
    };
    NewestByKey newest;
    for (const CleanupEntry& e : input)
        if (const auto parts = split(lastComponent(e.path))) newest.offer(parts->first, parts->second);

    QSet<QString> obsolete;
    // first() needs a list that is not empty. The editor's .obsolete file is looked for only in
    // the folder holding the first entry, so the entries are expected to lie side by side.
    if (!input.isEmpty()) {
        const auto bytes = RegularFile::read(input.first().path.section(QLatin1Char('/'), 0, -2) +
                                                 QStringLiteral("/.obsolete"),
                                             RegularFile::smallFileLimit)
                               .bytes;
        if (bytes) {
            // Text that is not valid JSON gives a document that is no object, so the set stays
            // empty and the other rules still apply. Only the keys are used; they are folder
            // names.
            const QJsonDocument doc = QJsonDocument::fromJson(*bytes);
            if (doc.isObject())
                for (const QString& key : doc.object().keys())
                    obsolete.insert(key);
        }
    }

    QList<CleanupEntry> entries = input;
    for (CleanupEntry& e : entries) {
        const QString name = lastComponent(e.path);
        const auto parts = split(name);
        // A folder without a version in its name is passed over and keeps its label and verdict.
        if (!parts) continue;
        const auto& [id, version] = *parts;
        e.label = id + QLatin1Char(' ') + version;
        const std::optional<QString> current = newest[id];
        // Compared by the full folder name, platform suffix included, since the same version can
        // be there for two platforms with only one of them obsolete. The test comes before the
        // version rule, so a marked folder is safe even when it is the newest copy.
        if (obsolete.contains(name))
            judge(e, Verdict::safe,
                  QStringLiteral(
                      "Uninstalled or updated: the editor marked it obsolete but never deleted it."));
        else if (current != version)
            judge(e, Verdict::safe, QStringLiteral("Old copy left by an update to %@."),
                  {current.value_or(translated(QStringLiteral("a newer version")))});
        else if (e.idle(365))
            judge(e, Verdict::review,
                  QStringLiteral(
                      "Installed extension not updated for over a year. Uninstall it from the editor if "
                      "you don't use it."));
        else
            judge(e, Verdict::keep,
                  QStringLiteral(
                      "Installed and up to date. Uninstall it from the editor rather than deleting the "
                      "folder."));
    }
    return entries;
}
