/*
 * Shows a path bar as a row of buttons and labels that is made anew instead of updated in place.
 * Five signals of the model, and a changed list of denied folders, run one function that empties
 * the layout, reads trail, highlight, deletion and current node again and fills the row from left
 * to right. The highlight chip and its opacity animation live through that, so a fade can span
 * several passes. Keyboard focus and the paths last shown are carried from one pass to the next.
 */
#include "ui/treemap/Breadcrumb.h"

#include "model/Bytes.h"
#include "model/Localization.h"
#include "model/PathUtil.h"
#include "ui/kit/FocusRing.h"
#include "ui/kit/SheetParts.h"
#include "ui/kit/Spinner.h"
#include "ui/kit/Symbols.h"
#include "ui/kit/ViewTheme.h"
#include "ui/kit/WindowKeys.h"
#include "ui/treemap/BreadcrumbText.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPropertyAnimation>

namespace {

// A borderless button of an optional symbol and an optional text in one colour.
class PlainButton : public QAbstractButton {
public:
    PlainButton(const QString& symbol, const QString& text, const QFont& font, const QColor& color,
                QWidget* parent)
        : QAbstractButton(parent), symbol(symbol), font(font), color(color) {
        setText(text);
        setCursor(Qt::PointingHandCursor);
        // Tab reaches the button, but a click does not move the keyboard focus to it.
        setFocusPolicy(Qt::TabFocus);
        WindowKeys::returnPressesFocused(this);
    }
    QSize sizeHint() const override {
        const QFontMetricsF metrics(font);
        qreal w = symbolRoom() + (text().isEmpty() ? 0 : metrics.horizontalAdvance(text()));
        // A symbol of side 13 and a text 40.2 wide need 13 + 4 + 40.2 = 57.2, rounded up to 58,
        // plus 2 makes 60.
        return QSize(qCeil(w) + 2, qCeil(std::max(metrics.height(), Symbols::side(symbolPoints()))));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor c = color;
        if (!isEnabled() && !keepsColourWhenDisabled) c.setAlphaF(c.alphaF() * 0.5f);
        if (!symbol.isEmpty())
            Symbols::paint(p, QRectF(0, 0, Symbols::side(symbolPoints()), height()), symbol, c,
                           symbolPoints());
        if (!text().isEmpty()) {
            const QFontMetricsF metrics(font);
            p.setFont(font);
            p.setPen(c);
            // drawText takes the baseline, so the ascent is added to the top of the centred line:
            // height 20, line height 16 and ascent 12 give 2 + 12 = 14.
            p.drawText(QPointF(symbolRoom(), (height() - metrics.height()) / 2 + metrics.ascent()), text());
        }
        if (hasFocus()) FocusRing::paint(p, QRectF(rect()).adjusted(1, 1, -1, -1), 3);
    }

public:
    // Set for chevrons and crumbs: a chevron and the last crumb are disabled so that they take
    // neither clicks nor focus, yet must not look dimmed.
    bool keepsColourWhenDisabled = false;

private:
    // QFont::pixelSize() is -1 for a font set in points; QFontInfo gives the pixel size either
    // way.
    qreal symbolPoints() const { return QFontInfo(font).pixelSize(); }
    qreal symbolRoom() const {
        if (symbol.isEmpty()) return 0;
        return Symbols::side(symbolPoints()) + (text().isEmpty() ? 0 : 4);
    }
    QString symbol;
    QFont font;
    QColor color;
};

// The highlighted items' count and size on a capsule of the highlight's colour.
class HighlightChip : public QWidget {
public:
    explicit HighlightChip(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("highlightChip"));
    }
    void set(const QString& value, const QColor& tint) {
        // The bar calls this on each rebuild with a highlight; equal values return before a new
        // layout and repaint are asked for.
        if (value == text && tint == color) return;
        text = value;
        color = tint;
        setAccessibleName(text);
        updateGeometry();
        update();
    }
    QSize sizeHint() const override {
        const QFontMetricsF metrics(chipFont());
        // Margin 8, dot 7, gap 5, text and margin 8: a text 60 wide needs 88. paintEvent() uses
        // the same offsets, so both must change together.
        return QSize(qCeil(8 + 7 + 5 + metrics.horizontalAdvance(text) + 8), qCeil(metrics.height() + 6));
    }

protected:
    static QFont chipFont() { return ViewTheme::monospacedFont(11.5, QFont::Medium); }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect());
        QColor back = color;
        back.setAlphaF(0.12f);
        p.setPen(Qt::NoPen);
        p.setBrush(back);
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
        p.setBrush(color);
        p.drawEllipse(QRectF(8, r.height() / 2 - 3.5, 7, 7));
        const QFontMetricsF metrics(chipFont());
        p.setFont(chipFont());
        p.setPen(color);
        p.drawText(QPointF(8 + 7 + 5, (r.height() - metrics.height()) / 2 + metrics.ascent()), text);
    }

