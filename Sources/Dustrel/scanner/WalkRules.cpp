/*
 * Sorts what a disk walk meets by name, path and size: big files into leftovers, large files and
 * installers, folders into kinds of build output, dependencies and the like. Both classifiers try
 * their cases in order and the first match wins, so the order decides between overlapping cases.
 * Distinctive names count by themselves, while ordinary ones such as "build" need a telltale file,
 * which is asked for through the caller's callback. Nothing is kept between calls.
 */
#include "scanner/WalkRules.h"

#include "scanner/SizeOrder.h"

#include <QStringList>
#include <string>

namespace {

bool isOneOf(std::string_view name, std::initializer_list<std::string_view> names) {
    for (auto n : names)
        if (n == name) return true;
    return false;
}

// The length test comes first: for a text shorter than the tail the unsigned subtraction would
// wrap and substr would throw.
bool endsWith(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

} // namespace

WalkRules::BigFile WalkRules::classifyBigFile(const QString& path, qint64 size, const QString& parent,
                                              const QString& home, bool allowLarge) {
    // Files in a repository end here whatever their size, so a 3 GB pack is not listed as a large
    // file; only the temporary names in the pack folder are noted.
    if (path.contains(QLatin1String("/.git/"))) {
        const QString name = lastComponent(path);
        if (path.contains(QLatin1String("/.git/objects/pack/")) &&
            (name.startsWith(QLatin1String("tmp_pack_")) || name.startsWith(QLatin1String("tmp_idx_")) ||
             name.startsWith(QLatin1String(".tmp-"))))
            return BigFile::gitTempPack;
        return BigFile::none;
    }
    static const char* const libraries[] = {".photoslibrary/", ".musiclibrary/", ".fcpbundle/",
                                            ".imovielibrary/", ".logicx/",       ".tvlibrary/"};
    bool inLibrary = false;
    for (const char* library : libraries)
        if (path.contains(QLatin1String(library))) inLibrary = true;
    // Size is tested before the extension: with large files allowed, a 1.5 GB .iso in Downloads is
    // a large file and a 300 MB one an installer. Without them both are installers.
    if (!inLibrary && size >= largeFileFloor && allowLarge) return BigFile::largeFile;
    if (parent == home + QLatin1String("/Downloads")) {
        const QString name = lastComponent(path);
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        // A name that is only an extension (".zip") has none, as in path extensions.
        const QString extension = dot > 0 ? name.mid(dot + 1).toLower() : QString();
        // Linux's own installers beside the disk images and archives of other systems.
        static const QStringList installerExtensions = {
            "dmg", "pkg", "iso", "xip", "zip", "mpkg", "deb", "rpm", "appimage", "run", "flatpakref", "snap"};
        if (installerExtensions.contains(extension)) return BigFile::installer;
    }
    return BigFile::none;
}

std::optional<ArtifactKind> WalkRules::detectArtifact(std::string_view name, std::string_view parentName,
                                                      const Exists& exists) {
    if (name == "node_modules") return ArtifactKind::nodeModules;
    if (isOneOf(name, {".next", ".nuxt", ".turbo", ".svelte-kit", ".parcel-cache", ".angular", ".expo",
                       ".docusaurus", ".vercel"}))
        return ArtifactKind::webBuild;
    if (name == "target") {
        // With both project files present the folder counts as Rust's.
        if (exists("Cargo.toml")) return ArtifactKind::rustTarget;
        if (exists("pom.xml")) return ArtifactKind::mavenTarget;
        return std::nullopt;
    }
    if (name == "build") {
        for (const char* file :
             {"build.gradle", "build.gradle.kts", "settings.gradle", "settings.gradle.kts"})
            if (exists(file)) return ArtifactKind::gradleBuild;
        return std::nullopt;
    }
    if (name == ".gradle") return exists("gradlew") ? std::optional(ArtifactKind::gradleBuild) : std::nullopt;
    if (name == ".build")
        return exists("Package.swift") ? std::optional(ArtifactKind::swiftBuild) : std::nullopt;
    if (name == "Pods") return exists("Podfile") ? std::optional(ArtifactKind::pods) : std::nullopt;
    if (isOneOf(name, {".venv", "venv", "env", ".virtualenv"})) {
        // Names like "env" are ordinary, so the marker is looked for inside the folder itself: for
        // "venv" the path asked is "venv/pyvenv.cfg".
        const std::string inside = std::string(name) + "/pyvenv.cfg";
        return exists(inside.c_str()) ? std::optional(ArtifactKind::pythonVenv) : std::nullopt;
    }
    if (name == "worktrees")
        return parentName == ".claude" ? std::optional(ArtifactKind::claudeWorktrees) : std::nullopt;
    if (name == ".git") return ArtifactKind::gitDir;
    return std::nullopt;
}

bool WalkRules::isPrivateLibrary(std::string_view name) {
    return endsWith(name, ".photoslibrary") || endsWith(name, ".musiclibrary");
}
