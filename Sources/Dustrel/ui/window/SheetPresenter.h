#pragma once

#include "app/AppModel.h"

#include <QAction>
#include <QDialog>
#include <QPointer>
#include <QSize>
#include <QUuid>
#include <functional>

// A window-modal dialog that holds one sheet. Dismissing it (Escape, the close
// button) asks its owner to clear the model's property; it closes itself only
// when the presenter says so.
//
// The dialog takes the sheet's own size as the sheet changes (its width is
// fixed, its height follows its content) and scrolls the sheet inside when the
// screen is too small for it. Its title is the sheet's window title.
class SheetHost : public QDialog {
    Q_OBJECT
public:
    SheetHost(QWidget* sheet, std::function<bool()> mayDismiss, std::function<void()> dismiss,
              QWidget* parent);
    QWidget* sheet() const { return content; }
    // Closes the dialog for good without asking the model again.
    void finish();

    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The size of the dialog's inside for a sheet of `content` size when the
    // screen leaves `room` for it: the sheet whole when it fits, else as much as
    // fits with room for a scroll bar of `scrollBar` pixels beside or below it.
    static QSize fittedSize(QSize content, QSize room, int scrollBar);
    // The size the sheet asks for: its fixed size, else its width and the
    // height its layout needs at that width.
    static QSize contentSize(const QWidget* sheet);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // The window manager's frame is known once it has placed the dialog.
    void moveEvent(QMoveEvent* event) override;

private:
    void fit();
    QSize room() const;

    QWidget* content;
    class QScrollArea* scroller;
    bool fitting = false;
    std::function<bool()> mayDismiss;
    std::function<void()> dismiss;
    bool finishing = false;
};

// Watches the model and shows the sheets it asks for over one window: the
// cleanup sheet while `session` is set, the detail sheet while `detailID` names
// an item, the support-request sheet while `suggestionDraft` is set. A new
// session or draft (another id) replaces the sheet on show.
class SheetPresenter : public QObject {
    Q_OBJECT
public:
    SheetPresenter(AppModel* model, QWidget* window);

    SheetHost* cleanupHost() const { return cleanup; }
    SheetHost* detailHost() const { return detail; }
    SheetHost* suggestionHost() const { return suggestion; }
    // Window commands whose keys work in the sheets too (Quit while a cleanup
    // runs: the sheet, not the window, has the keyboard then).
    void shareActions(const QList<QAction*>& actions) { shared = actions; }

private:
    void syncCleanup();
    void syncDetail();
    void syncSuggestion();
    SheetHost* open(QWidget* sheet, std::function<bool()> mayDismiss, std::function<void()> dismiss);
    static void close(QPointer<SheetHost>& host);

    AppModel* model;
    QWidget* window;
    QList<QAction*> shared;
    QPointer<SheetHost> cleanup;
    QPointer<SheetHost> detail;
    QPointer<SheetHost> suggestion;
    QUuid cleanupID;
    QString detailItemID;
    QUuid draftID;
};
