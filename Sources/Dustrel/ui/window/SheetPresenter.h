#pragma once

#include "app/AppModel.h"

#include <QDialog>
#include <QPointer>
#include <QUuid>
#include <functional>

// A window-modal dialog that holds one sheet. Dismissing it (Escape, the close
// button) asks its owner to clear the model's property; it closes itself only
// when the presenter says so.
class SheetHost : public QDialog {
    Q_OBJECT
public:
    SheetHost(QWidget* sheet, std::function<bool()> mayDismiss, std::function<void()> dismiss,
              QWidget* parent);
    QWidget* sheet() const { return content; }
    // Closes the dialog for good without asking the model again.
    void finish();

    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* content;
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

private:
    void syncCleanup();
    void syncDetail();
    void syncSuggestion();
    SheetHost* open(QWidget* sheet, std::function<bool()> mayDismiss, std::function<void()> dismiss);
    static void close(QPointer<SheetHost>& host);

    AppModel* model;
    QWidget* window;
    QPointer<SheetHost> cleanup;
    QPointer<SheetHost> detail;
    QPointer<SheetHost> suggestion;
    QUuid cleanupID;
    QString detailItemID;
    QUuid draftID;
};
