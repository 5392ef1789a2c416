#pragma once

#include "app/AppModel.h"

#include <QList>
#include <QString>
#include <QStringList>

// The wording of the explorer's path bar and its status signs.
namespace BreadcrumbText {

struct Crumb {
    QString title;
    int index = 0;       // what popTo receives: 0 for the home folder
    bool isLast = false; // the folder being shown (disabled)
    friend bool operator==(const Crumb&, const Crumb&) = default;
};

// "~ Home", then one crumb per node of the trail.
QList<Crumb> crumbs(const Trail& trail);
// "N item(s) · size" of a highlight.
QString highlightChip(const Highlight& highlight);
// "Deleting name…" for the path being deleted.
QString deleting(const QString& path);
// "N folders unreadable".
QString deniedButton(qsizetype count);
// The unreadable folders' tooltip: a fixed line, then at most 8 paths with "~"
// and how many more there are.
QString deniedTooltip(const QStringList& denied);
// What the button shows when pressed: why the folders cannot be read, and the
// first 20 of them. Nothing on Linux grants more than the user's permissions.
AlertSpec deniedAlert(const QStringList& denied);

} // namespace BreadcrumbText
