/*
 * Builds the recommendations card and keeps it in step with AppModel: a title with a two-way
 * switch, a scrolling list and a footer with the selection and its actions. Model signals lead
 * either to a full relayout of the list or to a refresh of the footer alone. A relayout only
 * computes positions; placing then makes row widgets near the visible part, drops the others and
 * pins the headers, and scrolling repeats just that step. After the rows are placed, the list
 * calls back into the card, which restores the Tab order. That callback needs the footer's
 * buttons, so it is installed after they are made.
 */
#include "ui/dashboard/RecommendationsCard.h"

#include "model/Localization.h"
#include "platform/Clock.h"
#include "ui/dashboard/RecommendationRow.h"
#include "ui/dashboard/RecommendationSections.h"
#include "ui/dashboard/ScriptPreview.h"
#include "ui/kit/AncestorWatch.h"
#include "ui/kit/CheckBox.h"
#include "ui/kit/FocusRing.h"
#include "ui/kit/SheetParts.h"
#include "ui/kit/StyledButton.h"
#include "ui/kit/Symbols.h"
#include "ui/kit/ViewTheme.h"

#include <QAbstractButton>
#include <QActionGroup>
#include <QApplication>
#include <QCursor>
#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace RecommendationsCardParts {

namespace {

// A horizontal hairline in the border colour.
class Rule : public QWidget {
public:
    explicit Rule(QWidget* parent) : QWidget(parent) {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), ViewTheme::color(Theme::border()));
    }
};

// Card background with a hairline along the top and the bottom edge, so that
// rows scrolling under a pinned header stay hidden.
void paintHeaderBackground(QWidget* w, QPainter& p) {
    p.fillRect(w->rect(), ViewTheme::color(Theme::card()));
    const QColor line = ViewTheme::color(Theme::border());
    p.fillRect(QRect(0, 0, w->width(), 1), line);
    p.fillRect(QRect(0, w->height() - 1, w->width(), 1), line);
}

// Both kinds of header and the capsule button share these paddings, so their pills and texts line
// up when one header takes the other's place.
constexpr int headerPadH = 16;
constexpr int headerPadV = 8;
constexpr qreal pillPadH = 8;
constexpr qreal pillPadV = 3;

QFont pillFont() {
    return ViewTheme::font(11.5, QFont::Medium);
}
QFont totalFont() {
    return ViewTheme::monospacedFont(12);
}

// One height for both kinds of header: the taller of pill and total text, plus the padding above
// and below. With a pill font 14 high and a total font 15 high, the pill is 14 + 6 = 20 and the
// header 16 + 20 = 36. Rounding up keeps fractional font heights from being clipped.
int headerHeight() {
    const qreal pill = QFontMetricsF(pillFont()).height() + 2 * pillPadV;
    return int(std::ceil(2 * headerPadV + std::max(pill, QFontMetricsF(totalFont()).height())));
}

} // namespace

// ---------------------------------------------------------------- segmented control

class SegmentButton : public QAbstractButton {
public:
    SegmentButton(const QString& text, QWidget* parent) : QAbstractButton(parent) {
        setText(text);
        setCheckable(true);
        // Exclusive among buttons with the same parent, so checking one segment unchecks the other
        // and a click cannot leave both unchecked.
        setAutoExclusive(true);
        // Tab reaches the button, but a click leaves the keyboard focus where it was.
        setFocusPolicy(Qt::TabFocus);
        setFont(ViewTheme::font(12, QFont::Medium));
        setCursor(Qt::PointingHandCursor);
    }
    QSize sizeHint() const override {
        const QFontMetricsF m(font());
        return QSize(int(std::ceil(m.horizontalAdvance(text()) + 20)), int(std::ceil(m.height() + 6)));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (isChecked()) {
            QPainterPath path;
            // A 1 px stroke centred 1.5 px inside the edge covers exactly the second pixel, so it
            // stays sharp and one pixel of the track shows around the checked segment.
            path.addRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), 5, 5);
            p.fillPath(path, ViewTheme::color(Theme::card()));
            p.strokePath(path, QPen(ViewTheme::color(Theme::border()), 1));
        }
        if (hasFocus()) FocusRing::paint(p, QRectF(rect()).adjusted(3, 3, -3, -3), 4);
        p.setPen(isChecked() ? ViewTheme::primaryLabel() : ViewTheme::secondaryLabel());
        p.drawText(rect(), Qt::AlignCenter, text());
    }
};

// The track behind the segments. The buttons are children and so paint over it. Their order
// follows the titles, and the card relies on that: index 0 is caches, index 1 is projects.
class Segmented : public QWidget {
public:
    Segmented(const QStringList& titles, QWidget* parent) : QWidget(parent) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        for (const QString& t : titles) {
            auto* b = new SegmentButton(t, this);
            buttons.append(b);
            row->addWidget(b);
        }
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QList<SegmentButton*> buttons;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath track;
        track.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6.5, 6.5);
        p.fillPath(track, ViewTheme::primaryLabel(0.06));
    }
};

