#pragma once

#include "ui/detail/DetailSelectMenu.h"

#include <QWidget>

class StyledButton;

// The totals per verdict above the detail sheet's entry list, with the button
// that picks every safe entry.
class AdviceSummary : public QWidget {
    Q_OBJECT
public:
    explicit AdviceSummary(QWidget* parent = nullptr);
    void setTotals(const QList<DetailSelectMenu::Total>& totals, bool showsSelectSafe);
    StyledButton* selectSafeButton() const { return selectSafe; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void selectSafeClicked();

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    QList<DetailSelectMenu::Total> totals;
    StyledButton* selectSafe;
};
