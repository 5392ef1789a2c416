/*
 * Lays out the Full Disk Access screen and offers two ways on from it. The timer and each
 * activation of the application lead to reprobe(), which records a newly granted access, clears
 * limited mode and starts a scan; scanWithoutAccess() sets limited mode and scans at once. Neither
 * replaces the screen itself: they change the model, and ContentView reacts to its signals.
 * ContentView calls stopProbing() before it lets the view go, since the view lives on until its
 * deferred deletion.
 */
#include "ui/window/AccessView.h"

#include "model/Localization.h"
#include "ui/kit/SheetParts.h"
#include "ui/kit/Spinner.h"
#include "ui/kit/StyledButton.h"
#include "ui/kit/ViewTheme.h"
#include "ui/kit/AppIcon.h"
#include "ui/kit/Card.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDrag>
#include <QGuiApplication>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>
#include <QVBoxLayout>

const QString AccessView::settingsURL =
    QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_AllFiles");

namespace {

// The application icon; dragging it carries the program's file.
class DraggableIcon : public QWidget {
public:
    explicit DraggableIcon(QWidget* parent) : QWidget(parent) {
        setFixedSize(96, 96);
        setToolTip(translated(QStringLiteral("Drag me into the Full Disk Access list")));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        AppIcon::paint(p, QRectF(rect()));
    }
    // Only remembers where the press began; mouseMoveEvent() measures from here, so a plain click
    // starts nothing.
    void mousePressEvent(QMouseEvent* e) override { pressedAt = e->position().toPoint(); }
    void mouseMoveEvent(QMouseEvent* e) override {
        if (!(e->buttons() & Qt::LeftButton)) return;
        // The distance is the sum of both axes: a press at (40, 40) and a move to (43, 44) give 3
        // + 4 = 7, which is still no drag where the platform's start distance is 10.
        if ((e->position().toPoint() - pressedAt).manhattanLength() < QApplication::startDragDistance())
            return;
        auto* drag = new QDrag(this);
        auto* data = new QMimeData;
        data->setUrls({QUrl::fromLocalFile(QCoreApplication::applicationFilePath())});
        // The drag takes ownership of the data here, so neither object is deleted in this method.
        drag->setMimeData(data);
        drag->setPixmap(grab());
        // Returns only when the drag has ended. Copy and link are both offered so that the target
        // can take either; a move is not, as the program's file must stay where it is.
        drag->exec(Qt::CopyAction | Qt::LinkAction);
    }

private:
    QPoint pressedAt;
};

// Text with **bold** parts, as rich text with everything else escaped.
QString withBoldParts(const QString& text) {
    // Splitting at the markers leaves the bold parts at the odd indices: step 2 gives "Turn on ",
    // "Dustrel" and ", or drag the icon above into the list", and only index 1 becomes bold. A
    // text that begins with a marker yields an empty first piece, so the count still holds. After
    // an unpaired marker the rest of the text is bold.
    const QStringList pieces = text.split(QStringLiteral("**"));
    QString html;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        // Escaped piece by piece, before the tags go round it; escaping the joined string would
        // show the tags as text. The ampersand in "Privacy & Security" needs this to appear as
        // itself.
        const QString escaped = pieces[i].toHtmlEscaped();
        html += i % 2 ? QStringLiteral("<b>") + escaped + QStringLiteral("</b>") : escaped;
    }
    return html;
}

// One numbered step: the number in a faint circle, then the text.
QWidget* step(int number, const QString& text, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    auto* badge = new QLabel(translatedFormat(QStringLiteral("%lld"), {number}), row);
    badge->setFixedSize(22, 22);
    badge->setAlignment(Qt::AlignCenter);
    badge->setFont(ViewTheme::roundedFont(12, QFont::Bold));
    const QColor circle = ViewTheme::primaryLabel(0.08 / 0.85);
    // The radius of 11 is half the badge's side of 22, which turns the square label into a circle.
    badge->setStyleSheet(
        QStringLiteral("QLabel { background: rgba(%1,%2,%3,%4); border-radius: 11px; color: %5; }")
            .arg(circle.red())
            .arg(circle.green())
            .arg(circle.blue())
            .arg(circle.alphaF())
            .arg(ViewTheme::primaryLabel().name(QColor::HexArgb)));
    // The whole text, markers included, is the key in the string tables, so a translation has to
    // keep its markers in pairs to get bold parts.
    auto* label = new QLabel(withBoldParts(translated(text)), row);
    label->setTextFormat(Qt::RichText);
    label->setFont(ViewTheme::font(13));
    label->setWordWrap(true);
    SheetParts::setColor(label, ViewTheme::primaryLabel());
    layout->addWidget(badge, 0, Qt::AlignTop);
    // The stretch gives the text all the width the badge leaves, and the text wraps within it.
    layout->addWidget(label, 1, Qt::AlignVCenter);
    return row;
}

} // namespace