// ---------------------------------------------------------------- menu buttons

// A menu without button chrome: a bare symbol, or a symbol and a text on a tinted capsule.
class MenuButton : public QToolButton {
public:
    MenuButton(const QString& symbol, QWidget* parent) : QToolButton(parent), symbol(symbol) {
        // A click opens the menu at once; the button has no action of its own.
        setPopupMode(QToolButton::InstantPopup);
        setAutoRaise(true);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    // An empty text means the bare symbol. The text decides the width, so the layout has to be
    // told as well as the painter.
    void setCapsule(const QString& text, const QColor& tint) {
        capsuleText = text;
        capsuleTint = tint;
        updateGeometry();
        update();
    }
    QSize sizeHint() const override {
        if (capsuleText.isEmpty()) {
            const int s = int(std::ceil(Symbols::side(15))) + 8;
            return QSize(s, s);
        }
        const QFontMetricsF m(pillFont());
        // Padding, symbol, a gap of 5, text, padding. With a symbol 14 wide and a text 60 wide
        // that is 16 + 14 + 5 + 60 = 95. paintEvent() places its parts with the same numbers, so a
        // change here needs the same change there.
        const qreal w = 2 * pillPadH + Symbols::side(11.5) + 5 + m.horizontalAdvance(capsuleText);
        return QSize(int(std::ceil(w)), int(std::ceil(m.height() + 2 * pillPadV)));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (capsuleText.isEmpty()) {
            Symbols::paint(p, rect(), symbol,
                           underMouse() ? ViewTheme::primaryLabel() : ViewTheme::secondaryLabel(), 15);
            if (hasFocus()) FocusRing::paint(p, QRectF(rect()).adjusted(2, 2, -2, -2), 4);
            return;
        }
        QPainterPath capsule;
        const QRectF box(rect());
        capsule.addRoundedRect(box, box.height() / 2, box.height() / 2);
        QColor fill = capsuleTint;
        // The tint colours only the capsule, at 12 % opacity; symbol and text use the primary
        // label colour so that they stay readable on it.
        fill.setAlphaF(0.12f);
        p.fillPath(capsule, fill);
        if (hasFocus()) {
            const QRectF inner = box.adjusted(2, 2, -2, -2);
            FocusRing::paint(p, inner, inner.height() / 2);
        }
        const qreal side = Symbols::side(11.5);
        const QColor ink = ViewTheme::primaryLabel();
        Symbols::paint(p, QRectF(pillPadH, (height() - side) / 2, side, side), symbol, ink, 11.5);
        p.setFont(pillFont());
        p.setPen(ink);
        p.drawText(QRectF(pillPadH + side + 5, 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter,
                   capsuleText);
    }

private:
    QString symbol;
    QString capsuleText;
    QColor capsuleTint;
};

// ---------------------------------------------------------------- section headers

class SectionHeader : public QWidget {
public:
    explicit SectionHeader(QWidget* parent) : QWidget(parent) { setFixedHeight(headerHeight()); }
    // The pill is measured while painting, so a new label needs a repaint but no new layout; the
    // header's height does not depend on the section.
    void setSection(const RecommendationSections::Section& s) {
        section = s;
        update();
    }
    QString text() const { return section.label + QStringLiteral(" · ") + section.total; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintHeaderBackground(this, p);
        // Review has its own colour; every other safety value is drawn in the safe colour.
        const QColor tone =
            ViewTheme::color(section.safety == Safety::review ? Theme::review() : Theme::safe());
        const QFontMetricsF m(pillFont());
        // Centres the text height and then grows the pill by its padding. In a header 36 high with
        // a font 14 high, the top is 11 - 3 = 8 and the height 20, which leaves 8 below.
        const QRectF pill(headerPadH, (height() - m.height()) / 2 - pillPadV,
                          m.horizontalAdvance(section.label) + 2 * pillPadH, m.height() + 2 * pillPadV);
        QPainterPath capsule;
        capsule.addRoundedRect(pill, pill.height() / 2, pill.height() / 2);
        QColor fill = tone;
        fill.setAlphaF(0.12f);
        p.fillPath(capsule, fill);
        p.setFont(pillFont());
        p.setPen(tone);
        p.drawText(pill, Qt::AlignCenter, section.label);
        p.setFont(totalFont());
        p.setPen(ViewTheme::secondaryLabel());
        p.drawText(QRectF(0, 0, width() - headerPadH, height()), Qt::AlignRight | Qt::AlignVCenter,
                   section.total);
    }

private:
    RecommendationSections::Section section;
};

// The filter button on the left is a real child widget, while the total on the right is painted by
// the header itself. The stretch in the row keeps the button clear of that side.
class ProjectsHeader : public QWidget {
public:
    ProjectsHeader(AppModel* model, QWidget* parent) : QWidget(parent), model(model) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(headerPadH, headerPadV, headerPadH, headerPadV);
        row->setSpacing(8);
        button = new MenuButton(QStringLiteral("line.3.horizontal.decrease"), this);
        button->setToolTip(translated(QStringLiteral("Filter, sort and select projects")));
        menu = new QMenu(button);
        button->setMenu(menu);
        // Refilling just before the menu opens makes the check marks match the model even if it
        // changed since the last setView().
        QObject::connect(menu, &QMenu::aboutToShow, menu, [this] { fill(); });
        fill();
        row->addWidget(button);
        row->addStretch(1);
        setFixedHeight(headerHeight());
    }
    QString text() const { return label + QStringLiteral(" · ") + total; }
    void setView(const RecommendationSections::ProjectsView& view) {
        label = view.menuLabel;
        total = view.depsTotal;
        button->setCapsule(label, ViewTheme::color(Color{0x7C6FF0}));
        // An open menu keeps its entries; it is filled anew when it opens next.
        if (!menu->isVisible()) fill();
        update();
    }

    // The menu's entries follow the model's current choices.
    void fill() {
        menu->clear();
        // Without a model the menu stays empty. This also covers a model that was destroyed, since
        // the member is a QPointer and turns null then.
        if (!model) return;
        // The lambdas below capture this plain pointer. The model is also the context object of
        // their connections, so these end with it and the pointer is not used after its
        // destruction.
        AppModel* m = model;
        QMenu* show = menu->addMenu(translated(QStringLiteral("Show")));
        auto* filters = new QActionGroup(show);
        for (ProjectFilter f : ProjectFilterInfo::allCases()) {
            QAction* a = show->addAction(translated(ProjectFilterInfo::rawValue(f)));
            a->setCheckable(true);
            // setChecked() does not emit triggered, so showing the current choice does not call
            // back into the model. The action group keeps just one entry checked.
            a->setChecked(m->projectFilter() == f);
            a->setActionGroup(filters);
            QObject::connect(a, &QAction::triggered, m, [m, f] { m->setProjectFilter(f); });
        }
        QMenu* sort = menu->addMenu(translated(QStringLiteral("Sort by")));
        auto* sorts = new QActionGroup(sort);
        for (ProjectSort s : ProjectSortInfo::allCases()) {
            QAction* a = sort->addAction(translated(ProjectSortInfo::rawValue(s)));
            a->setCheckable(true);
            a->setChecked(m->projectSort() == s);
            a->setActionGroup(sorts);
            QObject::connect(a, &QAction::triggered, m, [m, s] { m->setProjectSort(s); });
        }
        menu->addSeparator();
        QAction* idle = menu->addAction(RecommendationSections::idleSelectionTitle(m->idleDays()));
        QObject::connect(idle, &QAction::triggered, m, [m] { m->selectIdleProjects(m->idleDays()); });
    }

    QPointer<AppModel> model;
    MenuButton* button = nullptr;
    QMenu* menu = nullptr;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        paintHeaderBackground(this, p);
        p.setFont(totalFont());
        p.setPen(ViewTheme::secondaryLabel());
        p.drawText(QRectF(0, 0, width() - headerPadH, height()), Qt::AlignRight | Qt::AlignVCenter, total);
    }

private:
    QString total;
    QString label;
};

