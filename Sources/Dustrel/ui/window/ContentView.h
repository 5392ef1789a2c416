#pragma once

#include "app/AppModel.h"
#include "ui/window/WindowText.h"

#include <QPointer>
#include <QTimer>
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

signals:
    void subtitleChanged(const QString& subtitle);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void chooseScreen();
    void refreshSubtitle();

    AppModel* model;
    WindowText::Screen shown = WindowText::Screen::scanning;
    QPointer<QWidget> current;
    QString lastSubtitle;
    QTimer clock; // keeps the relative date of the subtitle current
};
