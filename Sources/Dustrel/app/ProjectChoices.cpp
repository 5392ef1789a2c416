/*
 * Ties each choice to its text through one table per enum, which three templates read: one lists
 * the values, one finds a value's text and one finds the value of a text. The public functions
 * only pick the table, so order, text and parsing cannot drift apart.
 */
#include "app/ProjectChoices.h"

namespace {

// Each case with the text its picker shows, in declaration order.
template <typename Enum> struct Choice {
    Enum value;
    const char* raw;
};

// Row order is the order allCases returns. Texts must differ within a table, because valueOf takes
// the first match, and a changed text makes fromRaw refuse the old one.
const Choice<ProjectSort> sortChoices[] = {{ProjectSort::size, "Dependencies size"},
                                           {ProjectSort::projectSize, "Project size"},
                                           {ProjectSort::idle, "Last touched"},
                                           {ProjectSort::name, "Name"}};
const Choice<ProjectFilter> filterChoices[] = {{ProjectFilter::all, "All projects"},
                                               {ProjectFilter::idle, "Untouched for a while"},
                                               {ProjectFilter::prototypes, "Likely AI prototypes"},
                                               {ProjectFilter::withDeps, "With dependencies"}};
const Choice<ColorMode> colorChoices[] = {{ColorMode::category, "Category"}, {ColorMode::cleanup, "Cleanup"}};

template <typename Enum, size_t N> QList<Enum> casesOf(const Choice<Enum> (&choices)[N]) {
    QList<Enum> list;
    for (const auto& choice : choices)
        list.append(choice.value);
    return list;
}

template <typename Enum, size_t N> QString rawOf(const Choice<Enum> (&choices)[N], Enum value) {
    for (const auto& choice : choices)
        if (choice.value == value) return QString::fromUtf8(choice.raw);
    // Reached only by a value without a row, so a new enum case needs its row in the table.
    return {};
}

template <typename Enum, size_t N>
std::optional<Enum> valueOf(const Choice<Enum> (&choices)[N], const QString& text) {
    // The match is exact, including case: "name" does not find "Name". Texts are read as Latin-1
    // here but as UTF-8 in rawOf, which agree only for ASCII.
    for (const auto& choice : choices)
        if (text == QLatin1String(choice.raw)) return choice.value;
    return std::nullopt;
}

} // namespace

const QList<ProjectSort>& ProjectSortInfo::allCases() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const QList<ProjectSort> all = casesOf(sortChoices);
    return all;
}
QString ProjectSortInfo::rawValue(ProjectSort value) {
    return rawOf(sortChoices, value);
}
std::optional<ProjectSort> ProjectSortInfo::fromRaw(const QString& text) {
    return valueOf(sortChoices, text);
}

const QList<ProjectFilter>& ProjectFilterInfo::allCases() {
    static const QList<ProjectFilter> all = casesOf(filterChoices);
    return all;
}
QString ProjectFilterInfo::rawValue(ProjectFilter value) {
    return rawOf(filterChoices, value);
}
std::optional<ProjectFilter> ProjectFilterInfo::fromRaw(const QString& text) {
    return valueOf(filterChoices, text);
}

const QList<ColorMode>& ColorModeInfo::allCases() {
    static const QList<ColorMode> all = casesOf(colorChoices);
    return all;
}
QString ColorModeInfo::rawValue(ColorMode value) {
    return rawOf(colorChoices, value);
}
std::optional<ColorMode> ColorModeInfo::fromRaw(const QString& text) {
    return valueOf(colorChoices, text);
}