// Shown above the list when a project filter matches nothing. The stretches over the text and
// under the button keep both centred when the widget is taller than they need.
class NoMatch : public QWidget {
public:
    NoMatch(AppModel* model, QWidget* parent) : QWidget(parent) {
        stack = new QVBoxLayout(this);
        stack->setSpacing(8);
        stack->setContentsMargins(16, 16, 16, 16);
        stack->addStretch(1);
        // The message takes the list's whole width and wraps in it.
        text = SheetParts::label(QString(), ViewTheme::font(13), ViewTheme::secondaryLabel(), this);
        text->setAlignment(Qt::AlignCenter);
        text->setWordWrap(true);
        stack->addWidget(text);
        auto* all = new StyledButton(translated(QStringLiteral("Show all projects")),
                                     StyledButton::Style::outline, this);
        QObject::connect(all, &QPushButton::clicked, this, [m = QPointer<AppModel>(model)] {
            if (m) m->setProjectFilter(ProjectFilter::all);
        });
        stack->addWidget(all, 0, Qt::AlignHCenter);
        stack->addStretch(1);
    }
    // Shows `message` at `width`, tall enough for every line of it.
    void setMessage(const QString& message, int width) {
        text->setText(message);
        // The text must be set first, because the height is measured from it. A message that needs
        // 120 px still gets 160, and one that needs 210 gets 210. The height is fixed because the
        // list positions this widget by hand and reads the height back for its own layout.
        setFixedHeight(std::max(160, stack->totalHeightForWidth(width)));
    }
    QLabel* text = nullptr;

private:
    QVBoxLayout* stack = nullptr;
};

// ---------------------------------------------------------------- the list

