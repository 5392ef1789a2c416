#pragma once

#include <QPushButton>
#include <optional>

class Spinner;

// A push button drawn in one of the three styles of the interface. autoDefault
// is off: Return presses the focused button, or else the one a dialog gives the
// default role; on a focused destructive button it presses nothing.
class StyledButton : public QPushButton {
    Q_OBJECT
public:
    enum class Style { primary, outline, destructive };
    StyledButton(const QString& text, Style style, QWidget* parent = nullptr);
    Style style() const { return kind; }
    // A symbol drawn before the text (none: text alone).
    void setSymbol(const QString& name);
    QString symbol() const { return symbolName; }
    // A small spinner in place of the symbol.
    void setBusy(bool busy);
    bool isBusy() const { return spinner != nullptr; }
    // Text and symbol colour of the outline style (its default: the primary label colour).
    void setTextColor(const QColor& color);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    QRectF markRect() const;

    Style kind;
    QString symbolName;
    Spinner* spinner = nullptr;
    std::optional<QColor> textColor;
};
