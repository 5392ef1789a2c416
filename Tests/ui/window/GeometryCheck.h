#pragma once

// Whether a person could read and reach everything a shown window offers:
// every visible button and label lies inside the visible part of its window
// (the window cut by the screen, each widget cut by its parents, except where
// a scroll area scrolls) and has room for its whole text. Labels that cut
// their text on purpose (ElidedLabel) are only checked for their place.
// Use it on a window the window manager has mapped: the geometry is the real one.

#include "ui/kit/SheetParts.h"
#include "ui/kit/StyledButton.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QProgressBar>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QTextDocument>
#include <QToolButton>
#include <QWidget>
#include <climits>

namespace GeometryCheck {

// The part of the top-level window (in its coordinates) in which `widget` can
// be seen: the window on its screen, cut by every parent of the widget; inside
// a scroll area's viewport nothing cuts along a direction the area scrolls
// (neither the viewport nor anything around it: scrolling brings the widget in).
inline QRect visibleArea(const QWidget* widget) {
    const QWidget* top = widget->window();
    QRect area(QPoint(INT_MIN / 4, INT_MIN / 4), QPoint(INT_MAX / 4, INT_MAX / 4));
    bool scrollsDown = false;
    bool scrollsAcross = false;
    const auto cut = [&](QRect r) {
        if (scrollsDown) {
            r.setTop(INT_MIN / 4);
            r.setBottom(INT_MAX / 4);
        }
        if (scrollsAcross) {
            r.setLeft(INT_MIN / 4);
            r.setRight(INT_MAX / 4);
        }
        area &= r;
    };
    for (const QWidget* w = widget->parentWidget(); w && w != top; w = w->parentWidget()) {
        const auto* scroll = qobject_cast<const QAbstractScrollArea*>(w->parentWidget());
        if (scroll && scroll->viewport() == w) {
            scrollsDown |= scroll->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
            scrollsAcross |= scroll->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
        }
        cut(QRect(w->mapTo(top, QPoint(0, 0)), w->size()));
    }
    cut(top->rect());
    if (const QScreen* screen = top->screen())
        cut(QRect(top->mapFromGlobal(screen->availableGeometry().topLeft()),
                  screen->availableGeometry().size()));
    return area;
}

inline QString describe(const QWidget* w, const QString& text) {
    return QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(w->metaObject()->className()), text);
}