// The scrolling content: rows are made only while they are in or near the
// visible part, and each section's header stays pinned at the top while its
// rows scroll under it.
class List : public QWidget {
public:
    // No parent is given because the scroll area takes ownership in setWidget(). The area must
    // already exist, as its scroll bar is connected here.
    List(AppModel* model, QScrollArea* area) : QWidget(nullptr), model(model), area(area) {
        setAutoFillBackground(false);
        // The headers and the message live as long as the list: one of them may be what the
        // user is clicking (a menu, a button) when the model changes under it.
        for (int i = 0; i < 2; ++i)
            sectionHeaders.append(new SectionHeader(this));
        projectsHeader = new ProjectsHeader(model, this);
        noMatch = new NoMatch(model, this);
        for (QWidget* w : std::initializer_list<QWidget*>{sectionHeaders[0], sectionHeaders[1],
                                                          static_cast<QWidget*>(projectsHeader),
                                                          static_cast<QWidget*>(noMatch)})
            w->hide();
        QObject::connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { place(); });
    }

    // Lays the whole list out again from the model. Blocks are stacked downwards from y = 0, each
    // with the index of its header; row widgets are not made here but in placeOnce(). A header 36
    // high and two rows 60 high give blocks at 0, 36 and 97 and a total of 158. Without a model
    // there are no blocks, and the rows left over are dropped.
    void rebuild() {
        headers.clear();
        message = nullptr;
        blocks.clear();
        int y = 0;
        // A list without a width yet is measured at the rows' natural width; the width change that
        // follows rebuilds it with the real one.
        const int rowWidth = width() > 0 ? width() : RecommendationRow::naturalWidth;
        // Both callers run only when the model is not null, which is why it can be dereferenced
        // here.
        const auto addRows = [&](const QList<CleanupItem>& items, int header) {
            for (const auto& item : items) {
                const int h =
                    RecommendationRow::heightFor(item, *model, rowWidth) + 1; // the divider under it
                blocks.append({Block::rowBlock, y, h, header, item});
                y += h;
            }
        };
        // The index returned is the header's place in `headers`, and the rows of its section carry
        // it. It stays valid until the next rebuild clears that list.
        const auto addHeader = [&](QWidget* header) {
            headers.append(header);
            blocks.append({Block::headerBlock, y, header->height(), int(headers.size()) - 1, {}});
            y += header->height();
            return int(headers.size()) - 1;
        };
        if (model && model->showProjects()) {
            const auto view =
                RecommendationSections::projectsView(model->projectItems(), model->projectFilter());
            // Message and list are independent, so both can show, with the list starting below the
            // message. The message is no block: it scrolls away with the content and is not
            // pinned.
            if (view.message) {
                message = noMatch;
                noMatch->setMessage(*view.message, width());
                noMatch->setGeometry(0, y, width(), noMatch->height());
                y += noMatch->height();
            }
            if (view.showList) {
                projectsHeader->setView(view);
                // The inner call runs before addRows() starts, so the header's block comes before
                // its rows and takes its height from y first.
                addRows(view.items, addHeader(projectsHeader));
            }
        } else if (model) {
            const auto sections =
                RecommendationSections::cachesSections(model->safeItems(), model->otherReviewItems());
            // There are only as many header widgets as were made in the constructor, so further
            // sections would not be shown.
            for (int i = 0; i < sections.size() && i < sectionHeaders.size(); ++i) {
                sectionHeaders[i]->setSection(sections[i]);
                addRows(sections[i].items, addHeader(sectionHeaders[i]));
            }
        }
        // Visibility is set after the new layout is known. A header that stays is not hidden in
        // between, so its focus and an open menu survive the rebuild.
        for (QWidget* w : std::initializer_list<QWidget*>{sectionHeaders[0], sectionHeaders[1],
                                                          static_cast<QWidget*>(projectsHeader)})
            w->setVisible(headers.contains(w));
        noMatch->setVisible(message != nullptr);
        finish(y);
    }

    // The hash of rows has no order, so the blocks supply it. Items without a row widget, being
    // too far from the view, are left out.
    QList<RecommendationRow*> orderedRows() const {
        QList<RecommendationRow*> out;
        for (const auto& b : blocks)
            if (b.kind == Block::rowBlock)
                if (auto* r = rows.value(b.item.id)) out.append(r);
        return out;
    }

    QList<QWidget*> headers; // the shown headers, top to bottom
    QWidget* message = nullptr;
    // Called on each placement, which includes each scroll step, so it should stay cheap. It may
    // be empty.
    std::function<void()> placed; // after the rows in view were made
    ProjectsHeader* projectsHeader = nullptr;

protected:
    void resizeEvent(QResizeEvent* e) override {
        // The message's and the rows' heights follow their wrapping, and what lies under them moves.
        if (e->size().width() != e->oldSize().width()) return rebuild();
        // The resize made by finish() keeps the width and so ends here instead of starting another
        // rebuild.
        place();
    }
    void paintEvent(QPaintEvent* e) override {
        QPainter p(this);
        const QColor line = ViewTheme::color(Theme::border());
        for (const auto& b : blocks) {
            // Blocks outside the area to be repainted are skipped, since the blocks cover the
            // whole list and not just the visible part.
            if (b.kind != Block::rowBlock || b.y + b.height < e->rect().top() || b.y > e->rect().bottom())
                continue;
            // The divider is indented by 16 px on the side where the text starts and reaches the
            // edge on the other, so it swaps sides in a right-to-left layout.
            const int x = isRightToLeft() ? 0 : 16;
            // Draws on the block's last pixel line, which the row widget leaves free. A block at
            // 36 with height 61 has its row on 36 to 95 and its line on 96.
            p.fillRect(QRect(x, b.y + b.height - 1, width() - 16, 1), line);
        }
    }

