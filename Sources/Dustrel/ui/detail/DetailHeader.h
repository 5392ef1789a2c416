#pragma once

#include "model/Models.h"
#include "ui/detail/DetailTexts.h"

#include <QWidget>

class BrandIcon;
class QHBoxLayout;
class QLabel;

// The top of the detail sheet: brand, title, chips and note, size and idle share.
class DetailHeader : public QWidget {
    Q_OBJECT
public:
    explicit DetailHeader(QWidget* parent = nullptr);
    void setItem(const CleanupItem& item, qint64 idleBytes, qint64 idleDays);

    QString titleText() const;
    QString idleText() const; // empty when the idle line is hidden

private:
    BrandIcon* icon;
    QLabel* title;
    QHBoxLayout* chips;
    QList<DetailTexts::ChipText> shownChips;
    QLabel* note;
    QLabel* size;
    QLabel* idle;
};
