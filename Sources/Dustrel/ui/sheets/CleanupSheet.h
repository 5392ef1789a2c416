#pragma once

#include "app/AppModel.h"
#include "ui/sheets/CleanupSheetText.h"

#include <QWidget>

class QProgressBar;
class QScrollArea;
class QVBoxLayout;
class QHBoxLayout;
class StyledButton;
class TaskRow;

// The sheet of a cleanup session: what will go, the run, and what it freed.
// It follows the model's session; Cancel, Done and Rescan close it by emptying
// that session.
class CleanupSheet : public QWidget {
    Q_OBJECT
public:
    explicit CleanupSheet(AppModel* model, QWidget* parent = nullptr);

    static constexpr int sheetWidth = 560;

    // False while the model's session runs: the window keeps the sheet open.
    bool canDismiss() const;
    // The footer button for `action`, or null when the phase shows none.
    StyledButton* button(CleanupSheetText::Button::Action action) const;
    QList<TaskRow*> rows() const { return taskRows; }
    // The texts of the header, top to bottom.
    QStringList headerTexts() const;
    QProgressBar* progressBar() const { return progress; }
    bool showsSpinner() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void rebuildHeader(const CleanupSheetText::Header& header);
    void rebuildRows();
    void rebuildFooter(const QList<CleanupSheetText::Button>& buttons);
    void fitList();
    void act(CleanupSheetText::Button::Action action);
    // Escape presses the button bound to the cancel key, when the phase has one.
    bool escape();

    AppModel* model;
    CleanupSession session;
    QWidget* header = nullptr;
    QVBoxLayout* headerLayout = nullptr;
    QProgressBar* progress = nullptr;
    QScrollArea* list = nullptr;
    QWidget* listContent = nullptr;
    QVBoxLayout* rowsLayout = nullptr;
    QList<TaskRow*> taskRows;
    QWidget* footer = nullptr;
    QHBoxLayout* footerLayout = nullptr;
    QList<QPair<CleanupSheetText::Button::Action, StyledButton*>> buttons;
    QWidget* footerSpinner = nullptr;
    std::optional<QList<CleanupSheetText::Button>> shownButtons;
};
