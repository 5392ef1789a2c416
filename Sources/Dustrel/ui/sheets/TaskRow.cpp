/*
 * Builds one row of a task list: icon, title, subtitle, size and status mark on one line, and a
 * box of command output underneath. The constructor creates the widgets once with empty text, then
 * refresh() fills them from the task copy in current; setTask() replaces that copy and runs
 * refresh() again. A left click flips expanded, but the box shows only while canExpand() also
 * agrees. The text box derives its height from its width, so the layout can give it room for its
 * wrapped lines.
 */
#include "ui/sheets/TaskRow.h"

#include "model/Bytes.h"
#include "ui/kit/BrandIcon.h"
#include "ui/kit/SheetParts.h"
#include "ui/kit/Spinner.h"
#include "ui/kit/ViewTheme.h"
#include "ui/sheets/CleanupSheetText.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>
#include <cmath>
#include <memory>

using namespace CleanupSheetText;

namespace {
// Side of the square that symbol and spinner share, so swapping one for the other does not shift
// the size label.
constexpr qreal markBox = 20;

// Command output as it was written: selectable, wrapped at the box's width
// (inside long words and paths too, which a label would push past the edge)
// and as tall as its lines; the task list scrolls, not the box.
class OutputText : public QTextEdit {
public:
    explicit OutputText(QWidget* parent) : QTextEdit(parent) {
        setReadOnly(true);
        setTextInteractionFlags(Qt::TextSelectableByMouse);
        setFocusPolicy(Qt::ClickFocus);
        setFrameShape(QFrame::NoFrame);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setLineWrapMode(QTextEdit::WidgetWidth);
        setFont(ViewTheme::monospacedFont(10.5));
        SheetParts::setColor(this, ViewTheme::primaryLabel());
        viewport()->setAutoFillBackground(false);
        document()->setDocumentMargin(0);
        QTextOption option = document()->defaultTextOption();
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        document()->setDefaultTextOption(option);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    bool hasHeightForWidth() const override { return true; }
    // Measures on a clone, because a new text width on the shown document would rewrap it in the
    // middle of a layout query. The width is kept at 1 or more, as a negative one would turn
    // wrapping off, and the height is rounded up so that 40.2 becomes 41 and the last line is not
    // cut.
    int heightForWidth(int width) const override {
        const std::unique_ptr<QTextDocument> copy(document()->clone());
        copy->setDefaultFont(font());
        copy->setDefaultTextOption(document()->defaultTextOption());
        copy->setDocumentMargin(0);
        copy->setTextWidth(std::max(1, width));
        return int(std::ceil(copy->size().height()));
    }
    // A very narrow box would wrap into a huge height, so the hint is measured at a width of at
    // least 100.
    QSize sizeHint() const override {
        const int w = std::max(width(), 100);
        return QSize(w, heightForWidth(w));
    }
    QSize minimumSizeHint() const override { return QSize(0, fontMetrics().height()); }

protected:
    void resizeEvent(QResizeEvent* event) override {
        // A new layout is requested only while the height is off, so the resize that brings the
        // right height ends the cycle.
        QTextEdit::resizeEvent(event);
        // Another width wraps into another number of lines.
        if (height() != heightForWidth(width())) updateGeometry();
    }
};
} // namespace

TaskRow::TaskRow(const CleanupTask& task, QWidget* parent) : QWidget(parent), current(task) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(6);

    auto* line = new QHBoxLayout;
    line->setSpacing(10);
    icon = new BrandIcon(task.item.brand, 22, this);
    line->addWidget(icon, 0, Qt::AlignVCenter);

    auto* words = new QVBoxLayout;
    words->setSpacing(1);
    title = new ElidedLabel({}, ViewTheme::font(13, QFont::Medium), ViewTheme::primaryLabel(),
                            ElidedLabel::Cut::end, 1, this);
    subtitle =
        new ElidedLabel({}, ViewTheme::font(11), ViewTheme::secondaryLabel(), ElidedLabel::Cut::end, 1, this);
    words->addWidget(title);
    words->addWidget(subtitle);
    line->addLayout(words, 1);

