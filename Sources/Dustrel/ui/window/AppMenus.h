#pragma once

#include "app/AppModel.h"

#include <QKeySequence>
#include <QList>
#include <QMap>
#include <QString>

class QAction;
class QMainWindow;

// The menu commands of the main window: what each does, where it sits, its
// shortcut and when it is enabled.
namespace AppMenus {

enum class Command {
    newWindow,
    rescan,
    copyScript,
    saveScript,
    settings,
    closeWindow,
    quit,
    fullScreen,
    requestSupport,
    about
};
enum class Menu { file, view, help };

struct Entry {
    Command command;
    Menu menu;
    QString text; // looked up in the string tables
    QKeySequence shortcut;
    bool separatorBefore = false;
};

// Every command in menu order.
const QList<Entry>& entries();
// The menu titles.
QString title(Menu menu);
// Whether the command can be chosen in the model's present state.
bool enabled(Command command, const AppModel& model);

// What the window provides for the commands that concern it.
struct WindowHooks {
    std::function<void()> newWindow;
    std::function<void()> showSettings;
    std::function<void()> showAbout;
};

// Builds the menus into the window's menu bar and keeps the enabled states
// current. Returns the actions by command.
QMap<Command, QAction*> install(QMainWindow* window, AppModel* model, const WindowHooks& hooks);

} // namespace AppMenus
