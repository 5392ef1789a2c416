#pragma once

#include "app/AppModel.h"

#include <QWidget>

class QVBoxLayout;

// The facts of a project item inside the detail sheet: a banner with the
// project's advice and agents, and a grid of its location, sizes, dates and git
// state. It follows the item in the model's result as the analysis fills it in.
class ProjectPanel : public QWidget {
    Q_OBJECT
public:
    explicit ProjectPanel(AppModel* model, const CleanupItem& item, QWidget* parent = nullptr);

    // The banner's one-line reason (shown as built).
    static QString reason(const ProjectInfo& info);
    void setItem(const CleanupItem& item);
    const CleanupItem& shownItem() const { return item; }
    // Each fact's label and value text as shown, in grid order.
    QList<QPair<QString, QString>> factTexts() const;
    // The location value that reveals the project folder on a click.
    QWidget* locationLink() const { return location; }
    QStringList bannerTexts() const;
    bool isWaiting() const { return !item.project.has_value(); }

protected:
    void paintEvent(QPaintEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow();
    void rebuild();

    AppModel* model;
    CleanupItem item;
    QWidget* content = nullptr;
    QVBoxLayout* column;
    QWidget* location = nullptr;
    QList<QPair<QString, QString>> shownFacts;
};
