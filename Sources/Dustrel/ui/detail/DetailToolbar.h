#pragma once

#include "ui/detail/DetailSelectMenu.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class Spinner;
class StyledButton;

// The row above the detail sheet's entry list: entry count, inspection
// spinner, filter field, sort picker and the Select menu.
class DetailToolbar : public QWidget {
    Q_OBJECT
public:
    explicit DetailToolbar(QWidget* parent = nullptr);

    void setCountText(const QString& text);
    void setLoading(bool loading);
    // The filter field shows for items with enough entries; its text is the query.
    void setFilterShown(bool shown);
    void setSort(DetailSort sort);
    // The Select menu's entries; an empty list hides the menu button.
    void setMenu(const QList<DetailSelectMenu::Entry>& entries, bool shown);

    QLabel* countLabel() const { return count; }
    Spinner* spinner() const { return busy; }
    QLineEdit* filterField() const { return filter; }
    QComboBox* sortPicker() const { return picker; }
    StyledButton* selectButton() const { return select; }
    QMenu* selectMenu() const { return menu; }

signals:
    void queryEdited(const QString& query);
    void sortChosen(DetailSort sort);
    void picksChosen(const QSet<QString>& picks);

private:
    QLabel* count;
    Spinner* busy;
    QLineEdit* filter;
    QComboBox* picker;
    StyledButton* select;
    QMenu* menu;
    QList<DetailSelectMenu::Entry> shownEntries;
};
