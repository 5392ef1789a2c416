/*
 * Builds the panel once, from top to bottom, with words chosen by DockerOfflineText from the
 * item's entries and size. After that only the start button changes: a click asks the model to
 * start Docker, and the model's startingDockerChanged signal brings refresh() to redraw the
 * button's state. The item is held as a copy, the model as a pointer that must still be valid when
 * the button is clicked.
 */
#include "ui/detail/DockerOffline.h"

#include "model/Catalog.h"
#include "ui/detail/DockerOfflineText.h"
#include "ui/kit/BrandIcon.h"
#include "ui/kit/SheetParts.h"
#include "ui/kit/StyledButton.h"
#include "ui/kit/ViewTheme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {
constexpr int textWidth = 480;

// Centres `widget` (at most textWidth wide) in a row of its own; a row of
// stretches keeps the height of wrapped text right, which an alignment flag does not.
QLayout* centred(QWidget* widget) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    widget->setMaximumWidth(textWidth);
    // The large stretch lets the widget take nearly all the width until its maximum stops it. In a
    // row of 1000 the widget gets 480 and the two side stretches share the other 520.
    row->addWidget(widget, 100);
    row->addStretch(1);
    return row;
}
} // namespace

DockerOffline::DockerOffline(AppModel* m, const CleanupItem& i, QWidget* parent)
    : QWidget(parent), model(m), item(i) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(28, 28, 28, 28);
    column->setSpacing(12);

    column->addWidget(new BrandIcon(Brands::docker(), 40, this), 0, Qt::AlignHCenter);
    QLabel* title = SheetParts::label(DockerOfflineText::title(), ViewTheme::font(15, QFont::DemiBold),
                                      ViewTheme::primaryLabel(), false, this);
    column->addWidget(title, 0, Qt::AlignHCenter);
    // Worked out once, so the explanation and the bullets speak of the same kind of storage.
    const DockerOfflineText::Storage storage = DockerOfflineText::storage(item.entries);
    QLabel* explanation = SheetParts::label(DockerOfflineText::explanation(item.size, storage),
                                            ViewTheme::font(13), ViewTheme::secondaryLabel(), true, this);
    explanation->setAlignment(Qt::AlignHCenter);
    column->addLayout(centred(explanation));

    auto* bullets = new QWidget(this);
    auto* bulletColumn = new QVBoxLayout(bullets);
    bulletColumn->setContentsMargins(0, 4, 0, 4);
    bulletColumn->setSpacing(6);
    for (const DockerOfflineText::Bullet& b : DockerOfflineText::bullets(storage))
        bulletColumn->addWidget(bullet(b.verdict, b.text, bullets));
    column->addLayout(centred(bullets));

    start = new StyledButton({}, StyledButton::Style::primary, this);
    connect(start, &QPushButton::clicked, this, [this] { model->startDocker(item); });
    column->addWidget(start, 0, Qt::AlignHCenter);

    connect(model, &AppModel::startingDockerChanged, this, &DockerOffline::refresh);
    // The button was made without text, so this first call fills it in. It also shows the waiting
    // state at once if Docker is already being started.
    refresh();
}

// Builds a symbol beside wrapping text. The caller's text is shown instead of look.text, so only
// the symbol and tone are taken from the lookup. The symbol is aligned to the top to stay by the
// first line when the text wraps.
QWidget* DockerOffline::bullet(Verdict verdict, const QString& text, QWidget* parent) {
    // The symbol and tone are the verdict's, wherever Docker keeps its data.
    const DockerOfflineText::Bullet look =
        DockerOfflineText::bullet(verdict, DockerOfflineText::Storage::virtualDisk);
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(new SymbolView(look.symbol, 12, SheetTone::color(look.tone), row), 0, Qt::AlignTop);
    layout->addWidget(SheetParts::label(text, ViewTheme::font(12), ViewTheme::primaryLabel(), true, row), 1);
    return row;
}

// findChildren searches the whole tree, so labels inside the bullet rows are included as well as
// the direct children.
QStringList DockerOffline::texts() const {
    QStringList list;
    for (const QLabel* label : findChildren<QLabel*>())
        list << label->text();
    return list;
}

void DockerOffline::refresh() {
    const DockerOfflineText::StartButton look = DockerOfflineText::startButton(model->startingDocker());
    start->setText(look.text);
    start->setSymbol(look.symbol);
    start->setBusy(look.busy);
    start->setEnabled(look.enabled);
}

void DockerOffline::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The half-pixel inset keeps the antialiased edge inside the widget's bounds.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    painter.fillPath(shape, ViewTheme::primaryLabel(0.03));
}
