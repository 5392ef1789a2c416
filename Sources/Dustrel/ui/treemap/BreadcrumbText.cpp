/*
 * Builds the path bar's crumb list and the texts of its signs, keeping no state between calls. The
 * tooltip and the alert on unreadable folders share one helper, which shortens long paths and cuts
 * the list at 8 or 20 entries.
 */
#include "ui/treemap/BreadcrumbText.h"

#include "model/Bytes.h"
#include "model/Localization.h"
#include "model/PathUtil.h"

QList<BreadcrumbText::Crumb> BreadcrumbText::crumbs(const Trail& trail) {
    QList<Crumb> list;
    // Home is not part of the trail and takes index 0, so trail[i] gets i + 1. With an empty
    // trail, home itself is the last crumb.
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

namespace {

// The first paths of the list with "~", each at most 90 characters (the middle
// gives way), then how many more there are.
QStringList shownPaths(const QStringList& denied, qsizetype most) {
    constexpr qsizetype longest = 90;
    QStringList lines;
    // first(n) requires n to be at most the list's size, hence the minimum.
    for (const auto& path : denied.first(std::min(most, denied.size()))) {
        QString shown = PathUtil::abbreviate(path);
        // Measured after abbreviation: 120 characters become the first 44, the ellipsis and the
        // last 45, 90 in all; exactly 90 stay whole.
        if (shown.size() > longest)
            shown = shown.left(longest / 2 - 1) + QString(QChar(0x2026)) + shown.right(longest / 2);
        lines.append(shown);
    }
    // With 11 paths and most 8, the ninth line reads "and 3 more"; with 8 paths there is none.
    if (denied.size() > most)
        lines.append(translatedFormat(QStringLiteral("and %lld more"), {qlonglong(denied.size() - most)}));
    return lines;
}

} // namespace

QString BreadcrumbText::deniedTooltip(const QStringList& denied) {
    QStringList lines{translated(QStringLiteral("Your permissions do not let Dustrel read these folders:"))};
    lines.append(shownPaths(denied, 8));
    return lines.join(QLatin1Char('\n'));
}

AlertSpec BreadcrumbText::deniedAlert(const QStringList& denied) {
    AlertSpec alert;
    alert.message = deniedButton(denied.size());
    alert.informative =
        translated(QStringLiteral("Your user account has no permission to read these folders, so what "
                                  "they hold is not counted. Dustrel reads only what you can read.")) +
        QStringLiteral("\n\n") + shownPaths(denied, 20).join(QLatin1Char('\n'));
    return alert;
}
