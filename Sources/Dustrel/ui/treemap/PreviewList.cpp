/*
 * Builds the popover's content: a header with the total, a divider and a scrolling column of
 * items. The items are sorted once, and the header and rows both work from that sorted list. The
 * rows are a single widget that stores where each item starts and paints the exposed ones through
 * PreviewItem's static functions. Its minimum height is set on construction, and the list then
 * uses it to choose the scroll bar and the visible height.
 */
#include "ui/treemap/PreviewList.h"

#include "model/Bytes.h"
#include "ui/kit/SheetParts.h"
#include "ui/kit/ViewTheme.h"
#include "ui/treemap/PreviewItem.h"
#include "ui/treemap/PreviewText.h"

#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {
constexpr qreal pad = 14;

QFont titleFont() {
    return ViewTheme::font(13, QFont::DemiBold);
}
QFont totalFont() {
    return ViewTheme::monospacedFont(15, QFont::Bold);
}
QFont summaryFont() {
    return ViewTheme::font(11.5);
}

// Title, total and the count line.
class Header : public QWidget {
public:
    // The total and summary are turned into text once here, so repainting does not add up the
    // items again.
    Header(const QString& title, const QList<CleanupItem>& items, const QColor& color, QWidget* parent)
        : QWidget(parent), title(title), total(Bytes::format(PreviewText::totalBytes(items))),
          summary(PreviewText::summary(items)), color(color) {
        // With a first line of 19 and a summary line of 14 this gives 28 + 19 + 4 + 14 = 65, the
        // same steps paintEvent takes.
        setFixedHeight(qCeil(2 * pad + rowHeight() + 4 + QFontMetricsF(summaryFont()).height()));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal row = rowHeight();
        const qreal left = pad, right = width() - pad;
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(QRectF(left, pad + (row - 8) / 2, 8, 8));
        const QFontMetricsF totalMetrics(totalFont()), titleMetrics(titleFont());
        const qreal totalWidth = totalMetrics.horizontalAdvance(total);
        p.setPen(ViewTheme::primaryLabel());
        p.setFont(totalFont());
        p.drawText(
            QPointF(right - totalWidth, pad + (row - totalMetrics.height()) / 2 + totalMetrics.ascent()),
            total);
        p.setFont(titleFont());
        // Skips the dot, 8 wide, and a gap of 6.
        const qreal titleLeft = left + 8 + 6;
        p.drawText(QPointF(titleLeft, pad + (row - titleMetrics.height()) / 2 + titleMetrics.ascent()),
                   titleMetrics.elidedText(title, Qt::ElideRight,
                                           std::max(0.0, right - totalWidth - 6 - titleLeft)));
        const QFontMetricsF summaryMetrics(summaryFont());
        p.setFont(summaryFont());
        p.setPen(ViewTheme::secondaryLabel());
        p.drawText(QPointF(left, pad + row + 4 + summaryMetrics.ascent()),
                   summaryMetrics.elidedText(summary, Qt::ElideRight, right - left));
    }

private:
    // The tallest of the dot and the two fonts, so either text can be centred on the line without
    // being clipped.
    static qreal rowHeight() {
        return std::max({8.0, QFontMetricsF(titleFont()).height(), QFontMetricsF(totalFont()).height()});
    }
    QString title, total, summary;
    QColor color;
};

// The rows, each followed by a divider indented on its leading side. Row
// offsets are computed once; painting visits only the rows in the exposed area.
class Rows : public QWidget {
public:
    // tops holds the start of each row plus one final entry for the end. Row heights of 105 and
    // 69, each with 1 for the divider, give 0, 106, 176.
    Rows(const QList<CleanupItem>& items, QWidget* parent) : QWidget(parent), items(items) {
        qreal y = 0;
        tops.reserve(items.size() + 1);
        for (const auto& item : items) {
            tops.append(y);
            y += PreviewItem::height(item, PreviewList::shown) + 1;
        }
        // The extra entry lets paintEvent read tops[i + 1] for the last row too.
        tops.append(y);
        setMinimumHeight(qCeil(y));
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter p(this);
        const QRectF exposed = event->rect();
        // Finds the first row starting below the exposed top and steps back one, to the row that
        // contains it. With tops 0, 106, 176 and an exposed top of 150 it finds index 2 and starts
        // at row 1. This relies on tops being in ascending order.
        auto first = std::upper_bound(tops.begin(), tops.end(), exposed.top());
        qsizetype i = std::max<qsizetype>(0, (first - tops.begin()) - 1);
        for (; i < items.size() && tops[i] < exposed.bottom(); ++i) {
            // Takes the divider's pixel off again, leaving the height PreviewItem asked for.
            const qreal rowHeight = tops[i + 1] - tops[i] - 1;
            PreviewItem::paint(p, QRectF(0, tops[i], width(), rowHeight), items[i], PreviewList::shown);
            p.fillRect(QRectF(pad, tops[i] + rowHeight, width() - pad, 1), ViewTheme::color(Theme::border()));
        }
    }

private:
    QList<CleanupItem> items;
    QList<qreal> tops;
};

} // namespace

PreviewList::PreviewList(AppModel* model, const QString& title, const QList<CleanupItem>& items,
                         const QColor& color, QWidget* parent)
    : QWidget(parent), model(model), sortedItems(PreviewText::sorted(items)) {
    setFixedWidth(fixedWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new Header(title, sortedItems, color, this));
    layout->addWidget(SheetParts::divider(this));

    // Created before the scroll area because its minimum height decides the scroll bar policy
    // below. setWidget later hands its ownership to the scroll area.
    auto* rows = new Rows(sortedItems, this);
    scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Scroll indicators only when the rows do not fit.
    scroll->setVerticalScrollBarPolicy(rows->minimumHeight() > maximumListHeight ? Qt::ScrollBarAlwaysOn
                                                                                 : Qt::ScrollBarAlwaysOff);
    // Makes the rows follow the viewport's width; their minimum height stops them from being
    // squeezed, so a long list scrolls instead.
    scroll->setWidgetResizable(true);
    scroll->setWidget(rows);
    scroll->viewport()->setAutoFillBackground(false);
    // Must come after setWidget, which turns this property on for the widget it is given.
    rows->setAutoFillBackground(false);
    // Rows 300 high get 300 and no bar; rows 900 high get 440 and scroll.
    scroll->setFixedHeight(std::min(rows->minimumHeight(), maximumListHeight));
    layout->addWidget(scroll);
}
