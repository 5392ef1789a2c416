#pragma once

#include "app/AppModel.h"

#include <QStringList>
#include <QWidget>

class QHBoxLayout;
class QPropertyAnimation;

// The explorer's path bar from the home folder down to the folder shown, with
// its status signs: the size of the highlighted items, a deletion in progress,
// unreadable folders, and the shown folder's size with a reveal button.
class Breadcrumb : public QWidget {
    Q_OBJECT
public:
    Breadcrumb(AppModel* model, const QStringList& denied, QWidget* parent = nullptr);
    void setDenied(const QStringList& denied);
    // Ends the highlight chip's fade at once.
    void finishAnimations();
    // The bar's buttons the keyboard reaches, in the order shown.
    QList<QWidget*> focusChain() const;

signals:
    // The bar was made anew: its buttons are new ones. The bar itself holds the
    // keyboard focus when the button that had it is gone (a crumb that became
    // the last one).
    void rebuilt();

private:
    void rebuild();
    void showChip(bool shown);

    AppModel* model;
    QStringList denied;
    QHBoxLayout* row;
    // The highlight chip stays across rebuilds so that it can fade in and out.
    QWidget* chip;
    QPropertyAnimation* chipFade;
    bool chipShown = false;
    QStringList crumbPaths; // of the trail last shown, to fade in only new crumbs
};
