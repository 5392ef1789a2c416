#include "ui/treemap/BreadcrumbText.h"

#include "model/Bytes.h"
#include "model/Localization.h"
#include "model/PathUtil.h"

QList<BreadcrumbText::Crumb> BreadcrumbText::crumbs(const Trail& trail) {
    QList<Crumb> list;
    list.append({QStringLiteral("~ Home"), 0, trail.isEmpty()});
    for (qsizetype i = 0; i < trail.size(); ++i)
        list.append({trail[i]->name, int(i + 1), i == trail.size() - 1});
    return list;
}

QString BreadcrumbText::highlightChip(const Highlight& highlight) {
    const qsizetype count = highlight.items.size();
    qint64 bytes = 0;
    for (const auto& item : highlight.items)
        bytes += item.size;
    return translatedFormat(
        QStringLiteral("%lld item%@ · %@"),
        {qlonglong(count), count == 1 ? QString() : QStringLiteral("s"), Bytes::format(bytes)});
}

QString BreadcrumbText::deleting(const QString& path) {
    return translatedFormat(QStringLiteral("Deleting %@…"), {PathUtil::lastComponent(path)});
}

QString BreadcrumbText::deniedButton(qsizetype count) {
    return translatedFormat(QStringLiteral("%lld folders unreadable"), {qlonglong(count)});
}

QString BreadcrumbText::deniedTooltip(const QStringList& denied) {
    QStringList lines{QStringLiteral("Grant Full Disk Access to Dustrel in System Settings to measure:")};
    for (const auto& path : denied.first(std::min<qsizetype>(8, denied.size())))
        lines.append(PathUtil::abbreviate(path));
    return lines.join(QLatin1Char('\n'));
}
