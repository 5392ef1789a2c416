/*
 * Creates plain text labels and colours them through their palette.
 */
#include "ui/shell/ShellLabel.h"

QLabel* shellLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    setLabelColor(label, color);
    return label;
}

void setLabelColor(QLabel* label, const QColor& color) {
    QPalette p = label->palette();
    // A group left out would keep its old colour when the window is inactive or the label
    // disabled.
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        p.setColor(group, QPalette::WindowText, color);
    label->setPalette(p);
}