    size = SheetParts::label({}, ViewTheme::monospacedFont(12.5, QFont::Medium), ViewTheme::primaryLabel(),
                             false, this);
    line->addWidget(size, 0, Qt::AlignVCenter);

    // Symbol and spinner lie on top of each other in this holder, without a layout. It keeps its
    // size when one of them hides, and it carries the tooltip for both.
    auto* markHolder = new QWidget(this);
    markHolder->setFixedSize(int(markBox), int(markBox));
    mark = new SymbolView({}, 13, ViewTheme::tertiaryLabel(), markHolder);
    mark->setGeometry(0, 0, int(markBox), int(markBox));
    spinner = new Spinner(12, markHolder);
    // Centres the spinner: (20 - 12) / 2 puts it 4 from the left and the top.
    spinner->setGeometry(int((markBox - 12) / 2), int((markBox - 12) / 2), 12, 12);
    line->addWidget(markHolder, 0, Qt::AlignVCenter);
    column->addLayout(line);

    outputBox = new RoundedPanel(6, 0.05, false, this);
    auto* boxLayout = new QVBoxLayout(outputBox);
    boxLayout->setContentsMargins(8, 8, 8, 8);
    output = new OutputText(outputBox);
    boxLayout->addWidget(output);
    column->addWidget(outputBox);
    outputBox->hide();
    // Comes last, because refresh() writes to all the widgets created above.
    refresh();
}

void TaskRow::setTask(const CleanupTask& task) {
    current = task;
    refresh();
}

bool TaskRow::showsOutput() const {
    return expanded && canExpand(current);
}

QString TaskRow::subtitleText() const {
    return subtitle->text();
}

QString TaskRow::markSymbol() const {
    // isVisibleTo() leaves out whether the row itself is on screen, so the answer also holds for a
    // row that has not been shown.
    return spinner->isVisibleTo(this) ? QString() : mark->symbol();
}

QString TaskRow::markTooltip() const {
    return mark->parentWidget()->toolTip();
}

void TaskRow::refresh() {
    const CleanupItem& item = current.item;
    icon->setBrand(item.brand);
    title->setText(item.title);

    const Subtitle sub = CleanupSheetText::subtitle(current);
    subtitle->setFont(sub.monospaced ? ViewTheme::monospacedFont(11) : ViewTheme::font(11));
    // Monospaced text is cut in the middle and keeps both its ends; other text loses its end.
    subtitle->setMode(sub.monospaced ? ElidedLabel::Cut::middle : ElidedLabel::Cut::end, sub.maxLines);
    subtitle->setText(sub.text);

    size->setText(CleanupSheetText::figure(current));
    SheetParts::setColor(size, SheetTone::color(sizeTone(current.status)));

    const StatusMark status = statusMark(current.status);
    mark->setSymbol(status.symbol, SheetTone::color(status.tone));
    mark->setVisible(!status.spinner);
    spinner->setVisible(status.spinner);
    mark->parentWidget()->setToolTip(status.tooltip);

    // Setting the text would drop the user's selection, so an update that leaves the output as it
    // was does not touch it.
    if (output->toPlainText() != current.output) {
        output->setPlainText(current.output);
        output->updateGeometry();
    }
    outputBox->setVisible(showsOutput());
    setCursor(canExpand(current) ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void TaskRow::mousePressEvent(QMouseEvent* event) {
    // An accepted press makes the row receive the matching release; the default handler would pass
    // the press on to the parent.
    event->accept();
}

void TaskRow::mouseReleaseEvent(QMouseEvent* event) {
    // Letting go outside the row cancels the click.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
    if (!canExpand(current)) return;
    expanded = !expanded;
    outputBox->setVisible(showsOutput());
    emit expandedChanged();
}