private:
    // One entry of the layout, in the list's own coordinates. Headers have an empty item. A row's
    // height includes the divider under it.
    struct Block {
        enum Kind { headerBlock, rowBlock } kind;
        int y;
        int height;
        int header; // the index of the section's header
        CleanupItem item;
    };

    void finish(int height) {
        // The scroll area resizes its content, and this minimum keeps it from squeezing the list
        // to the height of the view. Resizing right away means that place() works with the new
        // size.
        setMinimumHeight(height);
        resize(width(), std::max(height, area->viewport()->height()));
        // A resize to the same size sends no event, so the changed blocks have to be placed
        // explicitly.
        place();
        update();
    }

    // Makes the rows that are in view (and a screen beyond), drops the others, and pins the headers.
    void place() {
        // Placing can move the keyboard focus, and the focus the scroll position:
        // a request meanwhile is placed after this one.
        if (placing) {
            again = true;
            return;
        }
        placing = true;
        do {
            // Cleared before the pass, not after it, so that a request made during the pass is
            // kept and leads to another one. The loop ends with the first pass that raises no
            // request.
            again = false;
            placeOnce();
        } while (again);
        placing = false;
    }

    // Brings the row widgets in line with the blocks near the view. Rows are matched by item id,
    // so ids must be distinct within the list. Existing widgets are moved and updated, missing
    // ones made, and those no longer needed deleted.
    void placeOnce() {
        const int top = area->verticalScrollBar()->value();
        const int view = std::max(area->viewport()->height(), 1);
        // One view height is added above and below. With the scroll position at 1000 and a view of
        // 400, blocks touching 600 to 1800 get a row: one that ends at 561 is dropped, one that
        // starts at 1790 is made.
        const int from = top - view;
        const int to = top + 2 * view;
        // The row with the keyboard focus (the window's focus child, also while
        // another window is active) stays made wherever it scrolls: dropped, it
        // would hand the focus on to another row, which would scroll back to it.
        QString focused;
        for (RecommendationRow* row : std::as_const(rows))
            if (window()->focusWidget() == row->checkBox() || window()->focusWidget() == row->detailsButton())
                focused = row->item().id;
        QHash<QString, RecommendationRow*> keep;
        for (const auto& b : blocks) {
            if (b.kind != Block::rowBlock) continue;
            if ((b.y + b.height < from || b.y > to) && b.item.id != focused) continue;
            // Taking the row out of the old hash marks it as used. What is left there after the
            // loop has scrolled away or is gone from the model.
            RecommendationRow* row = rows.take(b.item.id);
            if (row) {
                // The same id can carry new content after a rebuild, so a reused row is given the
                // current item.
                row->setItem(b.item);
            } else {
                row = new RecommendationRow(model, b.item, this);
                QObject::connect(row, &RecommendationRow::checkFocused, this, [this, row] { reveal(row); });
            }
            row->setGeometry(0, b.y, width(), b.height - 1);
            // A child made after its parent was shown stays hidden until it is shown explicitly.
            row->show();
            keep.insert(b.item.id, row);
        }
        for (RecommendationRow* gone : std::as_const(rows)) {
            gone->hide();
            // Deletion is put off because the row may be the sender of the signal or event being
            // handled. It is hidden first so that it leaves the screen at once.
            gone->deleteLater();
        }
        rows = keep;
        // Runs after the hash was replaced, because the callback reads the rows through
        // orderedRows().
        if (placed) placed();

        for (int i = 0; i < headers.size(); ++i) {
            int natural = 0;
            int end = 0;
            for (const auto& b : blocks) {
                if (b.kind == Block::headerBlock && b.header == i) natural = b.y;
                // The header's own block counts too, so a section without rows ends at its header
                // and the header does not move.
                if (b.header == i) end = b.y + b.height;
            }
            const int h = headers[i]->height();
            // The header rests at its own place, follows the top of the view while its section is
            // there, and is pushed out by the section's end. For a header 36 high in a section
            // from 300 to 900: scrolled to 100 it lies at 300, to 500 at 500, to 880 at 864.
            const int y = std::max(natural, std::min(top, end - h));
            headers[i]->setGeometry(0, y, width(), h);
            // New rows are stacked above older siblings and would cover the pinned header
            // otherwise.
            headers[i]->raise();
        }
        followPointer();
    }

    // Brings a row into view below its section's header, which stays pinned over
    // the top of the view.
    void reveal(RecommendationRow* row) {
        // Stays 0 when the row's item is no longer among the blocks.
        int inset = 0;
        for (const auto& b : std::as_const(blocks))
            if (b.kind == Block::rowBlock && b.item.id == row->item().id && b.header < headers.size())
                inset = headers[b.header]->height();
        FocusRing::reveal(row, row->rect(), inset, 0);
    }

