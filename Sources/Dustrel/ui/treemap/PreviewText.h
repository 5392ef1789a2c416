#pragma once

#include "model/Models.h"

#include <QList>
#include <QString>
#include <optional>

// The wording and order of a hover preview's list.
namespace PreviewText {

// Largest first; items of equal size keep their given order.
QList<CleanupItem> sorted(const QList<CleanupItem>& items);
qint64 totalBytes(const QList<CleanupItem>& items);
// The number of entries over all items.
qsizetype folderCount(const QList<CleanupItem>& items);
// "N items · M folders. Highlighted in the explorer."
QString summary(const QList<CleanupItem>& items);
// The text of one listed entry: the model store lists its models by label, every
// other item its paths with the home folder written "~".
QString entryText(const CleanupItem& item, const CleanupEntry& entry);
// "+ N more · size" for the entries after the first `shown`; nothing when none remain.
std::optional<QString> moreLine(const CleanupItem& item, int shown);

} // namespace PreviewText
