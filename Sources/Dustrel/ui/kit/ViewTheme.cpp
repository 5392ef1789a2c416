#include "ui/kit/ViewTheme.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>

namespace {
Appearance currentAppearance = Appearance::light;

bool isDark() {
    return currentAppearance == Appearance::dark;
}

// The label colours are black text on light and white text on dark, at the
// platform's usual strengths.
QColor label(double lightAlpha, double darkAlpha, double opacity) {
    const int v = isDark() ? 255 : 0;
    return QColor::fromRgbF(float(v / 255.0), float(v / 255.0), float(v / 255.0),
                            float((isDark() ? darkAlpha : lightAlpha) * opacity));
}

QColor pick(quint32 light, quint32 dark, double opacity) {
    return ViewTheme::color(Color{isDark() ? dark : light}, opacity);
}

QFont sized(QFont font, qreal points, QFont::Weight weight) {
    font.setPointSizeF(ViewTheme::pointSize(points));
    font.setWeight(weight);
    return font;
}

QFont systemFont() {
    return qGuiApp ? QGuiApplication::font() : QFont();
}
} // namespace

Appearance ViewTheme::appearance() {
    return currentAppearance;
}

void ViewTheme::setAppearance(Appearance a) {
    currentAppearance = a;
}

QColor ViewTheme::color(const DynamicColor& c) {
    return color(c.resolve(currentAppearance), c.opacity);
}

QColor ViewTheme::color(const Color& v, double opacity) {
    return QColor::fromRgbF(float(v.red()), float(v.green()), float(v.blue()), float(opacity));
}

QColor ViewTheme::primaryLabel(double o) {
    return label(0.85, 0.85, o);
}

QColor ViewTheme::secondaryLabel(double o) {
    return label(0.5, 0.55, o);
}

QColor ViewTheme::tertiaryLabel(double o) {
    return label(0.26, 0.25, o);
}

QColor ViewTheme::systemRed(double o) {
    return pick(0xFF3B30, 0xFF453A, o);
}

QColor ViewTheme::systemBlue(double o) {
    return pick(0x007AFF, 0x0A84FF, o);
}

QColor ViewTheme::fieldBorder() {
    // Opaque, as the card shows it: the text colour at about a quarter.
    return pick(0xB6B6B6, 0x575759, 1.0);
}

qreal ViewTheme::pointSize(qreal points) {
    // Qt sizes fonts in typographic points of the screen's logical resolution.
    const QScreen* screen = qGuiApp ? QGuiApplication::primaryScreen() : nullptr;
    const qreal dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    return points * 72.0 / (dpi > 0 ? dpi : 96.0);
}

QFont ViewTheme::font(qreal points, QFont::Weight weight) {
    return sized(systemFont(), points, weight);
}

QFont ViewTheme::roundedFont(qreal points, QFont::Weight weight) {
    // No rounded system design on this platform: the system font stands in.
    return font(points, weight);
}

QFont ViewTheme::monospacedFont(qreal points, QFont::Weight weight) {
    return sized(QFontDatabase::systemFont(QFontDatabase::FixedFont), points, weight);
}

QFont ViewTheme::emojiFont(qreal points) {
    QFont f = font(points);
    f.setFamilies({QStringLiteral("Noto Color Emoji"), systemFont().family()});
    return f;
}

QPalette ViewTheme::palette() {
    const QColor surface = color(Theme::card());
    const QColor text = primaryLabel();
    QPalette p;
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::Window, surface);
        p.setColor(group, QPalette::Base, surface);
        p.setColor(group, QPalette::AlternateBase, color(Theme::window()));
        p.setColor(group, QPalette::Button, surface);
        p.setColor(group, QPalette::WindowText, text);
        p.setColor(group, QPalette::Text, text);
        p.setColor(group, QPalette::ButtonText, text);
        p.setColor(group, QPalette::ToolTipBase, surface);
        p.setColor(group, QPalette::ToolTipText, text);
        p.setColor(group, QPalette::PlaceholderText, tertiaryLabel());
        p.setColor(group, QPalette::Highlight, systemBlue());
        p.setColor(group, QPalette::HighlightedText, Qt::white);
        p.setColor(group, QPalette::Link, systemBlue());
        p.setColor(group, QPalette::Mid, color(Theme::border()));
    }
    p.setColor(QPalette::Disabled, QPalette::Window, surface);
    p.setColor(QPalette::Disabled, QPalette::Base, surface);
    p.setColor(QPalette::Disabled, QPalette::WindowText, tertiaryLabel());
    p.setColor(QPalette::Disabled, QPalette::Text, tertiaryLabel());
    p.setColor(QPalette::Disabled, QPalette::ButtonText, tertiaryLabel());
    // The style etches disabled menu text with a copy in this colour one pixel
    // off: the platform's white would draw a second, bright text on a dark menu.
    p.setColor(QPalette::Disabled, QPalette::Light, surface);
    return p;
}
