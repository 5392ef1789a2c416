/*
 * Turns pointer and focus events on a figure into a highlight in the model and a delayed popover.
 * Entering sets the highlight at once and starts the opening delay; leaving cancels that delay and
 * schedules a check that closes everything if neither the figure nor the popover is hovered by
 * then. Opening and closing both pass through setShowPopover, which keeps the flag, the window and
 * the highlight in step. One event filter serves the figure, the panel and, while the panel is
 * open, the whole application.
 */
#include "ui/treemap/HoverPreview.h"

#include "ui/kit/Popover.h"
#include "ui/kit/ViewTheme.h"
#include "ui/treemap/PreviewList.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVBoxLayout>

namespace {
// Drops the alpha byte: 0xFF3366CC becomes 0x3366CC.
Color opaque(const QColor& color) {
    return Color{quint32(color.rgb() & 0xFFFFFF)};
}

// The floating panel around the list, with an arrow pointing up at the figure.
class ListPopover : public Popover {
public:
    explicit ListPopover(QWidget* parent) : Popover(8, parent) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, int(arrowHeight), 0, 0);
        layout->setSpacing(0);
    }
};
} // namespace

HoverPreview::HoverPreview(AppModel* model, QWidget* figure, const QString& id, const QString& title,
                           const QColor& color)
    : QObject(figure), model(model), figure(figure), id(id), title(title), color(color) {
    figure->installEventFilter(this);
}

// The panel is a child of the figure, not of this object, so it is deleted here. The QPointer is
// null if the figure has already taken it along.
HoverPreview::~HoverPreview() {
    cancelOpenTask();
    if (window) {
        qApp->removeEventFilter(this);
        delete window.data();
    }
}

void HoverPreview::setItems(const QList<CleanupItem>& value) {
    items = value;
    // An open popover lists what the figure counts now.
    if (window) {
        // The old list goes first, so the layout holds one list and the next findChild cannot meet
        // a stale one.
        delete window->findChild<PreviewList*>();
        window->layout()->addWidget(new PreviewList(model, title, items, color, window));
        window->adjustSize();
    }
}

// Not owned. Set it before the first hover: a pending handle is cancelled on whichever scheduler
// is current.
void HoverPreview::setScheduler(DelayScheduler* value) {
    scheduler = value;
}

DelayScheduler& HoverPreview::delays() const {
    return scheduler ? *scheduler : DelayScheduler::timers();
}

QColor HoverPreview::tint() const {
    if (!hovering && !showPopover) return Qt::transparent;
    QColor c = color;
    c.setAlphaF(0.06f);
    return c;
}

void HoverPreview::cancelOpenTask() {
    if (openTask) delays().cancel(*openTask);
    openTask.reset();
}

void HoverPreview::enterFigure() {
    hovering = true;
    if (figure) figure->update();
    model->setHighlight(id, items, opaque(color));
    // Pointer and focus can both arrive, so the delay restarts instead of doubling: entry at 0 s
    // and focus at 0.4 s open the popover at 1.4 s.
    cancelOpenTask();
    openTask = delays().after(openDelay, this, [this] {
        // The task has run, so its handle must not be cancelled later.
        openTask.reset();
        if (hovering) setShowPopover(true);
    });
}

void HoverPreview::leaveFigure() {
    hovering = false;
    if (figure) figure->update();
    cancelOpenTask(); // a popover that has not opened yet never opens
    scheduleClose();
}

void HoverPreview::setHoveringPopover(bool value) {
    hoveringPopover = value;
    if (!value) scheduleClose();
}

// With the popover open, leaving the figure at 0 s and reaching the panel at 0.2 s makes the check
// at 0.35 s return without closing. With none open the delay is 0.
void HoverPreview::scheduleClose() {
    // Several may be pending; each decides by the hover flags when it wakes.
    delays().after(showPopover ? closeDelay : 0.0, this, [this] {
        if (hovering || hoveringPopover) return;
        setShowPopover(false);
        // Needed when no popover was open, as setShowPopover then returns before it clears the
        // highlight.
        model->clearHighlight(id);
    });
}

void HoverPreview::dismissPopover() {
    setShowPopover(false);
}

void HoverPreview::setShowPopover(bool value) {
    if (value == showPopover) return;
    showPopover = value;
    if (figure) figure->update();
    if (value) {
        openPopover();
        return;
    }
    closePopover();
    // The panel's filter is gone by now, so no Leave would reset this flag, and a stale true would
    // block every later close.
    hoveringPopover = false;
    if (!hovering) model->clearHighlight(id);
}

void HoverPreview::openPopover() {
    if (!figure) return;
    auto* panel = new ListPopover(figure);
    auto* list = new PreviewList(model, title, items, color, panel);
    panel->layout()->addWidget(list);
    panel->adjustSize();
    // Centred under the figure, kept on its screen.
    const QPoint anchor = figure->mapToGlobal(QPoint(figure->width() / 2, figure->height()));
    QPoint topLeft(anchor.x() - panel->width() / 2, anchor.y());
    if (const QScreen* screen = figure->screen()) {
        const QRect area = screen->availableGeometry();
        // The inner max keeps the upper bound from falling below the lower one, which std::clamp
        // requires, when the panel is wider than the screen.
        topLeft.setX(
            std::clamp(topLeft.x(), area.left(), std::max(area.left(), area.right() - panel->width())));
    }
    // Measured after clamping: an anchor at x = 100 under a 440 wide panel wants -120, is held at
    // 0 on a screen starting there, and the arrow goes to 100.
    panel->setArrowX(anchor.x() - topLeft.x());
    panel->move(topLeft);
    panel->installEventFilter(this);
    window = panel;
    qApp->installEventFilter(this);
    panel->show();
}

void HoverPreview::closePopover() {
    qApp->removeEventFilter(this);
    if (window) {
        window->removeEventFilter(this);
        window->hide();
        // Deletion is deferred because closing can start inside eventFilter, while an event is
        // still being delivered.
        window->deleteLater();
    }
    window = nullptr;
}

// Returns false on every path, so watched widgets still receive their events.
bool HoverPreview::eventFilter(QObject* watched, QEvent* event) {
    if (watched == figure) {
        switch (event->type()) {
        case QEvent::Enter:
        case QEvent::FocusIn:
            enterFigure();
            break;
        case QEvent::Leave:
        case QEvent::FocusOut:
            leaveFigure();
            break;
        case QEvent::Paint:
            // The tint lies under whatever the figure paints itself.
            if (hovering || showPopover) {
                QPainter p(figure);
                p.fillRect(figure->rect(), tint());
            }
            break;
        default:
            break;
        }
        return false;
    }
    if (window && watched == window) {
        if (event->type() == QEvent::Enter) setHoveringPopover(true);
        if (event->type() == QEvent::Leave) setHoveringPopover(false);
        return false;
    }
    // A press anywhere but on the figure or inside the popover closes it.
    if (window && event->type() == QEvent::MouseButtonPress) {
        // The application filter also sees presses sent to objects that are not widgets, such as
        // QWindow; the cast gives null and they are passed over.
        auto* target = qobject_cast<QWidget*>(watched);
        if (target && target != figure && target != window.data() && !window->isAncestorOf(target) &&
            !(figure && figure->isAncestorOf(target)))
            dismissPopover();
    }
    return false;
}
