/*
 * Builds the order and wording of a hover preview from cleanup items and keeps nothing between
 * calls. One group of functions works on the whole list: it sorts a copy and adds up sizes and
 * entries. The other words a single entry and the line for entries left out.
 */
#include "ui/treemap/PreviewText.h"

#include "model/Bytes.h"
#include "model/Localization.h"
#include "model/PathUtil.h"

#include <algorithm>

QList<CleanupItem> PreviewText::sorted(const QList<CleanupItem>& items) {
    QList<CleanupItem> list = items;
    std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.size > b.size; });
    return list;
}

qint64 PreviewText::totalBytes(const QList<CleanupItem>& items) {
    qint64 sum = 0;
    for (const auto& item : items)
        sum += item.size;
    return sum;
}

qsizetype PreviewText::folderCount(const QList<CleanupItem>& items) {
    qsizetype count = 0;
    for (const auto& item : items)
        count += item.entries.size();
    return count;
}

QString PreviewText::summary(const QList<CleanupItem>& items) {
    return translatedFormat(QStringLiteral("%lld items · %lld folders. Highlighted in the explorer."),
                            {qlonglong(items.size()), qlonglong(folderCount(items))});
}

QString PreviewText::entryText(const CleanupItem& item, const CleanupEntry& entry) {
    // An entry of this item without a label falls back to its full path, not the abbreviated one.
    if (item.id == QLatin1String("ollama")) return entry.label.value_or(entry.path);
    return PathUtil::abbreviate(entry.path);
}

std::optional<QString> PreviewText::moreLine(const CleanupItem& item, int shown) {
    const qsizetype rest = item.entries.size() - shown;
    // With 12 entries and 10 shown, rest is 2 and the loop adds entries 10 and 11; a negative
    // start must not reach it.
    if (shown < 0 || rest <= 0) return std::nullopt;
    qint64 bytes = 0;
    for (qsizetype i = shown; i < item.entries.size(); ++i)
        bytes += item.entries[i].size;
    return translatedFormat(QStringLiteral("+ %lld more · %@"), {qlonglong(rest), Bytes::format(bytes)});
}
