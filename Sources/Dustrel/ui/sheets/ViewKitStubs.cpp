// Placeholder bodies of the view kit; each moves to its own file as it is drawn.
#include "ui/sheets/AgeLabelView.h"
#include "ui/sheets/AgentBadge.h"
#include "ui/sheets/BrandIcon.h"
#include "ui/sheets/CheckBox.h"
#include "ui/sheets/Chip.h"
#include "ui/sheets/FlowLayout.h"
#include "ui/sheets/IconCache.h"
#include "ui/sheets/StyledButton.h"
#include "ui/sheets/Symbols.h"
#include "ui/sheets/ViewTheme.h"

#include <QPainter>
#include <QPalette>

namespace {
// Shared by the whole process. Of the colours here, only those made from a DynamicColor depend on
// it; the label colours are shades of black in either appearance.
Appearance currentAppearance = Appearance::light;
}
Appearance ViewTheme::appearance() {
    return currentAppearance;
}
// Stores the value and nothing more: no widget is repainted and no signal sent from here.
void ViewTheme::setAppearance(Appearance a) {
    currentAppearance = a;
}
QColor ViewTheme::color(const DynamicColor& c) {
    const Color v = c.resolve(currentAppearance);
    QColor q = QColor::fromRgbF(float(v.red()), float(v.green()), float(v.blue()));
    // The opacity belongs to the dynamic colour as a whole, so it is added after the appearance
    // has picked the red, green and blue.
    q.setAlphaF(float(c.opacity));
    return q;
}
QColor ViewTheme::color(const Color& v, double opacity) {
    return QColor::fromRgbF(float(v.red()), float(v.green()), float(v.blue()), float(opacity));
}
// The argument scales a base opacity of 0.85: 1 gives 0.85 and 0.5 gives 0.425. To get an exact
// opacity, divide it by 0.85 first.
QColor ViewTheme::primaryLabel(double o) {
    return QColor::fromRgbF(0, 0, 0, float(o * 0.85));
}
QColor ViewTheme::secondaryLabel(double o) {
    return QColor::fromRgbF(0, 0, 0, float(o * 0.5));
}
QColor ViewTheme::tertiaryLabel(double o) {
    return QColor::fromRgbF(0, 0, 0, float(o * 0.25));
}
QColor ViewTheme::systemRed(double o) {
    return QColor::fromRgbF(1, 0.23f, 0.19f, float(o));
}
// Sets no family, so the application's default font is used at the given size and weight.
QFont ViewTheme::font(qreal points, QFont::Weight weight) {
    QFont f;
    f.setPointSizeF(points);
    f.setWeight(weight);
    return f;
}
QFont ViewTheme::roundedFont(qreal points, QFont::Weight weight) {
    return font(points, weight);
}
// Passes through to font(), so digits are not sure to have equal widths; measure the text instead
// of counting characters.
QFont ViewTheme::monospacedFont(qreal points, QFont::Weight weight) {
    return font(points, weight);
}
QPalette ViewTheme::palette() {
    return QPalette();
}

// An empty glyph goes together with known() returning false: no name has a symbol.
QString Symbols::glyph(const QString&) {
    return {};
}
bool Symbols::known(const QString&) {
    return false;
}
QFont Symbols::font(qreal points) {
    return ViewTheme::font(points);
}
void Symbols::paint(QPainter&, const QRectF&, const QString&, const QColor&, qreal) {}
qreal Symbols::side(qreal points) {
    return points;
}

// The cache is created on the first call, and every later call gets the same instance.
IconCache& IconCache::shared() {
    static IconCache cache;
    return cache;
}
// An empty optional tells the caller that there is no icon, whereas fileIcon() returns a null
// QIcon for that.
std::optional<QIcon> IconCache::appIcon(const Brand&) {
    return std::nullopt;
}
QIcon IconCache::fileIcon(const QString&) {
    return {};
}
std::optional<QIcon> IconCache::specialFolderIcon(const QString&) {
    return std::nullopt;
}

BrandIcon::BrandIcon(const Brand& b, qreal size, QWidget* parent) : QWidget(parent), brand(b), side(size) {}
// A repaint is enough, since the size hint depends on side alone and not on the brand.
void BrandIcon::setBrand(const Brand& b) {
    brand = b;
    update();
}
void BrandIcon::paint(QPainter&, const QRectF&, const Brand&) {}
// Compares the whole rgb value, so exactly one colour gives true and a shade one step away gives
// false.
bool BrandIcon::monogramIsBlack(const Color& c) {
    return c.rgb == 0xFFD21E;
}
// The fraction is dropped: a side of 22.5 gives 22.
QSize BrandIcon::sizeHint() const {
    return QSize(int(side), int(side));
}
void BrandIcon::paintEvent(QPaintEvent*) {}

