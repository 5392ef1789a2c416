#include "app/ProjectChoices.h"

const QList<ProjectSort>& ProjectSortInfo::allCases() {
    static const QList<ProjectSort> all{ProjectSort::size, ProjectSort::projectSize, ProjectSort::idle,
                                        ProjectSort::name};
    return all;
}
QString ProjectSortInfo::rawValue(ProjectSort) {
    return {};
}
std::optional<ProjectSort> ProjectSortInfo::fromRaw(const QString&) {
    return std::nullopt;
}
const QList<ProjectFilter>& ProjectFilterInfo::allCases() {
    static const QList<ProjectFilter> all{ProjectFilter::all, ProjectFilter::idle, ProjectFilter::prototypes,
                                          ProjectFilter::withDeps};
    return all;
}
QString ProjectFilterInfo::rawValue(ProjectFilter) {
    return {};
}
std::optional<ProjectFilter> ProjectFilterInfo::fromRaw(const QString&) {
    return std::nullopt;
}
const QList<ColorMode>& ColorModeInfo::allCases() {
    static const QList<ColorMode> all{ColorMode::category, ColorMode::cleanup};
    return all;
}
QString ColorModeInfo::rawValue(ColorMode) {
    return {};
}
std::optional<ColorMode> ColorModeInfo::fromRaw(const QString&) {
    return std::nullopt;
}
