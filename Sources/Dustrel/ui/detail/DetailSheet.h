#pragma once

#include "app/AppModel.h"
#include "ui/detail/DetailFooterText.h"
#include "ui/detail/DetailSheetState.h"

#include <QHash>
#include <QWidget>
#include <functional>

class AdviceSummary;
class DetailHeader;
class DetailToolbar;
class EntryList;
class QLabel;
class QScrollArea;
class QVBoxLayout;
class StyledButton;

// The detail sheet of one item: its entries, advice, picking and cleanup.
// Nothing is picked, the order is the recommendation and the filter is empty
// at every opening; the rest is read from the model whenever it changes.
class DetailSheet : public QWidget {
    Q_OBJECT
public:
    using Sort = DetailSort;
    using ButtonKind = DetailFooterText::Button::Kind;

    explicit DetailSheet(AppModel* model, const CleanupItem& item, QWidget* parent = nullptr);

    // The presenter hands over the item's new value when the model replaces it.
    void setItem(const CleanupItem& item);
    const DetailSheetState& state() const { return current; }

    DetailHeader* header() const { return head; }
    DetailToolbar* toolbar() const { return tools; }
    AdviceSummary* adviceSummary() const { return summary; }
    EntryList* entryList() const { return list; }
    QScrollArea* scrollArea() const { return scroll; }
    StyledButton* footerButton(ButtonKind kind) const { return buttons.value(kind); }
    // The pieces of the breakdown area; the panels exist only while shown.
    QWidget* lookingInside() const { return looking; }
    QWidget* failure() const { return failed; }
    QWidget* projectPanel() const { return panel; }
    QWidget* dockerOffline() const { return docker; }

    // How a clean action reaches the model once the sheet has closed: 0.35 s
    // later on the main loop. Tests replace it to step time; none restores it.
    using Launch = std::function<void(AppModel* model, const QList<CleanupItem>& items)>;
    static void setLaunchForTesting(Launch launch);

    QSize sizeHint() const override { return QSize(780, 680); }

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    void reload();  // the item's current value from the model, then refresh()
    void refresh(); // every part from the state and the model
    void refreshList();
    void refreshProjectPanel();
    void refreshFooter();
    void pick(const QSet<QString>& keys);
    void press(ButtonKind kind);
    void closeSheet();

    AppModel* model;
    DetailSheetState current;
    bool inspected = false;

    DetailHeader* head;
    QScrollArea* scroll;
    QVBoxLayout* column;
    QWidget* panel = nullptr;
    QString panelKey;
    QWidget* looking;
    QWidget* listBlock;
    AdviceSummary* summary;
    DetailToolbar* tools;
    EntryList* list;
    QWidget* docker = nullptr;
    QWidget* failed;
    QLabel* failedText;
    QHash<ButtonKind, StyledButton*> buttons;

    // What the list lines were last computed from.
    struct ListKey {
        const CleanupEntry* entries = nullptr;
        qsizetype size = -1;
        DetailSort sort = DetailSort::advice;
        QString query;
        bool whole = false;
        friend bool operator==(const ListKey&, const ListKey&) = default;
    };
    ListKey listKey;

    // What the advice summary, count and Select menu were last computed from.
    struct BlockKey {
        const CleanupEntry* entries = nullptr;
        qsizetype size = -1;
        qint64 idleDays = -1;
        bool project = false;
        bool whole = false;
        QDate day; // idle entries move with the date
        friend bool operator==(const BlockKey&, const BlockKey&) = default;
    };
    BlockKey blockKey;
};
