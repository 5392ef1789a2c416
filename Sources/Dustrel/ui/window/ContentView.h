#pragma once

#include "app/AppModel.h"
#include "ui/kit/DelayScheduler.h"
#include "ui/window/WindowText.h"

#include <QPointer>
#include <QWidget>

// The window's root: the dashboard, the onboarding screen or the scanning screen
// as the model's state asks, on the window background, with the window's
// minimum size and its subtitle.
class ContentView : public QWidget {
    Q_OBJECT
public:
    explicit ContentView(AppModel* model, QWidget* parent = nullptr);

    static constexpr QSize minimumContentSize{1100, 720};

    WindowText::Screen screen() const { return shown; }
    QWidget* currentScreen() const { return current; }
    QString subtitle() const;
    // What times the subtitle's relative date (by default the event loop's timers).
    void setScheduler(DelayScheduler* scheduler);

signals:
    void subtitleChanged(const QString& subtitle);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void chooseScreen();
    void refreshSubtitle();
    // Refreshes the subtitle when its relative date next reads differently.
    void scheduleSubtitle();
    DelayScheduler& delays() const;

    AppModel* model;
    WindowText::Screen shown = WindowText::Screen::scanning;
    QPointer<QWidget> current;
    QString lastSubtitle;
    DelayScheduler* scheduler = nullptr;
    std::optional<DelayScheduler::Handle> subtitleTask;
};
