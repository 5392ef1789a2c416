/*
 * Supplies the helpers and small widgets from which sheets are built, together with a filter that
 * controls how a sheet is dismissed. Text colour travels through the widget palette: setColor
 * writes it, and ElidedLabel reads it back when painting. ElidedLabel passes both measuring and
 * painting through linesFor, so the height it asks for matches the lines it draws. fitHeight runs
 * after the sheet has its width and content, and again when the content changes. DismissGuard sits
 * on the sheet and its top-level window and asks the sheet's callbacks about Escape and close
 * events.
 */
#include "ui/kit/SheetParts.h"

#include "ui/kit/Symbols.h"
#include "ui/kit/ViewTheme.h"

#include <QCloseEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLayout>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <cmath>

QLabel* SheetParts::label(const QString& text, const QFont& font, const QColor& color, bool wraps,
                          QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setFont(font);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(wraps);
    setColor(l, color);
    return l;
}

QLabel* SheetParts::label(const QString& text, const QFont& font, const QColor& color, QWidget* parent) {
    return label(text, font, color, false, parent);
}

// Starts from the widget's current palette, so the other roles survive. Writing all three groups
// keeps the colour the same when the window loses focus or the widget is disabled; otherwise the
// style's greyed text would show.
void SheetParts::setColor(QWidget* widget, const QColor& color) {
    QPalette p = widget->palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::WindowText, color);
        p.setColor(group, QPalette::Text, color);
    }
    widget->setPalette(p);
}

namespace {
class Divider : public QWidget {
public:
    explicit Divider(QWidget* parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), ViewTheme::color(Theme::border()));
    }
};
} // namespace

QWidget* SheetParts::divider(QWidget* parent) {
    return new Divider(parent);
}

void SheetParts::paintAsSheet(QWidget* sheet) {
    sheet->setPalette(ViewTheme::palette());
    sheet->setAutoFillBackground(true);
}

// Measures at minimumWidth because the sheet may not have been laid out yet and its current width
// could be meaningless. The fixed width must therefore be set first. A sheet without a layout
// keeps its height.
void SheetParts::fitHeight(QWidget* sheet) {
    QLayout* layout = sheet->layout();
    if (!layout) return;
    // Drops cached size hints, so content changed since the last layout pass is measured afresh.
    layout->invalidate();
    const int width = sheet->minimumWidth();
    // Wrapping labels make the layout's height depend on its width; the plain size hint would
    // assume their preferred width instead.
    const int height =
        layout->hasHeightForWidth() ? layout->totalHeightForWidth(width) : layout->totalSizeHint().height();
    sheet->setFixedHeight(height);
}

// ---------------------------------------------------------------- SymbolView

SymbolView::SymbolView(const QString& n, qreal p, const QColor& c, QWidget* parent)
    : QWidget(parent), name(n), points(p), color(c) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SymbolView::setSymbol(const QString& n, const QColor& c) {
    name = n;
    color = c;
    update();
}

// Can only widen the box, since sizeHint takes the larger of this and the symbol's side. At 13
// points the side is 16, so a width of 24 gives a 24 by 16 box with the symbol 4 in from the left,
// while a width of 10 changes nothing.
void SymbolView::setBoxWidth(qreal width) {
    boxWidth = width;
    updateGeometry();
}

QSize SymbolView::sizeHint() const {
    const qreal side = Symbols::side(points);
    return QSize(int(std::ceil(std::max(side, boxWidth))), int(std::ceil(side)));
}

void SymbolView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = Symbols::side(points);
    const QRectF box((width() - side) / 2, (height() - side) / 2, side, side);
    Symbols::paint(painter, box, name, color, points);
}

// ---------------------------------------------------------------- ElidedLabel

ElidedLabel::ElidedLabel(const QString& text, const QFont& font, const QColor& color, Cut c, int lines,
                         QWidget* parent)
    : QWidget(parent), full(text) {
    setFont(font);
    SheetParts::setColor(this, color);
    setMode(c, lines);
}

void ElidedLabel::setMode(Cut c, int lines) {
    cut = c;
    // linesFor cuts when its list holds maxLines - 1 lines, so a value below 1 would never match
    // and the text would run on uncut.
    maxLines = std::max(1, lines);
    // Ignored stops a long text from forcing its full width on the layout. A single line has a
    // fixed height, while several lines let the layout ask heightForWidth.
    QSizePolicy policy(QSizePolicy::Ignored, maxLines > 1 ? QSizePolicy::Preferred : QSizePolicy::Fixed);
    policy.setHeightForWidth(maxLines > 1);
    setSizePolicy(policy);
    updateGeometry();
    update();
}

void ElidedLabel::setAlignment(Qt::Alignment h) {
    horizontal = h & Qt::AlignHorizontal_Mask;
    update();
}

void ElidedLabel::setText(const QString& text) {
    if (text == full) return;
    full = text;
    updateGeometry();
    update();
}

