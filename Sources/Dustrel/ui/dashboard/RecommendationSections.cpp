/*
 * Prepares the texts and groupings of the recommendations card from plain item lists. The
 * functions keep no state: the time, the filter and the lists come in as arguments, and the
 * results hold wording that is ready to show.
 */
#include "ui/dashboard/RecommendationSections.h"

#include "app/AgeLabel.h"
#include "model/Bytes.h"
#include "model/Localization.h"

namespace {
// An empty list adds up to 0, which projectsView relies on for its total.
qint64 sum(const QList<CleanupItem>& items) {
    qint64 total = 0;
    for (const auto& item : items)
        total += item.size;
    return total;
}
} // namespace

QList<RecommendationSections::Section>
RecommendationSections::cachesSections(const QList<CleanupItem>& safeItems,
                                       const QList<CleanupItem>& reviewItems) {
    QList<Section> out;
    // A group without items gets no section at all, so the result has zero, one or two sections,
    // with the safe one first.
    const auto add = [&out](Safety safety, const QList<CleanupItem>& items) {
        if (items.isEmpty()) return;
        out.append({safety, SafetyInfo::label(safety), Bytes::format(sum(items)), items});
    };
    add(Safety::safe, safeItems);
    add(Safety::review, reviewItems);
    return out;
}

QString RecommendationSections::subtitle(bool showProjects) {
    return showProjects ? translated(QStringLiteral("Your code: who made it, what's safe"))
                        : translated(QStringLiteral("What dev tools left behind"));
}

// An empty list has two meanings. With a filter set, the list stays and a message names the
// filter; with the filter on all, the list is hidden and there is no message.
RecommendationSections::ProjectsView RecommendationSections::projectsView(const QList<CleanupItem>& items,
                                                                          ProjectFilter filter) {
    ProjectsView view;
    if (items.isEmpty() && filter != ProjectFilter::all)
        view.message = translatedFormat(QStringLiteral("No project matches “%@”"),
                                        {translated(ProjectFilterInfo::rawValue(filter))});
    view.showList = !(items.isEmpty() && filter == ProjectFilter::all);
    view.menuLabel = translatedFormat(QStringLiteral("Projects: %lld"), {qint64(items.size())});
    view.depsTotal = Bytes::format(sum(items)) + QStringLiteral(" deps");
    view.items = items;
    return view;
}

QString RecommendationSections::idleSelectionTitle(qint64 idleDays) {
    return translatedFormat(QStringLiteral("Select dependencies of projects untouched %@"),
                            {IdleLabel::text(idleDays)});
}

QString RecommendationSections::selectedBytesText(qint64 bytes) {
    return Bytes::format(bytes);
}

QString RecommendationSections::selectedCountText(qsizetype count) {
    return translatedFormat(QStringLiteral("Items selected: %lld"), {qint64(count)});
}

bool RecommendationSections::showsCopyConfirmation(const std::optional<QDateTime>& copiedAt,
                                                   const QDateTime& now) {
    // Nothing copied yet means no confirmation. The end is exclusive: once exactly
    // copyConfirmationMs have passed, it is gone.
    if (!copiedAt) return false;
    return copiedAt->msecsTo(now) < copyConfirmationMs;
}