protected:
    // Qt tells a row that the pointer left only if it also delivered the enter:
    // a row that the wheel moved under a still pointer hears nothing when the
    // pointer then leaves the list. The list hears it, whichever row Qt knew.
    void leaveEvent(QEvent* event) override {
        QWidget::leaveEvent(event);
        for (RecommendationRow* row : std::as_const(rows))
            row->endHover();
    }

public:
    // The rows moved under the pointer: the one it now rests on is hovered. Leaving first,
    // so the row entered keeps its highlight. The pointer is asked for once: each question
    // is a round trip to the display server.
    void followPointer() {
        // An empty list needs no pointer position, which saves the query to the display server.
        if (rows.isEmpty()) return;
        const QPoint pointer = QCursor::pos();
        const QWidget* under = QApplication::widgetAt(pointer);
        for (const bool wasHovering : {true, false})
            for (RecommendationRow* row : std::as_const(rows))
                if (row->isHovering() == wasHovering) row->followPointer(pointer, under);
    }

private:
    QPointer<AppModel> model;
    QScrollArea* area;
    QList<SectionHeader*> sectionHeaders;
    NoMatch* noMatch = nullptr;
    // Describes the whole list, whether or not a widget exists for an entry; `rows` holds just the
    // widgets that are made, by item id.
    QList<Block> blocks;
    QHash<QString, RecommendationRow*> rows;
    bool placing = false;
    bool again = false;
};

} // namespace RecommendationsCardParts

using namespace RecommendationsCardParts;

