#pragma once

#include "app/AppModel.h"
#include "ui/kit/DelayScheduler.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <optional>

class PreviewList;

// Makes a figure answer the pointer: its items are highlighted in the treemap at
// once and listed in a popover under the figure after a pause. Lives as long as
// the figure it watches.
class HoverPreview : public QObject {
    Q_OBJECT
public:
    HoverPreview(AppModel* model, QWidget* figure, const QString& id, const QString& title,
                 const QColor& color);
    ~HoverPreview() override;

    void setItems(const QList<CleanupItem>& items);

    static constexpr double openDelay = 1.0;   // from entering the figure to the popover
    static constexpr double closeDelay = 0.35; // from leaving figure and popover to the end

    // Where the delays are kept (tests step their own); the event loop's timers
    // unless set.
    void setScheduler(DelayScheduler* scheduler);

    // Ends the preview a moment later unless the pointer comes back meanwhile.
    void scheduleClose();
    // The popover closes from outside (a click elsewhere).
    void dismissPopover();

    bool isHovering() const { return hovering; }
    bool isHoveringPopover() const { return hoveringPopover; }
    bool isShowingPopover() const { return showPopover; }
    // The popover window while it is shown.
    QWidget* popover() const { return window; }
    // The faint tint behind the figure; transparent while the preview is idle.
    QColor tint() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void enterFigure();
    void leaveFigure();
    void setHoveringPopover(bool value);
    void setShowPopover(bool value);
    void openPopover();
    void closePopover();
    void cancelOpenTask();
    DelayScheduler& delays() const;

    AppModel* model;
    QPointer<QWidget> figure;
    QString id;
    QString title;
    QColor color;
    QList<CleanupItem> items;

    bool hovering = false;
    bool hoveringPopover = false;
    bool showPopover = false;
    std::optional<DelayScheduler::Handle> openTask;

    DelayScheduler* scheduler = nullptr;
    QPointer<QWidget> window;
};
