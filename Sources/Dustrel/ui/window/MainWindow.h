#pragma once

#include "app/AppModel.h"
#include "ui/window/AppMenus.h"

#include <QMainWindow>
#include <QPointer>
#include <memory>

class CloseButtonFilter;
class ContentView;
class QLabel;
class QScrollArea;
class QToolButton;
class SheetPresenter;
class Spinner;

// One window of the application: the content view with its toolbar, the menu
// commands and the sheets. Every window shares the one model.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(AppModel* model, QWidget* parent = nullptr);
    ~MainWindow() override;

    static constexpr QSize defaultSize{1280, 860};

    ContentView* content() const { return contentView; }
    SheetPresenter* sheets() const { return presenter; }
    QAction* action(AppMenus::Command command) const { return actions.value(command); }
    QToolButton* rescanButton() const { return rescan; }
    // The toolbar's counters, shown only during a rescan.
    bool showsRescanProgress() const;
    QString rescanProgressText() const;

    // The settings window, made on first use and shared by every window.
    static void showSettings(AppModel* model);
    // The windows that are open (a closed one no longer counts).
    static int openWindows();

protected:
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void refreshToolbar();
    // Keeps the window's least size, and its first size, within the room its
    // screen offers: the available area less the window manager's frame.
    void fitToScreen();
    QSize screenRoom() const;
    void tellGitMissing();

    AppModel* model;
    ContentView* contentView;
    QScrollArea* scroller;
    SheetPresenter* presenter;
    QMap<AppMenus::Command, QAction*> actions;
    QWidget* progress;
    QAction* progressAction;
    Spinner* spinner;
    QLabel* counters;
    QToolButton* rescan;
    bool shownOnce = false;
    bool fitting = false;
    bool closed = false;
    std::unique_ptr<CloseButtonFilter> closeButton;
};
