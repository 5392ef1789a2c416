#pragma once

#include "model/Models.h"

#include <QColor>
#include <QPainter>
#include <functional>

// One row of the detail sheet's entry list. A row is a value laid out and
// painted for a width, not a widget: the list paints only the rows on screen,
// so an item of thousands of entries opens and scrolls quickly.
struct EntryLine {
    CleanupEntry entry;
    bool picked = false;
    bool canPick = false;
    qint64 idleDays = 180;
    std::function<void()> toggle;
    bool hovering = false;

    // Where each part of a row lies, relative to the row's top-left corner.
    struct Layout {
        qreal height = 0;
        QRectF lead;    // check box or lock (empty when neither)
        QRectF text;    // the text column
        QRectF verdict; // the verdict mark (empty without a verdict)
        QRectF title;
        QStringList reasonLines;
        QRectF reason;
        QRectF second; // the second line (empty without one)
        QList<QRectF> tags;
        QStringList blockedLines;
        QRectF blocked;
        QRectF age;     // the age label or dash
        QRectF created; // the created line
        QRectF size;
        QRectF reveal;
    };
    // The layout of `entry` in a row `width` wide (the leading control takes a
    // column when the entry can be picked or is blocked).
    static Layout layout(const CleanupEntry& entry, bool canPick, qreal width);

    // The parts of a row that answer the pointer.
    enum class Part { none, row, checkBox, lock, verdict, text, tag, age, reveal };
    struct Hit {
        Part part = Part::none;
        int tag = -1;
    };
    static Hit hit(const Layout& layout, const CleanupEntry& entry, const QPointF& point);
    // The tooltip of a part, empty for none.
    static QString toolTip(const CleanupEntry& entry, const Hit& hit);

    // A click at `point` (row coordinates): the reveal button shows the path,
    // anywhere else flips the pick of a pickable row.
    void click(const Layout& layout, const QPointF& point) const;

    void paint(QPainter& painter, const QRectF& rect, const Layout& layout) const;

    // The colour of a tag's chip, by the untranslated tag.
    static QColor color(const QString& tag);
};
