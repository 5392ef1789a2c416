#pragma once

#include "ui/treemap/Tile.h"

#include <QFont>
#include <QFontMetricsF>
#include <optional>

// What a treemap tile writes on itself, decided from its rectangle, depth and
// node: a header row over its inner tiles, a name with an optional size line,
// or nothing when it is too small.
struct TileLabels {
    enum class Kind { none, header, stack };

    Kind kind = Kind::none;
    bool icon = false; // the tile icon before the name
    qreal namePoints = 0;
    QFont::Weight nameWeight = QFont::Normal;
    bool secondary = false; // name and size in the secondary colour (remainder tiles)
    bool size = false;      // the size is written
    qreal sizePoints = 0;   // header: monospaced regular; stack: monospaced bold
    qreal padX = 0;         // left and right
    qreal padTop = 0;
    qreal padBottom = 0; // stack only

    // A stack's size may shrink to this share of its points to fit.
    static constexpr qreal minimumScale = 0.7;
    // The side of the tile icon's square.
    static constexpr qreal iconSide = 15;

    static TileLabels make(const Tile& tile);
    // The share of its points a stack's size is drawn at so that the text, `width`
    // wide at full size, fits `room`: 1 when it fits, less down to
    // `minimumScale`, and none when it does not fit even then. A size is shown
    // whole or not at all: cut, it would read as another figure.
    static std::optional<qreal> sizeScale(qreal width, qreal room);
    // `text` cut to `room` as QFontMetricsF::elidedText does (at the right), without
    // shaping it anew when `width`, its known width in that font, fits.
    static QString fitted(const QFontMetricsF& metrics, const QString& text, qreal width, qreal room);
    // A header row's name, `width` wide at full length, in `room`, and whether the
    // size (taking `sizeRoom` of it) stays beside it. The name is cut before the
    // size goes; a name that would shrink to no letter or digit before its "…"
    // (a bare "…", ".…") takes the size's room instead, and one that cannot show
    // a letter even then is left out.
    struct Header {
        QString name;
        bool size = true;
        friend bool operator==(const Header&, const Header&) = default;
    };
    static Header fitHeader(const QFontMetricsF& metrics, const QString& name, qreal width, qreal room,
                            qreal sizeRoom);
    friend bool operator==(const TileLabels&, const TileLabels&) = default;
};
