/*
 * Finds out which Android, Gradle and Node versions the projects under a list of roots ask for,
 * and words the result for display. Each root is walked separately: version files are picked by
 * name, searched with regular expressions, and the root's name is added under each version found,
 * in maps that all walks share. A mutex guards the last result, so a repeated call with an equal
 * list of roots gets a copy instead of a new walk.
 */
#include "inspectors/ProjectNeeds.h"

#include "inspectors/FolderListing.h"
#include "inspectors/TextFile.h"
#include "model/Localization.h"

#include <QMutex>
#include <QRegularExpression>
#include <algorithm>
#include <optional>

namespace {

// Compared by exact, case-sensitive name at every depth below the root, so a source folder called
// build or vendor is not entered either.
const QStringList skippedFolders{
    QStringLiteral("node_modules"), QStringLiteral(".git"),      QStringLiteral("build"),
    QStringLiteral("Pods"),         QStringLiteral(".gradle"),   QStringLiteral("DerivedData"),
    QStringLiteral(".next"),        QStringLiteral("dist"),      QStringLiteral(".venv"),
    QStringLiteral("vendor"),       QStringLiteral(".dart_tool")};
const QStringList gradleFiles{QStringLiteral("build.gradle"), QStringLiteral("build.gradle.kts"),
                              QStringLiteral("gradle-wrapper.properties"),
                              QStringLiteral("gradle.properties"), QStringLiteral("libs.versions.toml")};

// Returns group 1 of each match, so an expression passed in must capture the version in its first
// group.
QStringList matches(const QRegularExpression& expression, const QString& text) {
    QStringList out;
    auto it = expression.globalMatch(text);
    while (it.hasNext()) {
        const auto match = it.next();
        if (match.hasCaptured(1)) out.append(match.captured(1));
    }
    return out;
}

template <typename Key> void add(QMap<Key, QStringList>& map, const Key& key, const QString& name) {
    map[key].append(name);
}

// A project is appended once per match, so an app with three modules on SDK 34 stands three times
// under 34 until this runs.
template <typename Key> void sortDistinct(QMap<Key, QStringList>& map) {
    for (auto& names : map) {
        names.removeDuplicates();
        std::sort(names.begin(), names.end());
    }
}

// The walk of one project root.
struct Walk {
    ProjectNeeds& needs;
    QString project;
    bool android = false;

    void gradleFile(const QString& name, const QString& text) {
        // Takes two digits: "compileSdk = 34" and "compileSdkVersion(34)" both give 34.
        static const QRegularExpression compileSdk(
            QStringLiteral(R"(compileSdk(?:Version)?\s*[=:]?\s*\(?\s*(\d{2}))"));
        static const QRegularExpression ndk(QStringLiteral(R"(ndkVersion\s*[=:]?\s*["']([\d.]+)["'])"));
        static const QRegularExpression buildTools(
            QStringLiteral(R"(buildToolsVersion\s*[=:]?\s*["']([\w.\-]+)["'])"));
        static const QRegularExpression distribution(QStringLiteral(R"(gradle-([\d.]+)-(?:bin|all)\.zip)"));

        // Only the build scripts can mark a project as Android; the word in a properties or
        // catalogue file does not count.
        if (name.startsWith(QLatin1String("build.gradle")) && text.contains(QLatin1String("android")))
            android = true;
        for (const QString& level : matches(compileSdk, text)) {
            bool ok = false;
            const int value = level.toInt(&ok);
            if (ok) add(needs.compileSdks, value, project);
        }
        for (const QString& v : matches(ndk, text))
            add(needs.ndkVersions, v, project);
        for (const QString& v : matches(buildTools, text))
            add(needs.buildToolsVersions, v, project);
        for (const QString& v : matches(distribution, text))
            add(needs.gradleVersions, v, project);
    }

    // Files the project under the major version only: "v20.11.1" is filed under "20". A name
    // without dots, such as "lts/iron", is kept whole, and a blank file adds nothing.
    void nodeFile(const QString& text) {
        QString version = text.trimmed();
        while (version.startsWith(QLatin1Char('v')))
            version.remove(0, 1);
        while (version.endsWith(QLatin1Char('v')))
            version.chop(1);
        const QStringList pieces = version.split(QLatin1Char('.'), Qt::SkipEmptyParts);
        if (!pieces.isEmpty()) add(needs.nodeVersions, pieces.first(), project);
    }

    void walk(const QString& folder, int depth) {
        // The root is depth 0, so files up to four folders below it are still read.
        if (depth > 4) return;
        // By name, ignoring case, so that which file of a project is read first never
        // depends on the disk.
        QStringList names = FolderListing::names(folder);
        std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
            const int order = a.compare(b, Qt::CaseInsensitive);
            return order != 0 ? order < 0 : a < b;
        });
        for (const QString& name : names) {
            const QString path = folder + QLatin1Char('/') + name;
            if (gradleFiles.contains(name)) {
                if (const auto text = TextFile::readUtf8(path)) {
                    gradleFile(name, *text);
                    // Only an entry that was read as text is finished here; otherwise it goes on
                    // to the folder test below.
                    continue;
                }
            } else if (depth == 0 &&
                       (name == QLatin1String(".nvmrc") || name == QLatin1String(".node-version"))) {
                if (const auto text = TextFile::readUtf8(path)) {
                    nodeFile(*text);
                    continue;
                }
            }
            // Has to come after the version files, because .nvmrc and .node-version begin with a
            // dot too.
            if (name.startsWith(QLatin1Char('.')) || skippedFolders.contains(name)) continue;
            if (FolderListing::isFolder(path)) walk(path, depth + 1);
        }
    }
};

QMutex needsLock;
// Holds one result, guarded by needsLock. Another list, or the same roots in another order,
// replaces it; until then, edits to the projects go unnoticed.
std::optional<std::pair<QStringList, ProjectNeeds>> needsCache;

} // namespace

ProjectNeeds ProjectNeeds::shared(const QStringList& roots) {
    // Held across the whole walk: callers with the same roots wait and share one collection.
    QMutexLocker locker(&needsLock);
    if (needsCache && needsCache->first == roots) return needsCache->second;
    ProjectNeeds needs = collect(roots);
    needsCache = std::make_pair(roots, needs);
    return needs;
}

ProjectNeeds ProjectNeeds::collect(const QStringList& roots) {
    ProjectNeeds needs;
    for (const QString& root : roots) {
        // Empty parts are skipped, so a root "/home/me/app/" still gives "app".
        Walk walk{needs, root.section(QLatin1Char('/'), -1, -1, QString::SectionSkipEmpty)};
        walk.walk(root, 0);
        if (walk.android) needs.androidProjects.append(walk.project);
    }
    sortDistinct(needs.compileSdks);
    sortDistinct(needs.ndkVersions);
    sortDistinct(needs.buildToolsVersions);
    sortDistinct(needs.gradleVersions);
    sortDistinct(needs.nodeVersions);
    return needs;
}

QString ProjectNeeds::list(const QStringList& names) {
    // Three names a, b and c give "a, b and 1 more"; an empty list gives an empty text.
    if (names.size() <= 2) return names.join(QStringLiteral(" and "));
    return names[0] + QStringLiteral(", ") + names[1] + QStringLiteral(" and ") +
           QString::number(names.size() - 2) + QStringLiteral(" more");
}

QString ProjectNeeds::noAndroidText() const {
    return androidProjects.isEmpty()
               ? translated(QStringLiteral("No Android project found on this computer"))
               : translated(QStringLiteral("No Android project on this computer pins it"));
}