inline QString rectText(const QRect& r) {
    return QStringLiteral("%1x%2+%3+%4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y());
}

// The room a label's text needs, against the room it has; empty when it fits.
inline QString labelFault(const QLabel* label) {
    const QString text = label->text();
    if (text.isEmpty() || label->textFormat() == Qt::MarkdownText) return {};
    const int m = label->margin();
    const QRect room = label->contentsRect().adjusted(m, m, -m, -m);
    QSize needed;
    const bool rich = label->textFormat() == Qt::RichText ||
                      (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
    if (rich) {
        QTextDocument doc;
        doc.setDefaultFont(label->font());
        doc.setDocumentMargin(0);
        doc.setHtml(text);
        if (label->wordWrap()) doc.setTextWidth(room.width());
        needed = QSize(int(doc.idealWidth()), int(doc.size().height()));
    } else {
        const QFontMetrics metrics(label->font());
        needed =
            label->wordWrap()
                ? metrics.boundingRect(QRect(0, 0, room.width(), INT_MAX / 4), Qt::TextWordWrap, text).size()
                : metrics.size(0, text);
    }
    // One pixel of rounding either way.
    if (needed.width() <= room.width() + 1 && needed.height() <= room.height() + 1) return {};
    return QStringLiteral("needs %1x%2 for its text, has %3x%4")
        .arg(needed.width())
        .arg(needed.height())
        .arg(room.width())
        .arg(room.height());
}

inline QString buttonFault(const QAbstractButton* button) {
    QString text = button->text();
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    if (text.isEmpty()) return {};
    if (const auto* tool = qobject_cast<const QToolButton*>(button);
        tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly)
        return {};
    int needed = QFontMetrics(button->font()).horizontalAdvance(text);
    int room = button->contentsRect().width();
    if (qobject_cast<const StyledButton*>(button)) {
        // It pads its text and symbol itself and asks for exactly that much.
        needed = button->sizeHint().width();
    } else {
        if (!button->icon().isNull()) needed += button->iconSize().width() + 4;
        if (qobject_cast<const QCheckBox*>(button) || qobject_cast<const QRadioButton*>(button))
            needed += button->style()->pixelMetric(QStyle::PM_IndicatorWidth) +
                      button->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing);
        else
            room -= 8; // the frame and padding of a push or tool button
    }
    if (needed <= room + 1) return {};
    return QStringLiteral("needs %1 px for its text, has %2").arg(needed).arg(room);
}

// The part of `widget` drawn on its window: its rectangle cut by every parent
// (a viewport cuts what its area has scrolled away), in the window's coordinates.
inline QRect shownRect(const QWidget* widget) {
    const QWidget* top = widget->window();
    QRect shown(widget->mapTo(top, QPoint(0, 0)), widget->size());
    for (const QWidget* w = widget->parentWidget(); w && w != top; w = w->parentWidget())
        shown &= QRect(w->mapTo(top, QPoint(0, 0)), w->size());
    return shown & top->rect();
}

// Controls of `window` that are drawn over one another, one line each: buttons,
// labels, symbols, spinners, progress bars and scroll areas, where neither
// holds the other.
inline QStringList overlaps(const QWidget* window) {
    QList<const QWidget*> controls;
    for (const QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisible() || w->window() != window) continue;
        if (qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLabel*>(w) ||
            qobject_cast<const ElidedLabel*>(w) || qobject_cast<const SymbolView*>(w) ||
            qobject_cast<const QProgressBar*>(w) || qobject_cast<const QAbstractScrollArea*>(w) ||
            w->inherits("Spinner"))
            controls << w;
    }
    QStringList found;
    for (qsizetype i = 0; i < controls.size(); ++i)
        for (qsizetype j = i + 1; j < controls.size(); ++j) {
            const QWidget* a = controls[i];
            const QWidget* b = controls[j];
            if (a->isAncestorOf(b) || b->isAncestorOf(a)) continue;
            const QRect both = shownRect(a) & shownRect(b);
            if (both.isEmpty()) continue;
            const auto name = [](const QWidget* w) {
                if (const auto* label = qobject_cast<const QLabel*>(w)) return describe(w, label->text());
                if (const auto* button = qobject_cast<const QAbstractButton*>(w))
                    return describe(w, button->text());
                if (const auto* elided = qobject_cast<const ElidedLabel*>(w))
                    return describe(w, elided->text());
                return describe(w, QString());
            };
            found << QStringLiteral("%1 and %2 overlap at %3").arg(name(a), name(b), rectText(both));
        }
    return found;
}

// Every fault of `window`'s visible buttons, labels and scroll areas, and every two drawn
// over one another, one line each; empty
// when a person can read them all. `frame` is the window with the window
// manager's frame, in screen coordinates (by default, what Qt knows of it).
inline QStringList faults(const QWidget* window, QRect frame = {}) {
    QStringList found;
    if (frame.isNull()) frame = window->frameGeometry();
    if (const QScreen* screen = window->screen()) {
        // The title bar and the edges must be on the screen to move and close the window.
        if (!screen->availableGeometry().contains(frame))
            found << QStringLiteral("window %1 reaches past the screen %2")
                         .arg(rectText(frame), rectText(screen->availableGeometry()));
    }
    for (const QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisible() || w->window() != window) continue;
        QString text;
        QString textFault;
        if (const auto* label = qobject_cast<const QLabel*>(w)) {
            text = label->text();
            textFault = labelFault(label);
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(w)) {
            text = button->text();
            textFault = buttonFault(button);
        } else if (const auto* elided = qobject_cast<const ElidedLabel*>(w)) {
            text = elided->text();
        } else if (qobject_cast<const QAbstractScrollArea*>(w)) {
            // What scrolls counts as seen only where its scroll area can be seen.
            text = QString::fromLatin1(w->metaObject()->className());
        } else {
            continue;
        }
        const QRect rect(w->mapTo(window, QPoint(0, 0)), w->size());
        if (rect.isEmpty()) {
            if (!text.isEmpty()) found << describe(w, text) + QStringLiteral(" has no room");
            continue;
        }
        const QRect area = visibleArea(w);
        // One pixel of rounding where device pixels do not map to whole logical ones.
        if (!area.adjusted(-1, -1, 1, 1).contains(rect))
            found << describe(w, text) + QStringLiteral(" at %1 lies outside the visible %2")
                                             .arg(rectText(rect), rectText(area));
        if (!textFault.isEmpty()) found << describe(w, text) + QLatin1Char(' ') + textFault;
    }
    found << overlaps(window);
    return found;
}

} // namespace GeometryCheck
