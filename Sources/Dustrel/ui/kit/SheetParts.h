#pragma once

#include "ui/kit/SheetTone.h"

#include <QLabel>
#include <QPointer>
#include <QWidget>
#include <functional>

// Small pieces the sheets share: a symbol on its own, a text label in a tone,
// a label that cuts its text to fit, a thin divider and a rounded panel.
namespace SheetParts {

// A label in `font` and `color`; `wraps` lets it take as many lines as it needs.
QLabel* label(const QString& text, const QFont& font, const QColor& color, bool wraps = false,
              QWidget* parent = nullptr);
// A one-line label in `font` and `color`.
QLabel* label(const QString& text, const QFont& font, const QColor& color, QWidget* parent);
void setColor(QWidget* widget, const QColor& color);
// A horizontal hairline in the border colour (taken when painted).
QWidget* divider(QWidget* parent = nullptr);
// The sheet's own background, so that it renders the same inside or outside a window.
void paintAsSheet(QWidget* sheet);
// Gives a sheet of fixed width the height its content needs at that width.
void fitHeight(QWidget* sheet);

} // namespace SheetParts

// One symbol by name, at `points`, centred in a square box (or a box of `width`).
class SymbolView : public QWidget {
    Q_OBJECT
public:
    SymbolView(const QString& name, qreal points, const QColor& color, QWidget* parent = nullptr);
    void setSymbol(const QString& name, const QColor& color);
    void setBoxWidth(qreal width);
    QString symbol() const { return name; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString name;
    qreal points;
    QColor color;
    qreal boxWidth = 0;
};

// A text that keeps to `maxLines` lines of its width and cuts what does not fit
// (in the middle for one line when `middle`, else at the end of the last line;
// at the head when `head`).
class ElidedLabel : public QWidget {
    Q_OBJECT
public:
    enum class Cut { end, middle, head };
    ElidedLabel(const QString& text, const QFont& font, const QColor& color, Cut cut = Cut::end,
                int maxLines = 1, QWidget* parent = nullptr);
    void setText(const QString& text);
    void setMode(Cut cut, int maxLines);
    // Where each line sits across the width (leading unless set).
    void setAlignment(Qt::Alignment horizontal);
    QString text() const { return full; }
    // What is painted at the current width, line by line.
    QStringList shownLines() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return maxLines > 1; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QStringList linesFor(qreal width) const;

    QString full;
    Cut cut = Cut::end;
    int maxLines = 1;
    Qt::Alignment horizontal = Qt::AlignLeft;
};

// A rounded panel filled with the primary colour at a low opacity, optionally
// bordered; children are laid out inside it as usual.
class RoundedPanel : public QWidget {
    Q_OBJECT
public:
    RoundedPanel(qreal radius, double fillOpacity, bool bordered, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    qreal radius;
    double fillOpacity;
    bool bordered;
};

// Keeps the keys and the close button of whatever window shows a sheet in line
// with the sheet: Escape runs the sheet's cancel action when it has one, and
// neither Escape nor closing the window dismisses the sheet while it must stay.
class DismissGuard : public QObject {
    Q_OBJECT
public:
    // `escape` answers true when it handled Escape itself.
    DismissGuard(QWidget* sheet, std::function<bool()> canDismiss, std::function<bool()> escape);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchWindow();

    QWidget* sheet;
    QPointer<QWidget> window;
    std::function<bool()> canDismiss;
    std::function<bool()> escape;
};