private:
    QString text;
    QColor color;
};

} // namespace

Breadcrumb::Breadcrumb(AppModel* model, const QStringList& denied, QWidget* parent)
    : QWidget(parent), model(model), denied(denied) {
    row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    chip = new HighlightChip(this);
    // The chip must keep this effect for life: chipFade animates it and showChip() reads its
    // opacity.
    chip->setGraphicsEffect(new QGraphicsOpacityEffect(chip));
    chip->hide();
    chipFade = new QPropertyAnimation(chip->graphicsEffect(), "opacity", this);
    chipFade->setDuration(180);
    chipFade->setEasingCurve(QEasingCurve::InOutCubic);
    connect(chipFade, &QPropertyAnimation::finished, this, [this] {
        if (!chipShown) rebuild(); // takes the faded chip out of the row
    });
    const auto refresh = [this] { rebuild(); };
    connect(model, &AppModel::trailChanged, this, refresh);
    connect(model, &AppModel::highlightChanged, this, refresh);
    connect(model, &AppModel::deletingChanged, this, refresh);
    connect(model, &AppModel::resultChanged, this, refresh);
    connect(model, &AppModel::modelChanged, this, refresh);
    // The bar is not visible yet, so nothing fades: the crumbs and a chip for an existing
    // highlight start at full opacity.
    rebuild();
}

void Breadcrumb::setDenied(const QStringList& value) {
    if (value == denied) return;
    denied = value;
    rebuild();
}

void Breadcrumb::finishAnimations() {
    if (chipFade->state() != QAbstractAnimation::Running) return;
    // Jumping to the end applies the final opacity; after a fade-out the rebuild below then hides
    // the chip.
    chipFade->setCurrentTime(chipFade->duration());
    chipFade->stop();
    if (!chipShown) rebuild();
}

void Breadcrumb::showChip(bool shown) {
    auto* effect = static_cast<QGraphicsOpacityEffect*>(chip->graphicsEffect());
    if (shown == chipShown) {
        // The rebuild that follows a finished fade-out arrives here with false again; the
        // animation no longer runs, so the chip can be hidden. During the fade it must stay
        // visible.
        if (!shown && chipFade->state() != QAbstractAnimation::Running) chip->hide();
        return;
    }
    // Set before the animation is touched, because its finished handler reads the flag to decide
    // on a rebuild.
    chipShown = shown;
    chipFade->stop();
    if (!isVisible()) {
        effect->setOpacity(shown ? 1.0 : 0.0);
        chip->setVisible(shown);
        return;
    }
    chip->setVisible(true);
    // Starting from the current opacity avoids a jump when a fade is reversed: a highlight that
    // returns at opacity 0.4 fades from 0.4 to 1.
    chipFade->setStartValue(effect->opacity());
    chipFade->setEndValue(shown ? 1.0 : 0.0);
    chipFade->start();
}