// Splits the text into the lines that fit `width`. A single line is elided according to `cut`,
// with newlines turned into spaces; several lines are wrapped and only the last is elided, at its
// end whatever `cut` says.
QStringList ElidedLabel::linesFor(qreal width) const {
    const QFontMetricsF metrics(font());
    const QString flat = maxLines == 1 ? QString(full).replace(QLatin1Char('\n'), QLatin1Char(' ')) : full;
    if (maxLines == 1) {
        const Qt::TextElideMode mode = cut == Cut::middle ? Qt::ElideMiddle
                                       : cut == Cut::head ? Qt::ElideLeft
                                                          : Qt::ElideRight;
        return {metrics.elidedText(flat, mode, width)};
    }
    QTextLayout layout(flat, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        // The line is laid out here, so its start and length may be read only after this call.
        line.setLineWidth(width);
        // With maxLines at 3, two wrapped lines are already stored when the third is created; that
        // one takes everything from its start onwards, and elidedText leaves it whole if it fits.
        if (lines.size() == maxLines - 1) {
            // The last line takes the rest of the text, cut at its end.
            lines << metrics.elidedText(flat.mid(line.textStart()).simplified(), Qt::ElideRight, width);
            break;
        }
        // Trimming drops the space left at a wrap, which would otherwise shift centred or
        // right-aligned lines.
        lines << flat.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

QStringList ElidedLabel::shownLines() const {
    return linesFor(std::max(1, width()));
}

// The width is that of the whole uncut text, plus one against rounding. For several lines the
// height reflects the current width, so it changes as the widget is resized.
QSize ElidedLabel::sizeHint() const {
    const QFontMetricsF metrics(font());
    const int lines = maxLines > 1 ? int(linesFor(std::max(1, width())).size()) : 1;
    return QSize(int(std::ceil(metrics.horizontalAdvance(full))) + 1,
                 int(std::ceil(metrics.height() * std::max(1, lines))));
}

QSize ElidedLabel::minimumSizeHint() const {
    return QSize(10, int(std::ceil(QFontMetricsF(font()).height())));
}

int ElidedLabel::heightForWidth(int width) const {
    const QFontMetricsF metrics(font());
    return int(std::ceil(metrics.height() * std::max<qsizetype>(1, linesFor(width).size())));
}

// Draws from the top in steps of metrics.height(), the same step heightForWidth multiplies by, so
// a widget of that height shows each line in full.
void ElidedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    const QFontMetricsF metrics(font());
    qreal y = 0;
    for (const QString& line : shownLines()) {
        painter.drawText(QRectF(0, y, width(), metrics.height()), horizontal | Qt::AlignVCenter, line);
        y += metrics.height();
    }
}

// ---------------------------------------------------------------- RoundedPanel

RoundedPanel::RoundedPanel(qreal r, double opacity, bool border, QWidget* parent)
    : QWidget(parent), radius(r), fillOpacity(opacity), bordered(border) {}

void RoundedPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The half-pixel inset puts the one-pixel border on whole pixels; on the bare rectangle its
    // outer half would be clipped.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    painter.fillPath(shape, ViewTheme::primaryLabel(fillOpacity));
    if (bordered) painter.strokePath(shape, QPen(ViewTheme::color(Theme::border()), 1));
}

// ---------------------------------------------------------------- DismissGuard

DismissGuard::DismissGuard(QWidget* s, std::function<bool()> can, std::function<bool()> esc)
    : QObject(s), sheet(s), canDismiss(std::move(can)), escape(std::move(esc)) {
    // The guard is a child of the sheet and is deleted with it, so the raw sheet pointer stays
    // valid. Both callbacks are called without a check and must not be empty.
    sheet->installEventFilter(this);
    watchWindow();
}

void DismissGuard::watchWindow() {
    QWidget* top = sheet->window();
    if (top == window) return;
    if (window) window->removeEventFilter(this);
    window = top;
    if (window != sheet) window->installEventFilter(this);
}

bool DismissGuard::eventFilter(QObject* watched, QEvent* event) {
    // Reparenting or showing can put the sheet in a different top-level window, so the window is
    // looked up again before the event is judged.
    if (watched == sheet && (event->type() == QEvent::ParentChange || event->type() == QEvent::Show))
        watchWindow();
    if (watched != window && watched != sheet) return false;
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            // escape goes first, and when it handles the key canDismiss is not asked. If neither
            // stops the key, it carries on to its normal handling. A key the sheet ignores can
            // travel up to the window, so escape may be asked twice for one press.
            if (escape() || !canDismiss()) {
                event->accept();
                return true;
            }
        }
    }
    // Consuming the ignored event keeps it from the window's own closeEvent, and the window stays
    // open.
    if (event->type() == QEvent::Close && watched == window && !canDismiss()) {
        event->ignore();
        return true;
    }
    return false;
}
