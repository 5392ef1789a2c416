#pragma once

#include "ui/detail/DetailSheetState.h"
#include "ui/detail/DetailTone.h"

// The fixed texts of the detail sheet's header, toolbar and list.
namespace DetailTexts {
struct ChipText {
    QString text;
    std::optional<Category> category; // coloured as its category, else by `tone`
    DetailTone tone = DetailTone::secondary;
    friend bool operator==(const ChipText&, const ChipText&) = default;
};
// The header's chips: safety, category and, for a manual step cleaned whole, "Manual step".
QList<ChipText> headerChips(const CleanupItem& item);
// "3.2 GB untouched for 6+ months", or none when nothing is idle.
std::optional<QString> idleLine(qint64 idleBytes, qint64 idleDays);
// The toolbar's count: "Dependencies" for a project, else "12 locations".
QString countText(const CleanupItem& item);
// What an empty list says.
QString emptyText(const QString& effectiveQuery);
} // namespace DetailTexts
