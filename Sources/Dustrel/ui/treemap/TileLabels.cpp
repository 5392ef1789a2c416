#include "ui/treemap/TileLabels.h"

#include <algorithm>

TileLabels TileLabels::make(const Tile& tile) {
    TileLabels labels;
    const qreal w = tile.rect.width(), h = tile.rect.height();
    const bool top = tile.depth == 0;
    if (tile.hasInner) {
        labels.kind = Kind::header;
        labels.icon = true;
        labels.namePoints = top ? 12.5 : 11.5;
        labels.nameWeight = top ? QFont::DemiBold : QFont::Medium;
        labels.size = true;
        labels.sizePoints = 11;
        labels.padX = top ? 9 : 7;
        labels.padTop = top ? 6 : 5;
        return labels;
    }
    if (!(w > 34 && h > 18)) return labels;
    labels.kind = Kind::stack;
    labels.icon = w > 70;
    labels.namePoints = top ? 12 : 11;
    labels.nameWeight = top ? QFont::DemiBold : QFont::Normal;
    labels.secondary = tile.node->isSynthetic;
    labels.size = h > 46 && w > 64;
    if (labels.size) {
        const bool big = top && h > 110 && w > 120;
        labels.sizePoints = big ? std::clamp(w / 9, 16.0, 26.0) : 13.5;
    }
    labels.padX = 7;
    labels.padTop = 6;
    labels.padBottom = 6;
    return labels;
}

std::optional<qreal> TileLabels::sizeScale(qreal width, qreal room) {
    if (width <= room) return 1.0;
    if (width * minimumScale > room) return std::nullopt;
    return room / width;
}

QString TileLabels::fitted(const QFontMetricsF& metrics, const QString& text, qreal width, qreal room) {
    // elidedText keeps the whole text when its width is no more than the room,
    // both in 1/64 points with the room cut towards zero. Text with variant
    // separators goes to elidedText, which picks a variant.
    if (!text.contains(QChar(0x9c)) && int(width * 64) <= int(room * 64)) return text;
    return metrics.elidedText(text, Qt::ElideRight, room);
}

TileLabels::Header TileLabels::fitHeader(const QFontMetricsF& metrics, const QString& name, qreal width,
                                         qreal room, qreal sizeRoom) {
    // A cut name shows at least a letter or digit before its "…": ".…" of a
    // hidden folder reads as nothing.
    const auto readable = [&name](const QString& text) {
        if (text == name) return !text.isEmpty();
        return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetterOrNumber(); });
    };
    const bool sizeFits = sizeRoom <= room;
    if (sizeFits)
        if (QString cut = fitted(metrics, name, width, std::max(0.0, room - sizeRoom)); readable(cut))
            return {cut, true};
    if (QString cut = fitted(metrics, name, width, std::max(0.0, room)); readable(cut)) return {cut, false};
    return {QString(), sizeFits};
}