QList<QWidget*> Breadcrumb::focusChain() const {
    QList<QWidget*> chain;
    // Spacers have no widget and labels take no focus; the disabled chevrons and last crumb drop
    // out through isEnabled().
    for (int i = 0; i < row->count(); ++i)
        if (QWidget* w = row->itemAt(i)->widget(); w && w->focusPolicy() != Qt::NoFocus && w->isEnabled())
            chain << w;
    return chain;
}

namespace {
// What a button of the bar stands for, the same in the bar made anew.
QString focusKey(const QWidget* w) {
    // A crumb gives, say, "crumb:2". The other buttons have no crumbIndex and give their object
    // name and a colon, such as "revealButton:".
    return w->objectName() + QLatin1Char(':') + w->property("crumbIndex").toString();
}
} // namespace

void Breadcrumb::rebuild() {
    // The bar is made anew on each change (a highlight, a deletion): the button
    // with the keyboard focus hands it to the same button of the new bar.
    QString focused;
    for (QWidget* w : focusChain())
        if (w->hasFocus()) focused = focusKey(w);
    // Held by the bar meanwhile, so that it does not wander down the chain.
    if (!focused.isEmpty()) setFocus(Qt::OtherFocusReason);
    while (QLayoutItem* item = row->takeAt(0)) {
        // A crumb may be rebuilt from its own click: it goes later, but leaves now.
        if (QWidget* w = item->widget(); w && w != chip) {
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        }
        // takeAt() hands over the layout item, not its widget, so deleting the item leaves the
        // chip alive.
        delete item;
    }
    // Crumbs. Those that were not there before fade in.
    const Trail& trail = model->trail();
    QStringList paths;
    for (const auto& node : trail)
        paths.append(node->path());
    // Length of the common start of the old and new trail. From a, a/b to a, a/c it is 1; a
    // crumb's index is its trail position plus 1, so crumb 2 (a/c) is new and crumbs 0 and 1 are
    // not.
    qsizetype kept = 0;
    while (kept < paths.size() && kept < crumbPaths.size() && paths[kept] == crumbPaths[kept])
        ++kept;
    // Must be worked out before crumbPaths is overwritten. Going up a folder also sets it, but
    // then no crumb's index exceeds kept and nothing fades.
    const bool animate = isVisible() && paths != crumbPaths;
    crumbPaths = paths;
    const auto fadeIn = [this](QWidget* w) {
        auto* effect = new QGraphicsOpacityEffect(w);
        effect->setOpacity(0);
        w->setGraphicsEffect(effect);
        // A child of the widget, so a rebuild in mid-fade deletes the animation along with its
        // crumb.
        auto* fade = new QPropertyAnimation(effect, "opacity", w);
        fade->setDuration(180);
        fade->setEasingCurve(QEasingCurve::InOutCubic);
        // Without a start value the fade begins at the effect's current opacity, 0.
        fade->setEndValue(1.0);
        // The effect goes when done: a finished crumb draws as any other widget.
        connect(fade, &QPropertyAnimation::finished, w, [w] { w->setGraphicsEffect(nullptr); });
        fade->start(QAbstractAnimation::DeleteWhenStopped);
    };
    const auto crumbs = BreadcrumbText::crumbs(trail);
    for (const auto& crumb : crumbs) {
        const bool fresh = animate && crumb.index > kept;
        if (crumb.index > 0) {
            auto* chevron =
                new PlainButton(QStringLiteral("chevron.right"), QString(),
                                ViewTheme::font(9, QFont::DemiBold), ViewTheme::tertiaryLabel(), this);
            chevron->setEnabled(false);
            chevron->keepsColourWhenDisabled = true;
            chevron->setCursor(Qt::ArrowCursor);
            if (fresh) fadeIn(chevron);
            row->addWidget(chevron);
        }
        auto* button = new PlainButton(
            QString(), crumb.title, ViewTheme::font(13, crumb.isLast ? QFont::Medium : QFont::Normal),
            crumb.isLast ? ViewTheme::primaryLabel() : ViewTheme::secondaryLabel(), this);
        button->setObjectName(QStringLiteral("crumb"));
        button->setProperty("crumbIndex", crumb.index);
        button->setEnabled(!crumb.isLast);
        button->keepsColourWhenDisabled = true;
        // Copied because the click comes after the crumb list is gone.
        const int index = crumb.index;
        connect(button, &QAbstractButton::clicked, this, [this, index] { model->popTo(index); });
        if (fresh) fadeIn(button);
        row->addWidget(button);
    }
    row->addStretch(1);

    // Status signs. The chip stays in the row while it fades out.
    const auto& highlight = model->highlight();
    // Without a highlight the chip keeps its last text and colour, which it still shows while
    // fading out.
    if (highlight)
        static_cast<HighlightChip*>(chip)->set(BreadcrumbText::highlightChip(*highlight),
                                               ViewTheme::color(highlight->color));
    if (highlight || chipFade->state() == QAbstractAnimation::Running) {
        row->addWidget(chip);
        // The row's own spacing of 4 is added to this spacer of 8 - 4 = 4, which leaves 8 before
        // the next sign.
        row->addSpacing(8 - row->spacing());
    }
    if (const auto& deleting = model->deleting()) {
        auto* spinner = new Spinner(12, this);
        spinner->setObjectName(QStringLiteral("deletingSpinner"));
        row->addWidget(spinner);
        auto* text = SheetParts::label(BreadcrumbText::deleting(*deleting), ViewTheme::font(11.5),
                                       ViewTheme::secondaryLabel(), this);
        text->setObjectName(QStringLiteral("deletingText"));
        row->addWidget(text);
        row->addSpacing(8 - row->spacing());
    }
    if (!denied.isEmpty()) {
        auto* lock = new PlainButton(QStringLiteral("lock.fill"), BreadcrumbText::deniedButton(denied.size()),
                                     ViewTheme::font(11), ViewTheme::color(Theme::review()), this);
        lock->setObjectName(QStringLiteral("deniedButton"));
        lock->setToolTip(BreadcrumbText::deniedTooltip(denied));
        // The handler holds its own copy of the list, the one this button was made for. If no
        // alert service is set, a click does nothing.
        connect(lock, &QAbstractButton::clicked, this, [m = model, paths = denied] {
            if (m->services().alert) m->services().alert(BreadcrumbText::deniedAlert(paths));
        });
        row->addWidget(lock);
        row->addSpacing(8 - row->spacing());
    }
    if (const FolderNodePtr node = model->currentNode()) {
        auto* size = SheetParts::label(Bytes::format(node->size), ViewTheme::monospacedFont(12),
                                       ViewTheme::secondaryLabel(), this);
        size->setObjectName(QStringLiteral("folderSize"));
        row->addWidget(size);
        auto* reveal = new PlainButton(QStringLiteral("arrow.up.forward.app"), QString(), ViewTheme::font(13),
                                       ViewTheme::secondaryLabel(), this);
        reveal->setObjectName(QStringLiteral("revealButton"));
        reveal->setToolTip(translated(QStringLiteral("Show in File Manager")));
        // The handler keeps only the path, so it needs neither the node nor the folder to be
        // current at the click.
        const QString path = node->path();
        connect(reveal, &QAbstractButton::clicked, this, [path] { PathUtil::reveal(path); });
        row->addWidget(reveal);
    }
    // Shown now rather than on the next turn of the event loop, so that a
    // picture taken right away has them.
    for (int i = 0; i < row->count(); ++i)
        if (QWidget* w = row->itemAt(i)->widget(); w && w != chip) w->setVisible(true);
    // Decides the chip's visibility alone, which is why the loop above skips it; by now its text
    // and colour are set.
    showChip(highlight.has_value());
    if (!focused.isEmpty())
        for (QWidget* w : focusChain())
            if (focusKey(w) == focused) w->setFocus(Qt::OtherFocusReason);
    // Emitted last, so a slot that calls focusChain() gets the new buttons.
    emit rebuilt();
}
