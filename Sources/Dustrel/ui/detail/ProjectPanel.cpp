/*
 * Shows an item's project as a rounded panel with an advice banner and a grid of facts. Both model
 * signals lead to follow(), which finds the item by id in the current result and hands it to
 * setItem(), and that rebuilds the panel. rebuild() replaces the whole content widget instead of
 * updating labels, so content, location and shownFacts always belong to the same build.
 * factTexts() and bannerTexts() read back what that build shows.
 */
#include "ui/detail/ProjectPanel.h"

#include "app/AgeLabel.h"
#include "model/PathUtil.h"
#include "ui/kit/AgeLabelView.h"
#include "ui/kit/AgentBadge.h"
#include "ui/detail/ProjectPanelText.h"
#include "ui/kit/SheetParts.h"
#include "ui/kit/Spinner.h"
#include "ui/kit/ViewTheme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

using namespace ProjectPanelText;

ProjectPanel::ProjectPanel(AppModel* m, const CleanupItem& i, QWidget* parent)
    : QWidget(parent), model(m), item(i) {
    column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    connect(model, &AppModel::resultChanged, this, &ProjectPanel::follow);
    connect(model, &AppModel::modelChanged, this, &ProjectPanel::follow);
    rebuild();
}

QString ProjectPanel::reason(const ProjectInfo& info) {
    // The qualifier is needed: inside the class a plain reason() would find this method and call
    // itself without end.
    return ProjectPanelText::reason(info);
}

// Without a result, or when the item's id is no longer in it, the panel goes on showing the last
// item it had.
void ProjectPanel::follow() {
    if (!model->result()) return;
    for (const CleanupItem& candidate : model->result()->items)
        if (candidate.id == item.id) {
            setItem(candidate);
            return;
        }
}

void ProjectPanel::setItem(const CleanupItem& fresh) {
    item = fresh;
    rebuild();
}

QList<QPair<QString, QString>> ProjectPanel::factTexts() const {
    return shownFacts;
}

QStringList ProjectPanel::bannerTexts() const {
    QStringList texts;
    // The search starts at the current content, so labels of an earlier build still waiting for
    // deletion aren't reported.
    if (!content) return texts;
    for (const QLabel* label : content->findChildren<QLabel*>(QStringLiteral("banner")))
        texts << label->text();
    return texts;
}

