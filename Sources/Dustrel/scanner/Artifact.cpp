/*
 * Converts artifact kinds to fixed names and back by position in one table, so its order must
 * match the enum's, entry for entry; a name not in the table gives nullopt.
 */
#include "scanner/Artifact.h"

namespace {
constexpr const char* kindNames[] = {"nodeModules",     "webBuild",   "rustTarget", "mavenTarget",
                                     "gradleBuild",     "swiftBuild", "pods",       "pythonVenv",
                                     "claudeWorktrees", "gitDir"};
}

QString ArtifactKindInfo::rawValue(ArtifactKind kind) {
    return QString::fromLatin1(kindNames[static_cast<int>(kind)]);
}

std::optional<ArtifactKind> ArtifactKindInfo::fromRaw(const QString& raw) {
    for (int i = 0; i < int(std::size(kindNames)); ++i)
        if (raw == QLatin1String(kindNames[i])) return static_cast<ArtifactKind>(i);
    return std::nullopt;
}
