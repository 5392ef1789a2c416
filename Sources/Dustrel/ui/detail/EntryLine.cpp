/*
 * Measures, hit-tests and paints one entry row by hand, without child widgets. layout() turns an
 * entry and a width into rectangles relative to the row's top left corner; paint() draws into
 * them, and hit() maps a point back to a part, which click() and toolTip() act on. All of them
 * must be given a Layout made for the same entry, pick state and width, or drawing and clicks
 * drift apart. EntryLineText decides what is said, this code where it goes.
 */
#include "ui/detail/EntryLine.h"

#include "model/Bytes.h"
#include "model/Localization.h"
#include "model/PathUtil.h"
#include "ui/detail/DetailTone.h"
#include "ui/detail/EntryLineText.h"
#include "ui/kit/AgeLabelView.h"
#include "ui/kit/CheckBox.h"
#include "ui/kit/Chip.h"
#include "ui/kit/DateText.h"
#include "ui/kit/FlowLayout.h"
#include "ui/kit/Symbols.h"
#include "ui/kit/ViewTheme.h"

#include <QFontMetricsF>
#include <QHash>
#include <QTextLayout>
#include <cmath>

namespace {
constexpr qreal padSide = 12, padVertical = 8, gap = 10;
// The right-hand columns have fixed widths, so ages, sizes and folder marks line up between rows
// of equal width; the text column gets what remains.
constexpr qreal leadWidth = 17, ageWidth = 130, sizeWidth = 76, revealSide = 22, minSpace = 10;
constexpr qreal textGap = 3, titleGap = 6, tagGap = 5, ageGap = 2;
constexpr qreal verdictPoints = 11, lockPoints = 11, revealPoints = 14;
constexpr int blockedMaxLines = 2;

// Fonts are made once: thousands of rows measure with them.
struct Fonts {
    QFont title = ViewTheme::font(12.5, QFont::Medium);
    QFont titleMono = ViewTheme::monospacedFont(12.5, QFont::Medium);
    QFont reason = ViewTheme::font(11.5);
    QFont detail = ViewTheme::font(11);
    QFont path = ViewTheme::monospacedFont(10.5);
    QFont blocked = ViewTheme::font(11);
    QFont dash = ViewTheme::font(10.5);
    QFont created = ViewTheme::font(10);
    QFont size = ViewTheme::monospacedFont(12.5, QFont::DemiBold);
    // Members are initialised in the order they are declared, so the heights must stay below the
    // fonts they measure. The larger of the two title heights is used, so a monospaced title does
    // not change the row's height.
    qreal titleHeight = std::max(QFontMetricsF(title).height(), QFontMetricsF(titleMono).height());
    qreal detailHeight = QFontMetricsF(detail).height();
    qreal pathHeight = QFontMetricsF(path).height();
    qreal dashHeight = QFontMetricsF(dash).height();
    qreal createdHeight = QFontMetricsF(created).height();
    qreal sizeHeight = QFontMetricsF(size).height();
};

const Fonts& fonts() {
    // Made at the first call rather than at program start, because fonts need the running Qt
    // application.
    static const Fonts f;
    return f;
}

// A text broken into lines of `width`; with a line limit the last line holds
// the rest, elided.
QStringList wrap(const QString& text, const QFont& font, qreal width, int maxLines) {
    QStringList lines;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // QTextLayout needs a positive width to make progress, hence the floor of 1.
        line.setLineWidth(std::max<qreal>(width, 1));
        // A maxLines of 0 means no limit. With 2, the first line is added normally and the second
        // takes everything from its start onward, elided only if it does not fit.
        if (maxLines > 0 && lines.size() == maxLines - 1) {
            const QString rest = text.mid(line.textStart()).simplified();
            lines.append(QFontMetricsF(font).elidedText(rest, Qt::ElideRight, width));
            break;
        }
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

// Reasons repeat across the entries of an item; each text is broken once per width.
QStringList wrapCached(const QString& text, const QFont& font, qreal width, int maxLines) {
    static QHash<QString, QStringList> cache;
    // Everything that affects the breaks is in the key, and the free text comes last so that it
    // cannot be mistaken for one of the other fields.
    const QString key = QString::number(width) + QLatin1Char(':') + QString::number(maxLines) +
                        QLatin1Char(':') + font.key() + QLatin1Char('\n') + text;
    auto it = cache.constFind(key);
    if (it != cache.constEnd()) return *it;
    // The cache is emptied in one go once it passes 50,000 texts, for instance after many changes
    // of width. Lists already handed out are copies and stay valid.
    if (cache.size() > 50'000) cache.clear();
    const QStringList lines = wrap(text, font, width, maxLines);
    cache.insert(key, lines);
    return lines;
}

// The key is the text as displayed, so callers pass the translated tag. The `true` must match the
// flag given to Chip::paint, or chips would be drawn in boxes measured for another form.
QSizeF chipSize(const QString& text) {
    static QHash<QString, QSizeF> cache;
    auto it = cache.constFind(text);
    if (it != cache.constEnd()) return *it;
    const QSizeF size = Chip::sizeFor(text, true);
    cache.insert(text, size);
    return size;
}

QString createdText(const QDateTime& created) {
    return translatedFormat(QStringLiteral("created %@"),
                            {DateText::withSkeleton(created, QStringLiteral("dMMMy"))});
}

QRectF centredIn(const QRectF& column, qreal height) {
    return QRectF(column.left(), column.top() + (column.height() - height) / 2, column.width(), height);
}
} // namespace

// Works in two passes: first the text column is stacked from y = 0 to learn its height, then the
// row's height is known and every part is moved to its centred place.
EntryLine::Layout EntryLine::layout(const CleanupEntry& e, bool canPick, qreal width) {
    const Fonts& f = fonts();
    Layout l;
    const bool hasLead = canPick || e.blocked.has_value();
    qreal x = padSide;
    const qreal right = width - padSide;
    if (hasLead) {
        // The height is still unknown here; the real rectangle is set near the end. The lead
        // column exists for a check box or a lock, and without either the text starts at the side
        // padding.
        l.lead = QRectF(x, 0, leadWidth, 0);
        x += leadWidth + gap;
    }
    const qreal fixedRight = gap + minSpace + gap + ageWidth + gap + sizeWidth + gap + revealSide;
    // For a width of 600 with a lead, x is 39, right is 588 and fixedRight is 278, which leaves
    // 271 for the text. The floor of 40 keeps the column usable in very narrow rows, where it may
    // then run into the age column.
    const qreal textWidth = std::max<qreal>(right - fixedRight - x, 40);

    // The text column, top to bottom.
    qreal y = 0;
    const qreal mark = Symbols::side(verdictPoints);
    if (e.verdict) l.verdict = QRectF(x, y + (f.titleHeight - mark) / 2, mark, mark);
    const qreal titleLeft = e.verdict ? x + mark + titleGap : x;
    // The verdict mark shortens the title from the left only. The lines below start at x again,
    // under the mark.
    l.title = QRectF(titleLeft, y, x + textWidth - titleLeft, f.titleHeight);
    y += f.titleHeight;
    if (e.reason) {
        l.reasonLines = wrapCached(*e.reason, f.reason, textWidth, 0);
        const qreal h = l.reasonLines.size() * QFontMetricsF(f.reason).lineSpacing();
        l.reason = QRectF(x, y + textGap, textWidth, h);
        y = l.reason.bottom();
    }
    // The reason, second line, tags and blocked text are each optional. A missing one adds neither
    // height nor gap, since textGap is added only together with a part.
    if (const auto second = EntryLineText::secondLine(e)) {
        const qreal h = second->isPath ? f.pathHeight : f.detailHeight;
        l.second = QRectF(x, y + textGap, textWidth, h);
        y = l.second.bottom();
    }
    if (!e.tags.isEmpty()) {
        QList<QSizeF> sizes;
        for (const auto& tag : e.tags)
            sizes.append(chipSize(translated(tag)));
        const QList<FlowLayout::Row> rows = FlowLayout::arrange(textWidth, sizes, tagGap);
        qreal rowTop = y + textGap;
        // Filled with empty rectangles first, so that l.tags has the same indexes as e.tags. hit()
        // returns such an index and toolTip() looks the tag up with it.
        for (int i = 0; i < e.tags.size(); ++i)
            l.tags.append(QRectF());
        for (const auto& row : rows) {
            qreal left = x;
            for (int index : row.items) {
                const QSizeF s = sizes[index];
                // A chip is centred in its flow row and cut to the column's width if its text is
                // longer than that.
                l.tags[index] = QRectF(left, rowTop + (row.height - s.height()) / 2,
                                       std::min(s.width(), textWidth), s.height());
                left += s.width() + tagGap;
            }
            rowTop += row.height + tagGap;
        }
        // Takes back the gap added after the last row of chips.
        y = rowTop - tagGap;
    }
    if (e.blocked) {
        l.blockedLines = wrapCached(*e.blocked, f.blocked, textWidth, blockedMaxLines);
        const qreal h = l.blockedLines.size() * QFontMetricsF(f.blocked).lineSpacing();
        l.blocked = QRectF(x, y + textGap, textWidth, h);
        y = l.blocked.bottom();
    }
    const qreal textHeight = y;

    // The age column.
    qreal ageHeight = 0;
    const EntryLineText::Age age = EntryLineText::age(e);
    const qreal ageLeft = right - revealSide - gap - sizeWidth - gap - ageWidth;
    // Must use the same arguments as the label drawn in paint(), or the space kept here would not
    // fit it.
    if (age == EntryLineText::Age::label) ageHeight = AgeLabelView::sizeFor(e.lastUsed, false).height();
    if (age == EntryLineText::Age::dash) ageHeight = f.dashHeight;
    const qreal createdHeight = e.created ? f.createdHeight : 0;
    // ageGap counts only when both the age and the creation date are present; with neither, the
    // column's height is 0.
    const qreal ageColumn = ageHeight + (ageHeight > 0 && createdHeight > 0 ? ageGap : 0) + createdHeight;

    // The tallest column sets the height. As revealSide is 22, no row is lower than 22 + 2 * 8 =
    // 38, and rounding up gives whole pixels.
    const qreal content =
        std::max({textHeight, ageColumn, f.sizeHeight, revealSide, hasLead ? leadWidth : qreal(0)});
    l.height = std::ceil(content + 2 * padVertical);

    // Everything is centred vertically in the row; the text column keeps its own stack.
    const qreal textTop = padVertical + (content - textHeight) / 2;
    l.text = QRectF(x, textTop, textWidth, textHeight);
    // These were placed from y = 0, so one shift moves the whole stack and keeps its spacing.
    for (QRectF* r : {&l.title, &l.reason, &l.second, &l.blocked, &l.verdict})
        if (!r->isNull()) r->translate(0, textTop);
    for (QRectF& r : l.tags)
        r.translate(0, textTop);
    if (hasLead) l.lead = QRectF(padSide, padVertical, leadWidth, content);
    const qreal ageTop = padVertical + (content - ageColumn) / 2;
    if (ageHeight > 0) l.age = QRectF(ageLeft, ageTop, ageWidth, ageHeight);
    // Measured from the bottom of the age column, so the date sits under the age, or alone at the
    // top when there is none.
    if (createdHeight > 0)
        l.created = QRectF(ageLeft, ageTop + ageColumn - createdHeight, ageWidth, createdHeight);
    l.size = centredIn(QRectF(ageLeft + ageWidth + gap, padVertical, sizeWidth, content), f.sizeHeight);
    l.reveal = centredIn(QRectF(right - revealSide, padVertical, revealSide, content), revealSide);
    return l;
}

// The order decides overlaps: the verdict mark and the tags lie inside l.text, so they are tested
// before it. The bottom edge is excluded, so a point on the border of two stacked rows belongs to
// the lower one.
EntryLine::Hit EntryLine::hit(const Layout& l, const CleanupEntry& e, const QPointF& p) {
    if (p.y() < 0 || p.y() >= l.height) return {};
    if (l.reveal.contains(p) && EntryLineText::isRevealable(e)) return {Part::reveal};
    // Two extra pixels on each side make the narrow lead column easier to hit.
    if (!l.lead.isNull() && l.lead.adjusted(-2, 0, 2, 0).contains(p))
        return {e.blocked ? Part::lock : Part::checkBox};
    if (!l.verdict.isNull() && l.verdict.contains(p)) return {Part::verdict};
    for (int i = 0; i < l.tags.size(); ++i)
        if (l.tags[i].contains(p)) return {Part::tag, i};
    if (l.text.contains(p)) return {Part::text};
    // Only a known last use counts as an age hit, so the dash falls through to the plain row.
    if (!l.age.isNull() && l.age.contains(p) && e.lastUsed) return {Part::age};
    return {Part::row};
}

// The optionals and the tag index are checked again, so a hit that does not match the entry gives
// an empty text instead of a bad access.
QString EntryLine::toolTip(const CleanupEntry& e, const Hit& hit) {
    switch (hit.part) {
    case Part::lock:
        return e.blocked.value_or(QString());
    case Part::verdict:
        return e.verdict ? VerdictInfo::label(*e.verdict) : QString();
    case Part::tag:
        return hit.tag >= 0 && hit.tag < e.tags.size() ? e.tags[hit.tag] : QString();
    case Part::text:
        return EntryLineText::tooltip(e);
    case Part::age:
        return e.lastUsed ? AgeLabelView::tooltip(*e.lastUsed) : QString();
    case Part::reveal:
        return translated(QStringLiteral("Show in File Manager"));
    case Part::none:
    case Part::row:
    case Part::checkBox:
        break;
    }
    return {};
}

void EntryLine::click(const Layout& l, const QPointF& point) const {
    const Hit h = hit(l, entry, point);
    if (h.part == Part::none) return;
    if (h.part == Part::reveal) {
        PathUtil::reveal(entry.path);
        return;
    }
    // Anywhere in the row other than the folder mark toggles the pick, not just the check box. A
    // row that cannot be picked, or has no toggle set, ignores the click.
    if (canPick && toggle) toggle();
}

void EntryLine::paint(QPainter& painter, const QRectF& rect, const Layout& l) const {
    const Fonts& f = fonts();
    painter.save();
    // Moves the origin to the row's corner, because the layout's rectangles are relative to it.
    // The restore at the end undoes this for the next row.
    painter.translate(rect.topLeft());
    const QRectF row(0, 0, rect.width(), l.height);
    // The pick's tint wins over the hover's; the two are never laid over each other.
    if (picked)
        painter.fillRect(row, ViewTheme::systemRed(0.06));
    else if (hovering)
        painter.fillRect(row, ViewTheme::primaryLabel(0.03));

    if (canPick)
        CheckBox::paint(painter, l.lead, picked);
    else if (entry.blocked)
        Symbols::paint(painter, centredIn(l.lead, Symbols::side(lockPoints)), QStringLiteral("lock.fill"),
                       ViewTheme::tertiaryLabel(), lockPoints);

    if (entry.verdict)
        Symbols::paint(painter, l.verdict, EntryLineText::verdictSymbol(entry.verdict),
                       DetailToneColor::color(EntryLineText::verdictTone(entry.verdict)), verdictPoints);
    const QFont titleFont = EntryLineText::titleIsMonospaced(entry) ? f.titleMono : f.title;
    painter.setFont(titleFont);
    painter.setPen(ViewTheme::primaryLabel());
    // Elided in the middle, so both the start and the end of a long name stay readable.
    painter.drawText(
        l.title, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
        QFontMetricsF(titleFont).elidedText(EntryLineText::title(entry), Qt::ElideMiddle, l.title.width()));

    const auto drawLines = [&](const QStringList& lines, const QRectF& box, const QFont& font,
                               const QColor& c) {
        painter.setFont(font);
        painter.setPen(c);
        // The same line spacing as in layout(), so the lines fill exactly the box that was
        // measured for them.
        const qreal lh = QFontMetricsF(font).lineSpacing();
        for (int i = 0; i < lines.size(); ++i)
            painter.drawText(QRectF(box.left(), box.top() + i * lh, box.width(), lh),
                             Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, lines[i]);
    };
    if (entry.reason) {
        const DetailTone tone = EntryLineText::reasonTone(entry);
        // A reason in the primary tone is dimmed to 0.75 to stay behind the title; other tones
        // keep full strength.
        drawLines(l.reasonLines, l.reason, f.reason,
                  DetailToneColor::color(tone, tone == DetailTone::primary ? 0.75 : 1.0));
    }
    if (const auto second = EntryLineText::secondLine(entry)) {
        const QFont font = second->isPath ? f.path : f.detail;
        painter.setFont(font);
        painter.setPen(ViewTheme::secondaryLabel());
        painter.drawText(l.second, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         QFontMetricsF(font).elidedText(second->text, Qt::ElideMiddle, l.second.width()));
    }
    for (int i = 0; i < entry.tags.size() && i < l.tags.size(); ++i)
        Chip::paint(painter, l.tags[i], translated(entry.tags[i]), color(entry.tags[i]), true);
    if (entry.blocked) drawLines(l.blockedLines, l.blocked, f.blocked, ViewTheme::color(Theme::review()));

    switch (EntryLineText::age(entry)) {
    case EntryLineText::Age::label: {
        const QSizeF s = AgeLabelView::sizeFor(entry.lastUsed, false);
        // The label's own width is used to push it against the column's right edge, in line with
        // the dash and the creation date.
        AgeLabelView::paint(painter,
                            QRectF(l.age.right() - s.width(), l.age.top(), s.width(), l.age.height()),
                            entry.lastUsed, idleDays, false);
        break;
    }
    case EntryLineText::Age::dash:
        painter.setFont(f.dash);
        painter.setPen(ViewTheme::tertiaryLabel());
        painter.drawText(l.age, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("—"));
        break;
    case EntryLineText::Age::none:
        break;
    }
    if (entry.created) {
        painter.setFont(f.created);
        painter.setPen(ViewTheme::tertiaryLabel());
        painter.drawText(l.created, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                         createdText(*entry.created));
    }

    painter.setFont(f.size);
    painter.setPen(ViewTheme::primaryLabel());
    painter.drawText(l.size, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                     Bytes::format(entry.size));

    // Drawn under the same condition that hit() tests, so a visible mark can be clicked. It is
    // faint until the row is hovered.
    if (EntryLineText::isRevealable(entry))
        Symbols::paint(painter, l.reveal, QStringLiteral("folder"),
                       ViewTheme::secondaryLabel(hovering ? 1 : 0.35), revealPoints);
    painter.restore();
}

QColor EntryLine::color(const QString& tag) {
    return DetailToneColor::color(EntryLineText::tagTone(tag));
}
