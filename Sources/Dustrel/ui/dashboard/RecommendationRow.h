#pragma once

#include "app/AppModel.h"
#include "ui/dashboard/RowFacts.h"

#include <QPointer>
#include <QWidget>

class CheckBox;
class QAbstractButton;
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
    // The chevron's focus stop: Return or Space on it opens the item's details.
    QAbstractButton* detailsButton() const { return opener; }
    bool isHovering() const { return hovering; }
    // Takes the hover state from where the pointer is now (after the row moved under it):
    // `global` is the pointer's position and `under` the widget there, asked once for all rows.
    void followPointer(const QPoint& global, const QWidget* under);
    // The pointer left the list the row is in.
    void endHover() { setHovering(false); }
    bool showsSpinner() const;

    // The width a row is laid out at before it has one: the recommendations card's.
    static constexpr int naturalWidth = 400;
    // The row's height for `item` as the model shows it now, at `width` (the list lays out
    // rows before making them): the facts line wraps onto more lines in a narrow row.
    static int heightFor(const CleanupItem& item, const AppModel& model, int width = naturalWidth);
    QSize sizeHint() const override;

    // Where the row draws, in its own coordinates, for tests: the text and size
    // columns, the facts chips, the facts line's texts as shown (the chips', or the
    // idle wording's lines) and the area they take.
    QRectF textColumn() const;
    QRectF sizeColumn() const;
    QList<QRectF> chipRects() const;
    QStringList factsTexts() const;
    QRectF factsArea() const;
    QString shownHint() const;

signals:
    // The check box or the chevron took the keyboard focus: the list brings the row into view.
    void checkFocused();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    bool event(QEvent*) override;

private:
    struct Geometry;
    Geometry rowGeometry() const;
    struct PlacedChip {
        QRectF rect;
        QString text;
        RowFacts::Tone tone;
    };
    static qreal factsTop(const Geometry& g);
    QList<PlacedChip> placedChips(const Geometry& g, qreal y) const;
    QRectF idleTextArea(const Geometry& g, qreal y) const;
    void sync();
    void openDetails();
    void setHovering(bool on);
    void releaseHighlight();

    QPointer<AppModel> model;
    CleanupItem shown;
    bool hovering = false;
    bool pressed = false;
    CheckBox* check = nullptr;
    QAbstractButton* opener = nullptr;
    Spinner* spinner = nullptr;
};
