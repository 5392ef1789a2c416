#pragma once

#include "app/AppModel.h"

#include <QPointer>
#include <QWidget>

class CheckBox;
class Spinner;

// One row of the recommendations list: check box, brand icon, title with the
// agents that made a project, hint, facts, size (or a spinner while the item is
// inspected) and a chevron. Pointing at it marks the item in the treemap;
// clicking it opens the item's details.
class RecommendationRow : public QWidget {
    Q_OBJECT
public:
    RecommendationRow(AppModel* model, const CleanupItem& item, QWidget* parent = nullptr);
    ~RecommendationRow() override;

    void setItem(const CleanupItem& item);
    const CleanupItem& item() const { return shown; }
    CheckBox* checkBox() const { return check; }
    bool isHovering() const { return hovering; }
    bool showsSpinner() const;

    // The row's height for `item` as the model shows it now (the list lays out rows before making them).
    static int heightFor(const CleanupItem& item, const AppModel& model);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    bool event(QEvent*) override;

private:
    struct Geometry;
    Geometry geometry() const;
    void sync();

    QPointer<AppModel> model;
    CleanupItem shown;
    bool hovering = false;
    bool pressed = false;
    CheckBox* check = nullptr;
    Spinner* spinner = nullptr;
};