void ProjectPanel::rebuild() {
    if (content) {
        // The deletion waits for the event loop, so the old content is hidden first; a hidden
        // widget takes no room in the column beside its replacement.
        content->hide();
        content->deleteLater();
    }
    shownFacts.clear();
    content = new QWidget(this);
    column->addWidget(content);
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(16, 16, 16, 16);
    stack->setSpacing(14);

    // Banner: the advice and the agents found.
    auto* banner = new QHBoxLayout;
    banner->setSpacing(10);
    // Until the item carries project information a spinner and a waiting text stand in; the
    // rebuild after a later follow() swaps them for the advice.
    if (!item.project) {
        banner->addWidget(new Spinner(16, content));
        QLabel* waiting = SheetParts::label(waitingText(), ViewTheme::font(13), ViewTheme::secondaryLabel());
        waiting->setObjectName(QStringLiteral("banner"));
        banner->addWidget(waiting);
    } else {
        const Banner look = ProjectPanelText::banner(item.project->verdict());
        banner->addWidget(new SymbolView(look.symbol, 22, SheetTone::color(look.tone), content));
        auto* words = new QVBoxLayout;
        words->setSpacing(2);
        QLabel* title =
            SheetParts::label(look.title, ViewTheme::font(13.5, QFont::DemiBold), ViewTheme::primaryLabel());
        // One line; a long reason is cut by the panel's edge rather than widening it.
        QLabel* why =
            SheetParts::label(reason(*item.project), ViewTheme::font(11.5), ViewTheme::secondaryLabel());
        why->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        // The text may be cut off in the panel, so the tooltip repeats it in full.
        why->setToolTip(why->text());
        title->setObjectName(QStringLiteral("banner"));
        why->setObjectName(QStringLiteral("banner"));
        words->addWidget(title);
        words->addWidget(why);
        banner->addLayout(words, 1);
    }
    // Pushes the spinner and waiting text to the left; with a project, the stretching words column
    // fills that space and moves the badges to the right.
    if (!item.project) banner->addStretch(1);
    if (item.project)
        for (const QString& agent : item.project->aiTools)
            banner->addWidget(new AgentBadge(agent, content));
    // Joining the layout of `content` makes that widget the parent of the labels made without one,
    // and this is how bannerTexts() finds them.
    stack->addLayout(banner);

    // Facts, three to a row.
    auto* grid = new QGridLayout;
    grid->setVerticalSpacing(14);
    // The three columns are set up whatever the number of facts, so two facts still take a third
    // of the width each.
    for (int c = 0; c < 3; ++c) {
        grid->setColumnStretch(c, 1);
        grid->setColumnMinimumWidth(c, 10);
    }
    // The old link goes away with the old content. Clearing the pointer keeps eventFilter() from
    // comparing against it when the new facts have no location.
    location = nullptr;
    const QList<Fact> list = facts(item);
    for (qsizetype i = 0; i < list.size(); ++i) {
        const Fact& fact = list[i];
        auto* cell = new QWidget(content);
        auto* cellColumn = new QVBoxLayout(cell);
        cellColumn->setContentsMargins(0, 0, 0, 0);
        cellColumn->setSpacing(3);
        cellColumn->addWidget(SheetParts::label(fact.label, ViewTheme::font(10.5, QFont::DemiBold),
                                                ViewTheme::secondaryLabel()));
        QString shown = fact.value;
        switch (fact.kind) {
        case Fact::Kind::location: {
            auto* link = new ElidedLabel(fact.value, ViewTheme::monospacedFont(12),
                                         SheetTone::color(fact.tone), ElidedLabel::Cut::head, 1, cell);
            link->setToolTip(revealTooltip(item));
            // The hand cursor appears only when there is a path to reveal, the same test that
            // eventFilter() makes on a click.
            if (revealPath(item)) link->setCursor(Qt::PointingHandCursor);
            // The label's mouse events pass through this panel's eventFilter(), which does the
            // revealing.
            link->installEventFilter(this);
            location = link;
            cellColumn->addWidget(link);
            break;
        }
        case Fact::Kind::age: {
            auto* age = new AgeLabelView(fact.date, 180, true, cell);
            // An age fact has to carry a date, as it is dereferenced unchecked. The label's text
            // replaces fact.value in what factTexts() returns.
            shown = AgeLabel::text(*fact.date);
            cellColumn->addWidget(age, 0, Qt::AlignLeft);
            break;
        }
        case Fact::Kind::text:
            cellColumn->addWidget(
                SheetParts::label(fact.value, ViewTheme::font(12.5), SheetTone::color(fact.tone), true));
            break;
        }
        // Keeps label and value at the top of the cell when a neighbour in the same row is taller.
        cellColumn->addStretch(1);
        shownFacts << qMakePair(fact.label, shown);
        // Fills row by row: the fifth fact, i = 4, goes to row 1, column 1, counted from 0.
        grid->addWidget(cell, int(i / 3), int(i % 3));
    }
    stack->addLayout(grid);
    // The new facts may need another height, so the parent layout is told to ask again.
    updateGeometry();
}

bool ProjectPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == location && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (const std::optional<QString> path = revealPath(item)) PathUtil::reveal(*path);
        // A left release on the link is used up even when there is no path to reveal.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void ProjectPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The half-pixel inset keeps the 1-pixel border inside the widget, where it isn't cut off; the
    // fill uses the same shape.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    painter.fillPath(shape, ViewTheme::primaryLabel(0.03));
    painter.strokePath(shape, QPen(ViewTheme::color(Theme::border()), 1));
}