RecommendationsCard::RecommendationsCard(AppModel* m, QWidget* parent) : Card(parent), model(m) {
    // The rows also move on the screen when an enclosing widget or the window moves or
    // grows; Qt tells the rows only when the pointer moves.
    new AncestorWatch(this, [this] { followPointerLater(); });
    auto* stack = new QVBoxLayout(this);
    stack->setSpacing(0);
    // Inside the card's hairline border, so that pinned headers do not paint over it.
    stack->setContentsMargins(1, 1, 1, 2);

    // Header.
    auto* header = new QHBoxLayout;
    header->setContentsMargins(16, 14, 16, 10);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(3);
    titles->addWidget(SheetParts::label(translated(QStringLiteral("Recommendations")),
                                        ViewTheme::font(15, QFont::DemiBold), ViewTheme::primaryLabel(),
                                        this));
    subtitle = SheetParts::label(QString(), ViewTheme::font(12), ViewTheme::secondaryLabel(), this);
    titles->addWidget(subtitle);
    header->addLayout(titles);
    header->addStretch(1);
    segmented =
        new Segmented({translated(QStringLiteral("Caches")), translated(QStringLiteral("Projects"))}, this);
    for (int i = 0; i < 2; ++i)
        connect(segmented->buttons[i], &QAbstractButton::clicked, this, [this, i] {
            // A click on the segment that is already checked also emits clicked, so the model is
            // called only when the choice differs.
            if (model && model->showProjects() != (i == 1)) model->setShowProjects(i == 1);
        });
    header->addWidget(segmented, 0, Qt::AlignTop);
    stack->addLayout(header);

    // List.
    area = new QScrollArea(this);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The list takes the width of the viewport, and its resizeEvent() relies on that to lay the
    // rows out again. With the width tied like this, a horizontal scroll bar has nothing to do.
    area->setWidgetResizable(true);
    area->viewport()->setAutoFillBackground(false);
    list = new List(model, area);
    // setWidget() takes ownership of the list and turns its background fill on, so the fill can
    // only be switched off after this call.
    area->setWidget(list);
    // The card paints the background; the scroll area would fill it with the window colour.
    list->setAutoFillBackground(false);
    stack->addWidget(area, 1);
    stack->addWidget(new Rule(this));

    // Footer.
    auto* footer = new QVBoxLayout;
    footer->setContentsMargins(16, 16, 16, 16);
    footer->setSpacing(10);
    auto* summary = new QHBoxLayout;
    summary->setSpacing(4);
    bytesLabel = SheetParts::label(QString(), ViewTheme::monospacedFont(13, QFont::Bold),
                                   ViewTheme::primaryLabel(), this);
    countLabel = SheetParts::label(QString(), ViewTheme::font(12.5), ViewTheme::secondaryLabel(), this);
    summary->addWidget(bytesLabel);
    summary->addWidget(countLabel);
    summary->addStretch(1);
    // Symbol and text share one parent so that a single opacity effect fades both and one call
    // hides them.
    confirmation = new QWidget(this);
    auto* confirm = new QHBoxLayout(confirmation);
    confirm->setContentsMargins(0, 0, 0, 0);
    confirm->setSpacing(4);
    auto* check = new QLabel(confirmation);
    const int side = int(std::ceil(Symbols::side(11.5)));
    // Twice the pixels with a device pixel ratio of 2 keeps the symbol sharp on dense screens. A
    // side of 12 gives 24 by 24 pixels, while the painter still works in coordinates from 0 to 12.
    // A new pixmap is uninitialised, so it is filled before anything is drawn.
    QPixmap mark(side * 2, side * 2);
    mark.setDevicePixelRatio(2);
    mark.fill(Qt::transparent);
    {
        // The painter lives in its own scope so that it has finished before the pixmap is handed
        // to the label.
        QPainter p(&mark);
        Symbols::paint(p, QRectF(0, 0, side, side), QStringLiteral("checkmark.circle.fill"),
                       ViewTheme::color(Theme::safe()), 11.5);
    }
    check->setPixmap(mark);
    confirm->addWidget(check);
    confirm->addWidget(SheetParts::label(translated(QStringLiteral("Copied — paste in Terminal")),
                                         ViewTheme::font(11.5), ViewTheme::color(Theme::safe()),
                                         confirmation));
    auto* fade = new QGraphicsOpacityEffect(confirmation);
    // Transparent as well as hidden at the start, so the first confirmation fades in from 0.
    fade->setOpacity(0);
    confirmation->setGraphicsEffect(fade);
    confirmation->hide();
    summary->addWidget(confirmation);
    footer->addLayout(summary);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    selectSafe =
        new StyledButton(translated(QStringLiteral("Select safe")), StyledButton::Style::outline, this);
    connect(selectSafe, &QPushButton::clicked, this, [this] {
        if (model) model->selectSafe();
    });
    clear = new StyledButton(translated(QStringLiteral("Clear")), StyledButton::Style::outline, this);
    connect(clear, &QPushButton::clicked, this, [this] {
        if (model) model->setSelection({});
    });
    scriptMenu = new MenuButton(QStringLiteral("ellipsis"), this);
    scriptMenu->setToolTip(translated(QStringLiteral("Copy or save the cleanup as a shell script instead")));
    auto* scripts = new QMenu(scriptMenu);
    connect(scripts->addAction(translated(QStringLiteral("Copy cleanup script"))), &QAction::triggered, this,
            &RecommendationsCard::copyScript);
    connect(scripts->addAction(translated(QStringLiteral("Save as cleanup.sh…"))), &QAction::triggered, this,
            [this] {
                if (model) model->saveScript();
            });
    connect(scripts->addAction(translated(QStringLiteral("Preview script"))), &QAction::triggered, this,
            [this] {
                if (model) ScriptPreview::open(model->script());
            });
    scriptMenu->setMenu(scripts);
    cleanUp = new StyledButton(translated(QStringLiteral("Clean up")), StyledButton::Style::primary, this);
    cleanUp->setSymbol(QStringLiteral("trash"));
    connect(cleanUp, &QPushButton::clicked, this, [this] {
        // The items are read at the click, so they are those selected at that moment. An empty
        // selection does not get here by a click, because refreshFooter() disables the button
        // then.
        if (model) model->beginCleanup(model->selectedItems());
    });
    actions->addWidget(selectSafe);
    actions->addWidget(clear);
    actions->addStretch(1);
    actions->addWidget(scriptMenu);
    actions->addWidget(cleanUp);
    footer->addLayout(actions);
    stack->addLayout(footer);
    // The scroll area is no stop of its own: Tab goes from row to row.
    area->setFocusPolicy(Qt::NoFocus);
    // Installed only now that every button of the Tab chain exists; placements made before this
    // run without it.
    list->placed = [this] { orderTabs(); };

    if (model) {
        const auto relist = [this] {
            refreshHeader();
            list->rebuild();
        };
        // These signals change which rows exist, their order or their height, so the list is laid
        // out again. A changed selection is not among them: it only refreshes the footer, so
        // ticking a row does not rebuild the list.
        for (auto signal :
             {&AppModel::resultChanged, &AppModel::showProjectsChanged, &AppModel::projectFilterChanged,
              &AppModel::projectSortChanged, &AppModel::idleDaysChanged, &AppModel::inspectionsChanged,
              &AppModel::modelChanged})
            connect(model, signal, this, relist);
        for (auto signal : {&AppModel::resultChanged, &AppModel::selectionChanged, &AppModel::copiedAtChanged,
                            &AppModel::modelChanged})
            connect(model, signal, this, &RecommendationsCard::refreshFooter);
    }
    // The signals report later changes only, so the first state is filled in by hand. It also
    // works without a model: the caches segment is checked, the list is empty and the counts are
    // 0.
    refreshHeader();
    list->rebuild();
    refreshFooter();
}

void RecommendationsCard::moveEvent(QMoveEvent* e) {
    Card::moveEvent(e);
    followPointerLater();
}

void RecommendationsCard::resizeEvent(QResizeEvent* e) {
    Card::resizeEvent(e);
    followPointerLater();
}

void RecommendationsCard::followPointerLater() {
    // Once the layouts have placed everything, and once for a burst of moves.
    if (followQueued) return;
    // Ten moves in one turn of the event loop lead to a single call. The timer is bound to the
    // card, so it does not fire after the card is destroyed.
    followQueued = true;
    QTimer::singleShot(0, this, [this] {
        followQueued = false;
        if (isVisible()) list->followPointer();
    });
}

