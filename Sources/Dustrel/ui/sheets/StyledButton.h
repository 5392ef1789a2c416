#pragma once

#include <QPushButton>

// A push button drawn in one of the three styles of the interface. autoDefault
// is off: Return presses a button only where a dialog gives it the default role.
class StyledButton : public QPushButton {
    Q_OBJECT
public:
    enum class Style { primary, outline, destructive };
    StyledButton(const QString& text, Style style, QWidget* parent = nullptr);
    Style style() const { return kind; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Style kind;
};
