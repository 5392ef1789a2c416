/*
 * Supplies the appearance-dependent parts of the standard dialogs: file dialog options, the
 * palette for application and tooltips, and a painted alert picture. The picture is the plain
 * application icon for information, or a smaller one with a caution sign over its lower right
 * corner.
 */
#include "ui/window/DialogAppearance.h"

#include "ui/kit/AppIcon.h"
#include "ui/kit/Symbols.h"
#include "ui/kit/ViewTheme.h"

#include <QApplication>
#include <QPainter>
#include <QToolTip>
#include <cmath>

QFileDialog::Options DialogAppearance::fileDialogOptions(Appearance appearance) {
    if (appearance == Appearance::dark) return QFileDialog::DontUseNativeDialog;
    return {};
}

void DialogAppearance::applyToApplication() {
    const QPalette palette = ViewTheme::palette();
    QApplication::setPalette(palette);
    QToolTip::setPalette(palette);
}

QPixmap DialogAppearance::alertIcon(AlertSpec::Style style, qreal devicePixelRatio) {
    const qreal side = alertIconSide;
    // Rounded up to whole device pixels: 48 points at a ratio of 1.3 are 62.4, so the side is 63.
    // With the ratio set on the pixmap, the drawing below is in points.
    QPixmap pixmap(QSize(int(std::ceil(side * devicePixelRatio)), int(std::ceil(side * devicePixelRatio))));
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    if (style == AlertSpec::Style::informational) {
        AppIcon::paint(painter, QRectF(0, 0, side, side));
        return pixmap;
    }
    AppIcon::paint(painter, QRectF(0, 0, side * 0.8, side * 0.8));
    const QColor tone =
        style == AlertSpec::Style::critical ? ViewTheme::systemRed() : ViewTheme::color(Theme::review());
    // With a side of 48 the badge is 26.4 wide and starts at 21.6, while the icon reaches to 38.4,
    // so the two overlap.
    const qreal badge = side * 0.55;
    const QRectF corner(side - badge, side - badge, badge, badge);
    // A disc of the dialog's colour under the sign keeps it clear of the icon.
    painter.setPen(Qt::NoPen);
    painter.setBrush(ViewTheme::color(Theme::card()));
    painter.drawEllipse(corner);
    Symbols::paint(painter, corner.adjusted(2, 2, -2, -2), QStringLiteral("exclamationmark.triangle.fill"),
                   tone, badge * 0.62);
    return pixmap;
}
