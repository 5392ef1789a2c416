/*
 * Turns one table of commands into a window's menu bar. install() walks entries() in order to
 * create the actions, then connects each command by name to the model, the window or one of the
 * hooks. enabled() holds the rule for availability, applied once at the start and again whenever
 * scanning starts or stops. A new command therefore needs a row in the table and a connection in
 * install().
 */
#include "ui/window/AppMenus.h"

#include "model/Localization.h"
#include "ui/window/WindowedApp.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

using namespace AppMenus;

const QList<Entry>& AppMenus::entries() {
    // Built on the first call and shared by every window. The texts stay untranslated here;
    // install() looks them up as it creates the actions.
    static const QList<Entry> all = {
        {Command::newWindow, Menu::file, QStringLiteral("New Window"), QKeySequence(Qt::CTRL | Qt::Key_N)},
        {Command::rescan, Menu::file, QStringLiteral("Rescan"), QKeySequence(Qt::CTRL | Qt::Key_R), true},
        {Command::copyScript, Menu::file, QStringLiteral("Copy Cleanup Script"),
         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C)},
        {Command::saveScript, Menu::file, QStringLiteral("Save Cleanup Script…"),
         QKeySequence(Qt::CTRL | Qt::Key_S)},
        {Command::settings, Menu::file, QStringLiteral("Settings…"), QKeySequence(Qt::CTRL | Qt::Key_Comma),
         true},
        {Command::closeWindow, Menu::file, QStringLiteral("Close Window"), QKeySequence(Qt::CTRL | Qt::Key_W),
         true},
        {Command::quit, Menu::file, QStringLiteral("Quit"), QKeySequence(Qt::CTRL | Qt::Key_Q)},
        {Command::fullScreen, Menu::view, QStringLiteral("Full Screen"), QKeySequence(Qt::Key_F11)},
        {Command::requestSupport, Menu::help, QStringLiteral("Request App Cleanup Support…"), QKeySequence()},
        {Command::about, Menu::help, QStringLiteral("About Dustrel"), QKeySequence(), true},
    };
    return all;
}

QString AppMenus::title(Menu menu) {
    switch (menu) {
    case Menu::file:
        // The ampersand marks the letter that opens the menu from the keyboard, so each
        // translation carries its own.
        return translated(QStringLiteral("&File"));
    case Menu::view:
        return translated(QStringLiteral("&View"));
    case Menu::help:
        return translated(QStringLiteral("&Help"));
    }
    return {};
}

bool AppMenus::enabled(Command command, const AppModel& model) {
    // Only Rescan is ever disabled: during a scan it gives false, while Copy Cleanup Script still
    // gives true.
    return command != Command::rescan || !model.isScanning();
}

QMap<Command, QAction*> AppMenus::install(QMainWindow* window, AppModel* model, const WindowHooks& hooks) {
    QMap<Menu, QMenu*> menus;
    // All menus are added before any action, so their order in the bar is set here and not by the
    // table.
    for (const Menu menu : {Menu::file, Menu::view, Menu::help})
        menus[menu] = window->menuBar()->addMenu(title(menu));

    QMap<Command, QAction*> actions;
    for (const Entry& entry : entries()) {
        QMenu* menu = menus[entry.menu];
        if (entry.separatorBefore) menu->addSeparator();
        QAction* action = menu->addAction(translated(entry.text));
        action->setShortcut(entry.shortcut);
        // Each window installs its own set of actions. With an application-wide context, two open
        // windows would both claim Ctrl+R and the shortcut would be ambiguous.
        action->setShortcutContext(Qt::WindowShortcut);
        actions[entry.command] = action;
    }

    // The hooks are copied into the lambda because the caller's object may be a temporary, as
    // MainWindow's is. An empty hook makes the command do nothing.
    QObject::connect(actions[Command::newWindow], &QAction::triggered, window, [hooks] {
        if (hooks.newWindow) hooks.newWindow();
    });
    QObject::connect(actions[Command::rescan], &QAction::triggered, model, &AppModel::scan);
    QObject::connect(actions[Command::copyScript], &QAction::triggered, model, &AppModel::copyScript);
    QObject::connect(actions[Command::saveScript], &QAction::triggered, model, &AppModel::saveScript);
    QObject::connect(actions[Command::settings], &QAction::triggered, window, [hooks] {
        if (hooks.showSettings) hooks.showSettings();
    });
    QObject::connect(actions[Command::closeWindow], &QAction::triggered, window, &QWidget::close);
    QObject::connect(actions[Command::quit], &QAction::triggered, qApp,
                     [model] { WindowedApp::requestEnd(model); });
    actions[Command::fullScreen]->setCheckable(true);
    QObject::connect(actions[Command::fullScreen], &QAction::toggled, window, [window](bool on) {
        // Only the full-screen bit changes, so a maximised window that enters and leaves full
        // screen is maximised again.
        window->setWindowState(on ? window->windowState() | Qt::WindowFullScreen
                                  : window->windowState() & ~Qt::WindowFullScreen);
    });
    QObject::connect(actions[Command::requestSupport], &QAction::triggered, model,
                     [model] { model->setSuggestionDraft(AppSuggestionDraft{}); });
    QObject::connect(actions[Command::about], &QAction::triggered, window, [hooks] {
        if (hooks.showAbout) hooks.showAbout();
    });

    // The map is captured by value, since the local one is gone once install() returns.
    const auto refresh = [model, actions] {
        for (auto it = actions.begin(); it != actions.end(); ++it)
            it.value()->setEnabled(enabled(it.key(), *model));
    };
    QObject::connect(model, &AppModel::isScanningChanged, window, refresh);
    // The signal reports only changes; a window opened in the middle of a scan needs Rescan
    // disabled from the start.
    refresh();
    return actions;
}