void RecommendationsCard::orderTabs() {
    // Rows are made as they scroll into view, each at the end of the window's
    // Tab chain: the chain is put back in the order the card shows.
    if (!cleanUp) return;
    QList<QWidget*> chain;
    for (SegmentButton* b : segmented->buttons)
        chain << b;
    if (list->message)
        for (QAbstractButton* b : list->message->findChildren<QAbstractButton*>())
            chain << b;
    // The projects header exists in every view, but its button joins the chain only while the
    // header is shown.
    if (list->headers.contains(list->projectsHeader)) chain << list->projectsHeader->button;
    for (RecommendationRow* row : list->orderedRows())
        chain << row->checkBox() << row->detailsButton();
    chain << selectSafe << clear << scriptMenu << cleanUp;
    // setTabOrder() puts the second widget right after the first, so the pairs are linked from
    // front to back: for A, B, C first A to B, then B to C.
    for (qsizetype i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);
}

void RecommendationsCard::refreshHeader() {
    const bool projects = model && model->showProjects();
    subtitle->setText(RecommendationSections::subtitle(projects));
    // Checking one segment unchecks the other. setChecked() does not emit clicked, so this does
    // not call the model again.
    segmented->buttons[projects ? 1 : 0]->setChecked(true);
}

void RecommendationsCard::refreshFooter() {
    const qsizetype count = model ? model->selection().size() : 0;
    bytesLabel->setText(RecommendationSections::selectedBytesText(model ? model->selectedBytes() : 0));
    countLabel->setText(RecommendationSections::selectedCountText(count));
    clear->setEnabled(count > 0);
    cleanUp->setEnabled(count > 0);

    const bool show = model && RecommendationSections::showsCopyConfirmation(model->copiedAt(), Clock::now());
    // Each change of the selection comes through here as well; without this return it would start
    // the fade anew.
    if (show == confirmationShown) return;
    confirmationShown = show;
    // The cast holds because the constructor installs this effect on the widget.
    auto* fade = static_cast<QGraphicsOpacityEffect*>(confirmation->graphicsEffect());
    auto* animation = new QPropertyAnimation(fade, "opacity", confirmation);
    animation->setDuration(200);
    // Starting from the present opacity avoids a jump when the state turns during a fade: at 0.4
    // on the way in, it goes from 0.4 back to 0.
    animation->setStartValue(fade->opacity());
    animation->setEndValue(show ? 1.0 : 0.0);
    // Shown before fading in, but hidden only once the fade out has ended, as the text would
    // otherwise vanish at once.
    if (show) confirmation->show();
    connect(animation, &QPropertyAnimation::finished, confirmation, [this] {
        // The flag is read at the end of the fade and not captured, so a copy made in the meantime
        // keeps the confirmation on the screen.
        if (!confirmationShown) confirmation->hide();
    });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void RecommendationsCard::copyScript() {
    // The model announces when the copy is no longer recent, however it was asked for.
    if (model) model->copyScript();
}

// Turns false when the fade out begins, while the widget itself stays visible for the 200 ms it
// takes.
bool RecommendationsCard::showsCopyConfirmation() const {
    return confirmationShown;
}

QString RecommendationsCard::subtitleText() const {
    return subtitle->text();
}

// Holds the rows that have a widget at present, which in a long list are fewer than its items.
QList<RecommendationRow*> RecommendationsCard::rows() const {
    return list->orderedRows();
}

QStringList RecommendationsCard::headerTexts() const {
    QStringList out;
    // The list keeps both kinds of header as plain widgets, so each is asked for its type to reach
    // its text.
    for (QWidget* h : list->headers) {
        if (auto* s = dynamic_cast<SectionHeader*>(h)) out << s->text();
        if (auto* p = dynamic_cast<ProjectsHeader*>(h)) out << p->text();
    }
    return out;
}

QList<QWidget*> RecommendationsCard::sectionHeaders() const {
    return list->headers;
}

QAbstractButton* RecommendationsCard::segment(bool projects) const {
    return segmented->buttons[projects ? 1 : 0];
}

// Null while the projects header is not shown, as in the caches view.
QToolButton* RecommendationsCard::projectsMenuButton() const {
    for (QWidget* h : list->headers)
        if (auto* p = dynamic_cast<ProjectsHeader*>(h)) return p->button;
    return nullptr;
}

QMenu* RecommendationsCard::projectsMenu() const {
    for (QWidget* h : list->headers)
        if (auto* p = dynamic_cast<ProjectsHeader*>(h)) {
            // Filled here because a caller may read the entries without opening the menu. Filling
            // clears the old entries, so actions taken from an earlier call must not be kept.
            p->fill();
            return p->menu;
        }
    return nullptr;
}

// Null while no message is shown, although the widget itself lives as long as the list.
QWidget* RecommendationsCard::noMatchMessage() const {
    return list->message;
}
