#pragma once

#include <QList>
#include <QString>
#include <optional>

// The choices of the recommendations card and the explorer. Each raw value is the
// text its picker shows.

enum class ProjectSort { size, projectSize, idle, name };
enum class ProjectFilter { all, idle, prototypes, withDeps };
enum class ColorMode { category, cleanup };

namespace ProjectSortInfo {
const QList<ProjectSort>& allCases();
QString rawValue(ProjectSort value);
std::optional<ProjectSort> fromRaw(const QString& text);
} // namespace ProjectSortInfo

namespace ProjectFilterInfo {
const QList<ProjectFilter>& allCases();
QString rawValue(ProjectFilter value);
std::optional<ProjectFilter> fromRaw(const QString& text);
} // namespace ProjectFilterInfo

namespace ColorModeInfo {
const QList<ColorMode>& allCases();
QString rawValue(ColorMode value);
std::optional<ColorMode> fromRaw(const QString& text);
} // namespace ColorModeInfo
