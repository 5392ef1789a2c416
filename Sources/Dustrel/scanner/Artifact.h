#pragma once

#include <QString>
#include <optional>

// Kinds of build-artifact folders the walk recognises, in their listing order.
enum class ArtifactKind {
    nodeModules,
    webBuild,
    rustTarget,
    mavenTarget,
    gradleBuild,
    swiftBuild,
    pods,
    pythonVenv,
    claudeWorktrees,
    gitDir
};

namespace ArtifactKindInfo {
QString rawValue(ArtifactKind kind);
std::optional<ArtifactKind> fromRaw(const QString& raw);
} // namespace ArtifactKindInfo

// A build-artifact folder found by the walk, with its measured size.
struct Artifact {
    ArtifactKind kind = ArtifactKind::nodeModules;
    QString path;
    qint64 size = 0;
};