AgentBadge::AgentBadge(const QString& n, QWidget* parent) : QWidget(parent), name(n) {}
std::optional<Brand> AgentBadge::brand(const QString&) {
    return std::nullopt;
}
QSizeF AgentBadge::sizeFor(const QString&) {
    return {};
}
void AgentBadge::paint(QPainter&, const QRectF&, const QString&) {}
// A default QSize is invalid, which tells a layout that no size is recommended.
QSize AgentBadge::sizeHint() const {
    return {};
}
void AgentBadge::paintEvent(QPaintEvent*) {}
AgentDot::AgentDot(const QString& n, QWidget* parent) : QWidget(parent), name(n) {}
QString AgentDot::tooltip(const QString& n) {
    return n;
}
void AgentDot::paint(QPainter&, const QRectF&, const QString&) {}
QSize AgentDot::sizeHint() const {
    return {};
}
void AgentDot::paintEvent(QPaintEvent*) {}

AgeLabelView::AgeLabelView(const OptDate& d, qint64 idle, bool l, QWidget* parent)
    : QWidget(parent), date(d), idleDays(idle), large(l) {}
AgeLabelView::Tone AgeLabelView::tone(qint64, qint64) {
    return Tone::secondary;
}
QColor AgeLabelView::toneColor(Tone) {
    return {};
}
QString AgeLabelView::tooltip(const QDateTime&) {
    return {};
}
QSizeF AgeLabelView::sizeFor(const OptDate&, bool) {
    return {};
}
void AgeLabelView::paint(QPainter&, const QRectF&, const OptDate&, qint64, bool) {}
QSize AgeLabelView::sizeHint() const {
    return {};
}
void AgeLabelView::paintEvent(QPaintEvent*) {}

Chip::Chip(const QString& t, const QColor& c, bool s, QWidget* parent)
    : QWidget(parent), text(t), color(c), small(s) {}
QSizeF Chip::sizeFor(const QString&, bool) {
    return {};
}
void Chip::paint(QPainter&, const QRectF&, const QString&, const QColor&, bool) {}
QSize Chip::sizeHint() const {
    return {};
}
void Chip::paintEvent(QPaintEvent*) {}

CheckBox::CheckBox(bool o, QWidget* parent) : QAbstractButton(parent), on(o) {}
// The state is kept in on, apart from the checked state of QAbstractButton, and no signal is
// emitted here when it changes.
void CheckBox::setOn(bool o) {
    on = o;
    update();
}
void CheckBox::paint(QPainter&, const QRectF&, bool) {}
QSize CheckBox::sizeHint() const {
    return QSize(17, 17);
}
void CheckBox::paintEvent(QPaintEvent*) {}

QList<FlowLayout::Row> FlowLayout::arrange(qreal, const QList<QSizeF>&, qreal) {
    return {};
}
QSizeF FlowLayout::sizeThatFits(std::optional<qreal>, const QList<QSizeF>&, qreal) {
    return {};
}
FlowLayout::FlowLayout(qreal spacing, QWidget* parent) : QLayout(parent), gap(spacing) {}
// The layout owns its items, so it deletes them itself; the widgets inside them are not deleted
// with the items.
FlowLayout::~FlowLayout() {
    qDeleteAll(items);
}
void FlowLayout::addItem(QLayoutItem* item) {
    items.append(item);
}
int FlowLayout::count() const {
    return int(items.size());
}
// value() gives null for an index out of range, which is how QLayout's callers notice the end of
// the items.
QLayoutItem* FlowLayout::itemAt(int i) const {
    return items.value(i);
}
// Hands the item over to the caller and moves the later ones down by one. The range is checked
// first because QList::takeAt() must not get a bad index.
QLayoutItem* FlowLayout::takeAt(int i) {
    return i >= 0 && i < items.size() ? items.takeAt(i) : nullptr;
}
QSize FlowLayout::sizeHint() const {
    return {};
}
QSize FlowLayout::minimumSize() const {
    return {};
}
int FlowLayout::heightForWidth(int) const {
    return 0;
}
// Records the rectangle only; the items are not moved.
void FlowLayout::setGeometry(const QRect& r) {
    QLayout::setGeometry(r);
}

StyledButton::StyledButton(const QString& text, Style style, QWidget* parent)
    : QPushButton(text, parent), kind(style) {
    // Inside a dialog a push button is an auto default one and could be triggered by Enter; this
    // turns that off.
    setAutoDefault(false);
}
QSize StyledButton::sizeHint() const {
    return QPushButton::sizeHint();
}
void StyledButton::paintEvent(QPaintEvent* e) {
    QPushButton::paintEvent(e);
}
