#pragma once

#include "app/AppModel.h"
#include "app/ProjectChoices.h"
#include "model/Models.h"

#include <QDateTime>
#include <optional>

// The wording and structure of the recommendations card, computed from the
// model's lists each time the card is drawn.
namespace RecommendationSections {

// One safety section: its pill label, its total and its rows.
struct Section {
    Safety safety;
    QString label; // the safety's label, shown as it is
    QString total; // the items' summed size
    QList<CleanupItem> items;
};

// The caches view: the safe section, then the review section; an empty list gives no section.
QList<Section> cachesSections(const QList<CleanupItem>& safeItems, const QList<CleanupItem>& reviewItems);

QString subtitle(bool showProjects);

// The projects view: an optional no-match message, then an optional list under the projects header.
struct ProjectsView {
    std::optional<QString> message; // "No project matches “…”"
    bool showList = false;
    QString menuLabel; // "Projects: N"
    QString depsTotal; // "<size> deps"
    QList<CleanupItem> items;
};
ProjectsView projectsView(const QList<CleanupItem>& items, ProjectFilter filter);

// The projects menu's last entry, naming the idle threshold.
QString idleSelectionTitle(qint64 idleDays);

// The footer's selection summary.
QString selectedBytesText(qint64 bytes);
QString selectedCountText(qsizetype count);
// The copy confirmation shows while less than 3.0 s have passed since the copy.
bool showsCopyConfirmation(const std::optional<QDateTime>& copiedAt, const QDateTime& now);
constexpr int copyConfirmationMs = AppModel::copyRecentMs;

} // namespace RecommendationSections
