#pragma once

#include "app/AppModel.h"
#include "ui/kit/Card.h"

#include <QPointer>

class QAbstractButton;
class QLabel;
class QMenu;
class QScrollArea;
class QToolButton;
class RecommendationRow;
class StyledButton;

namespace RecommendationsCardParts {
class List;
class Segmented;
} // namespace RecommendationsCardParts

// The recommendations card: a switch between caches and projects, the list of
// items under pinned section headers, and a footer with the selection and the
// bulk actions (select safe, clear, the script menu, clean up).
class RecommendationsCard : public Card {
    Q_OBJECT
public:
    explicit RecommendationsCard(AppModel* model, QWidget* parent = nullptr);

    // What the card holds, for the window and for tests.
    QList<RecommendationRow*> rows() const; // the rows built so far, top to bottom
    QStringList headerTexts() const;        // the visible section headers' label and total
    QList<QWidget*> sectionHeaders() const;
    QScrollArea* scrollArea() const { return area; }
    QAbstractButton* segment(bool projects) const;
    QToolButton* projectsMenuButton() const; // none unless the projects header is shown
    QMenu* projectsMenu() const;             // built anew each time it opens
    QWidget* noMatchMessage() const;         // none unless shown
    StyledButton* selectSafeButton() const { return selectSafe; }
    StyledButton* clearButton() const { return clear; }
    StyledButton* cleanUpButton() const { return cleanUp; }
    QToolButton* scriptMenuButton() const { return scriptMenu; }
    QLabel* selectedBytesLabel() const { return bytesLabel; }
    QLabel* selectedCountLabel() const { return countLabel; }
    bool showsCopyConfirmation() const;
    QString subtitleText() const;

protected:
    void moveEvent(QMoveEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void followPointerLater();
    void orderTabs();
    void refreshHeader();
    void refreshFooter();
    void copyScript();

    QPointer<AppModel> model;
    QLabel* subtitle = nullptr;
    RecommendationsCardParts::Segmented* segmented = nullptr;
    QScrollArea* area = nullptr;
    RecommendationsCardParts::List* list = nullptr;
    QLabel* bytesLabel = nullptr;
    QLabel* countLabel = nullptr;
    QWidget* confirmation = nullptr;
    bool confirmationShown = false;
    StyledButton* selectSafe = nullptr;
    StyledButton* clear = nullptr;
    QToolButton* scriptMenu = nullptr;
    StyledButton* cleanUp = nullptr;
    bool followQueued = false;
};