AccessView::AccessView(AppModel* model, QWidget* parent) : QWidget(parent), model(model) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(40, 40, 40, 40);
    layout->setSpacing(22);
    // This stretch and the one at the end share the spare height, which keeps the content in the
    // middle.
    layout->addStretch(1);

    layout->addWidget(new DraggableIcon(this), 0, Qt::AlignHCenter);

    auto* texts = new QWidget(this);
    auto* textColumn = new QVBoxLayout(texts);
    textColumn->setContentsMargins(0, 0, 0, 0);
    textColumn->setSpacing(8);
    auto* title = SheetParts::label(translated(QStringLiteral("One permission instead of a dozen pop-ups")),
                                    ViewTheme::font(22, QFont::DemiBold), ViewTheme::primaryLabel(), texts);
    title->setAlignment(Qt::AlignHCenter);
    auto* body = SheetParts::label(
        translated(QStringLiteral("macOS asks separately for Desktop, Documents, Downloads, "
                                  "Photos and app data.\nFull Disk Access lets Dustrel analyze "
                                  "these locations with one permission.")),
        ViewTheme::font(13), ViewTheme::secondaryLabel(), texts);
    body->setAlignment(Qt::AlignHCenter);
    body->setWordWrap(true);
    textColumn->addWidget(title);
    textColumn->addWidget(body);
    // The full width, so the explanation wraps onto as many lines as it needs.
    layout->addWidget(texts);

    auto* card = new Card(this);
    card->setFixedWidth(520);
    auto* steps = new QVBoxLayout(card);
    steps->setContentsMargins(18, 18, 18, 18);
    steps->setSpacing(12);
    steps->addWidget(
        step(1, QStringLiteral("Open **System Settings › Privacy & Security › Full Disk Access**"), card));
    steps->addWidget(
        step(2, QStringLiteral("Turn on **Dustrel**, or drag the icon above into the list"), card));
    steps->addWidget(
        step(3, QStringLiteral("Come back here. The scan starts as soon as access is granted"), card));
    layout->addWidget(card, 0, Qt::AlignHCenter);

    auto* buttons = new QWidget(this);
    auto* buttonRow = new QHBoxLayout(buttons);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->setSpacing(10);
    auto* without = new StyledButton(translated(QStringLiteral("Scan without it")),
                                     StyledButton::Style::outline, buttons);
    without->setObjectName(QStringLiteral("scanWithoutAccess"));
    without->setToolTip(
        translated(QStringLiteral("macOS will still ask for Desktop, Documents and Downloads. App "
                                  "containers and the Photos library are skipped.")));
    auto* open = new StyledButton(translated(QStringLiteral("Open System Settings")),
                                  StyledButton::Style::primary, buttons);
    open->setObjectName(QStringLiteral("openSystemSettings"));
    open->setSymbol(QStringLiteral("lock.open.fill"));
    buttonRow->addWidget(without);
    buttonRow->addWidget(open);
    layout->addWidget(buttons, 0, Qt::AlignHCenter);
    connect(without, &QPushButton::clicked, this, &AccessView::scanWithoutAccess);
    connect(open, &QPushButton::clicked, this, &AccessView::openAccessSettings);

    auto* waiting = new QWidget(this);
    auto* waitingRow = new QHBoxLayout(waiting);
    waitingRow->setContentsMargins(0, 0, 0, 0);
    waitingRow->setSpacing(6);
    waitingRow->addWidget(new Spinner(12, waiting));
    waitingRow->addWidget(
        SheetParts::label(translated(QStringLiteral("Waiting for Full Disk Access… If System Settings "
                                                    "asks to quit Dustrel, accept: it reopens with "
                                                    "access.")),
                          ViewTheme::font(11.5), ViewTheme::secondaryLabel(), waiting));
    layout->addWidget(waiting, 0, Qt::AlignHCenter);
    layout->addStretch(1);

    timer.setInterval(1000);
    // The default coarse timer may be off by up to five percent; a precise one keeps the probes a
    // second apart.
    timer.setTimerType(Qt::PreciseTimer);
    connect(&timer, &QTimer::timeout, this, &AccessView::reprobe);
    timer.start();
    // Coming back from System Settings activates the application, so access is probed then without
    // waiting for the next tick. The check of the timer stops a view that has been replaced but
    // not yet deleted from starting a scan.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive && timer.isActive()) reprobe();
    });
}

void AccessView::openAccessSettings() {
    QDesktopServices::openUrl(QUrl(settingsURL));
}

void AccessView::reprobe() {
    // Once access is recorded, further ticks and activations end here, so this view does not start
    // the scan again.
    if (model->hasFullDiskAccess()) return;
    // Still no access: nothing changes, and the next tick asks again.
    if (!model->services().accessProbe()) return;
    // The setter's signal can make ContentView replace this view before the call returns. The view
    // is deleted only later, from the event loop, so the lines below still run on a living object.
    model->setHasFullDiskAccess(true);
    model->setLimitedMode(false);
    // Written along with the model's value, so that an earlier stored choice of limited mode does
    // not outlast the grant.
    model->services().defaults.setValue(QStringLiteral("limitedMode"), false);
    model->scan();
}

void AccessView::scanWithoutAccess() {
    // Set before scan() is called, so the model is already in limited mode when the scan begins.
    model->setLimitedMode(true);
    model->services().defaults.setValue(QStringLiteral("limitedMode"), true);
    model->scan();
}

void AccessView::stopProbing() {
    // This also silences the probe on activation, which checks that the timer is active.
    timer.stop();
}
