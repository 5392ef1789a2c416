/*
 * Builds a small fixed-size dialog entirely in its constructor: one centred column of icon, name,
 * version and credits, with an OK button at the right below it. The texts are looked up in the
 * string tables, and the version number is inserted into its translated pattern.
 */
#include "ui/window/AboutPanel.h"

#include "model/Localization.h"
#include "ui/kit/AppIcon.h"
#include "ui/kit/SheetParts.h"
#include "ui/kit/StyledButton.h"
#include "ui/kit/ViewTheme.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

QString AboutPanel::credits() {
    return translated(QStringLiteral("Find out why your computer is full: caches, build output, simulators, "
                                     "containers and AI-agent leftovers."));
}

AboutPanel::AboutPanel(QWidget* parent) : QDialog(parent) {
    setWindowTitle(translatedFormat(QStringLiteral("About %@"), {translated(QStringLiteral("Dustrel"))}));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(8);

    auto* icon = new QLabel(this);
    icon->setPixmap(AppIcon::icon().pixmap(64, 64));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addWidget(SheetParts::label(translated(QStringLiteral("Dustrel")),
                                        ViewTheme::font(14, QFont::Bold), ViewTheme::primaryLabel(), this),
                      0, Qt::AlignHCenter);
    column->addWidget(
        SheetParts::label(translatedFormat(QStringLiteral("Version %@"), {QStringLiteral(DUSTREL_VERSION)}),
                          ViewTheme::font(11), ViewTheme::secondaryLabel(), this),
        0, Qt::AlignHCenter);
    auto* text = SheetParts::label(credits(), ViewTheme::font(11), ViewTheme::secondaryLabel(), this);
    text->setObjectName(QStringLiteral("credits"));
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignHCenter);
    // A wrapped label's height depends on its width, so the width is settled here. The size hint
    // taken at the end can then allow for the wrapped lines.
    text->setFixedWidth(260);
    column->addWidget(text, 0, Qt::AlignHCenter);

    // The window's own flat button, not the style's stock one with its icon.
    auto* ok = new StyledButton(translated(QStringLiteral("OK")), StyledButton::Style::primary, this);
    ok->setObjectName(QStringLiteral("ok"));
    // As the default button it also answers Return, which closes the dialog through accept().
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    column->addSpacing(6);
    column->addWidget(ok, 0, Qt::AlignRight);
    // Must come after every row is in the column, because the hint is worked out from the layout's
    // contents.
    setFixedSize(sizeHint());
}
