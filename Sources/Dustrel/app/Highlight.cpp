#include "app/Highlight.h"

Highlight::Highlight(const QString& owner, const QList<CleanupItem>& items, Color color)
    : owner(owner), items(items), color(color) {}
Highlight::Match Highlight::match(const QString&) const {
    return Match::none;
}
bool isManualStep(const CleanupItem& item) {
    return item.command && item.command->isManual();
}
