#include "ui/window/WindowServices.h"

#include "model/Localization.h"
#include "model/PathUtil.h"
#include "ui/kit/ViewTheme.h"
#include "ui/kit/WindowKeys.h"
#include "ui/window/DialogAppearance.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSpacerItem>
#include <algorithm>

QWidget* WindowServices::alertOwner() {
    // A sheet may close while its question is up (a rescan ends without its
    // item): the question belongs to the window under the sheets instead.
    QWidget* owner = QApplication::activeWindow();
    while (owner && owner->parentWidget())
        owner = owner->parentWidget()->window();
    return owner;
}

namespace {
// A message box is as wide as its title line, so a path in its informative text
// (a failed removal's reason names one) wraps into a narrow column: the box is
// widened to the informative text's longest line, within the screen.
void widenForInformativeText(QMessageBox& box) {
    const auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!label || !grid || box.informativeText().isEmpty()) return;
    const QFontMetrics metrics(label->font());
    int widest = 0;
    for (const QString& line : box.informativeText().split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    const QScreen* screen =
        box.parentWidget() ? box.parentWidget()->screen() : QGuiApplication::primaryScreen();
    const int most = screen ? screen->availableGeometry().width() * 2 / 3 : 600;
    const int icon = box.iconPixmap().width() / std::max(1.0, box.iconPixmap().devicePixelRatio());
    const int margins = grid->contentsMargins().left() + grid->contentsMargins().right() + icon +
                        2 * std::max(grid->horizontalSpacing(), 0);
    const int width = std::min(widest + margins, most);
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                  grid->columnCount());
}
} // namespace

int WindowServices::runAlert(const AlertSpec& alert) {
    // On the heap and guarded: should its window go anyway, the box goes with
    // it and the answer is the escape one.
    QPointer<QMessageBox> guard = new QMessageBox(alertOwner());
    QMessageBox& box = *guard;
    box.setPalette(ViewTheme::palette());
    box.setIconPixmap(DialogAppearance::alertIcon(alert.style, box.devicePixelRatioF()));
    box.setText(alert.message);
    box.setInformativeText(alert.informative);
    const QStringList texts =
        alert.buttons.isEmpty() ? QStringList{translated(QStringLiteral("OK"))} : alert.buttons;
    QList<QPushButton*> buttons;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        // A destructive first button is never the default: Return must not delete.
        const auto role = i == 0 && !alert.firstIsDestructive  ? QMessageBox::AcceptRole
                          : alert.firstIsDestructive && i == 0 ? QMessageBox::DestructiveRole
                                                               : QMessageBox::RejectRole;
        QPushButton* button = box.addButton(texts[i], role);
        button->setAutoDefault(false);
        // Return on the button a user tabbed to is that button, not the default.
        WindowKeys::returnPressesFocused(button, role != QMessageBox::DestructiveRole);
        buttons << button;
    }
    if (!alert.firstIsDestructive || buttons.size() == 1)
        box.setDefaultButton(buttons.first());
    else
        box.setDefaultButton(buttons.last());
    if (buttons.size() > 1) box.setEscapeButton(buttons.last());
    widenForInformativeText(box);
    box.exec();
    if (!guard) return int(buttons.size()) - 1;
    const int answer = int(buttons.indexOf(qobject_cast<QPushButton*>(box.clickedButton())));
    delete guard.data();
    return answer;
}

void WindowServices::install(AppServices& services) {
    services.alert = &runAlert;
    services.copyText = [](const QString& text) { QGuiApplication::clipboard()->setText(text); };
    services.askSavePath = [](const QString& proposedName) -> std::optional<QString> {
        const QString path = QFileDialog::getSaveFileName(
            alertOwner(), QString(), PathUtil::home() + QLatin1Char('/') + proposedName, QString(), nullptr,
            DialogAppearance::fileDialogOptions(ViewTheme::appearance()));
        if (path.isEmpty()) return std::nullopt;
        return path;
    };
}
