#include "ui/window/MainWindow.h"

#include "model/Localization.h"
#include "ui/kit/AppIcon.h"
#include "ui/kit/SheetParts.h"
#include "ui/kit/Spinner.h"
#include "ui/kit/Symbols.h"
#include "ui/kit/TimingLog.h"
#include "ui/kit/ViewTheme.h"
#include "ui/window/AboutPanel.h"
#include "ui/window/CloseButtonFilter.h"
#include "ui/window/ContentView.h"
#include "ui/window/SettingsView.h"
#include "ui/window/SheetPresenter.h"
#include "ui/window/WindowText.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>
#include <algorithm>

namespace {
int windowCount = 0;
QPointer<QWidget> settingsWindow;
// Told once, whichever window is open, until an analysis finds git again.
bool gitMissingTold = false;

// Room kept for the window manager's frame before it is known: a title bar
// and borders as large as most.
constexpr QMargins frameAllowance(8, 32, 8, 8);

QIcon symbolIcon(const QString& name) {
    QPixmap pixmap(QSize(32, 32));
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    Symbols::paint(p, QRectF(0, 0, 16, 16), name, ViewTheme::primaryLabel(), 14);
    p.end();
    return QIcon(pixmap);
}
} // namespace

MainWindow::MainWindow(AppModel* model, QWidget* parent) : QMainWindow(parent), model(model) {
    ++windowCount;
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(AppIcon::icon());
    setLayoutDirection(AppLocalization::direction());
    contentView = new ContentView(model, this);
    // The content keeps its least size; on a screen with less room it scrolls
    // rather than pushing the window's bottom rows off the screen.
    scroller = new QScrollArea(this);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setFocusPolicy(Qt::NoFocus);
    scroller->setWidgetResizable(true);
    scroller->setWidget(contentView);
    setCentralWidget(scroller);
    resize(defaultSize);

    auto* toolbar = addToolBar(translated(QStringLiteral("Toolbar")));
    toolbar->setMovable(false);
    toolbar->setFloatable(false);
    toolbar->toggleViewAction()->setEnabled(false);
    auto* spacer = new QWidget(toolbar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    toolbar->addWidget(spacer);
    progress = new QWidget(toolbar);
    auto* progressRow = new QHBoxLayout(progress);
    progressRow->setContentsMargins(0, 0, 8, 0);
    progressRow->setSpacing(6);
    spinner = new Spinner(12, progress);
    counters =
        SheetParts::label(QString(), ViewTheme::monospacedFont(11), ViewTheme::secondaryLabel(), progress);
    progressRow->addWidget(spinner);
    progressRow->addWidget(counters);
    progressAction = toolbar->addWidget(progress);
    rescan = new QToolButton(toolbar);
    rescan->setObjectName(QStringLiteral("rescan"));
    rescan->setText(translated(QStringLiteral("Rescan")));
    rescan->setIcon(symbolIcon(QStringLiteral("arrow.clockwise")));
    rescan->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    rescan->setToolTip(WindowText::rescanTooltip());
    toolbar->addWidget(rescan);
    connect(rescan, &QToolButton::clicked, model, &AppModel::scan);

    actions =
        AppMenus::install(this, model,
                          {[model] { (new MainWindow(model))->show(); }, [model] { showSettings(model); },
                           [this] {
                               auto* about = new AboutPanel(this);
                               about->setAttribute(Qt::WA_DeleteOnClose);
                               about->show();
                           }});

    presenter = new SheetPresenter(model, this);
    closeButton = std::make_unique<CloseButtonFilter>(this, model);
    presenter->shareActions({action(AppMenus::Command::quit)});

    // The desktop shows one title line: the subtitle, then the application's
    // display name, which Qt appends ("Scanned … — Dustrel", or "Dustrel" alone).
    connect(contentView, &ContentView::subtitleChanged, this, &QWidget::setWindowTitle);
    setWindowTitle(contentView->subtitle());
    for (auto signal : {&AppModel::isScanningChanged, &AppModel::progressChanged, &AppModel::resultChanged})
        connect(model, signal, this, &MainWindow::refreshToolbar);
    connect(model, &AppModel::gitMissingChanged, this, &MainWindow::tellGitMissing);
    refreshToolbar();
    TimingLog::attach(this, model);

    // Each activation of the application asks for an unforced catalogue check.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive) this->model->checkRules(false);
    });
}

MainWindow::~MainWindow() {
    if (!closed) --windowCount;
}

int MainWindow::openWindows() {
    return windowCount;
}

bool MainWindow::showsRescanProgress() const {
    return progressAction->isVisible();
}

QString MainWindow::rescanProgressText() const {
    return counters->text();
}

void MainWindow::refreshToolbar() {
    const bool rescanning = model->isScanning() && model->result().has_value();
    progressAction->setVisible(rescanning);
    counters->setText(WindowText::rescanCounters(model->progress()));
    rescan->setEnabled(!model->isScanning());
}

void MainWindow::tellGitMissing() {
    if (!model->gitMissing()) gitMissingTold = false;
    if (!model->gitMissing() || gitMissingTold) return;
    gitMissingTold = true;
    // Asked from the main loop, not inside the analysis' write-back.
    QTimer::singleShot(0, this, [m = QPointer<AppModel>(model)] {
        if (m && m->services().alert) m->services().alert(WindowText::gitMissingAlert());
    });
}

void MainWindow::showSettings(AppModel* model) {
    if (!settingsWindow) {
        auto* window = new SettingsView(model);
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setWindowFlag(Qt::Window);
        window->setWindowTitle(translated(QStringLiteral("Settings")));
        window->setAutoFillBackground(true);
        window->adjustSize();
        // Over the window it was asked from, not wherever the window manager would put it.
        const QWidget* over = qobject_cast<MainWindow*>(QApplication::activeWindow());
        for (const QWidget* w : QApplication::topLevelWidgets())
            if (!over && w->isVisible() && qobject_cast<const MainWindow*>(w)) over = w;
        if (over) {
            QRect frame(QPoint(), window->size());
            frame.moveCenter(over->frameGeometry().center());
            window->move(frame.topLeft());
        }
        settingsWindow = window;
    }
    settingsWindow->show();
    settingsWindow->raise();
    settingsWindow->activateWindow();
}

QSize MainWindow::screenRoom() const {
    const QScreen* on = screen();
    if (!on) return QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // The frame is unknown until the window manager has framed the window, and
    // the one it reports can be a maximised window's, which loses its borders
    // (reported before the state change itself): room is kept for a frame as
    // large as most on every side.
    QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    if (!testAttribute(Qt::WA_DontShowOnScreen))
        frame = QMargins(std::max(frame.left(), frameAllowance.left()),
                         std::max(frame.top(), frameAllowance.top()),
                         std::max(frame.right(), frameAllowance.right()),
                         std::max(frame.bottom(), frameAllowance.bottom()));
    return on->availableGeometry().size().shrunkBy(frame).expandedTo(QSize(1, 1));
}

void MainWindow::fitToScreen() {
    if (fitting) return;
    fitting = true;
    const QSize room = screenRoom();
    // The menu bar and the toolbar above the content.
    const QSize chrome(0, layout()->minimumSize().height() - scroller->minimumSizeHint().height());
    // Where the room is short the content scrolls up and down; its scroll bar
    // takes width of its own, which must not make it scroll sideways as well.
    const QSize bar(style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroller->verticalScrollBar()),
                    0);
    setMinimumSize((ContentView::minimumContentSize + chrome + bar).boundedTo(room));
    // A window that would open larger than the room opens as large as the room.
    if (!shownOnce) resize(size().boundedTo(room));
    fitting = false;
}

void MainWindow::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    // The window manager has framed the window, or it went to another screen.
    fitToScreen();
}

void MainWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) fitToScreen();
}

void MainWindow::showEvent(QShowEvent* event) {
    fitToScreen();
    QMainWindow::showEvent(event);
    if (shownOnce) return;
    shownOnce = true;
    // A panel that comes or goes, or another screen, changes the room.
    if (QWindow* handle = windowHandle()) {
        const auto watch = [this](QScreen* on) {
            if (on)
                connect(on, &QScreen::availableGeometryChanged, this, &MainWindow::fitToScreen,
                        Qt::UniqueConnection);
            fitToScreen();
        };
        connect(handle, &QWindow::screenChanged, this, watch);
        watch(handle->screen());
    }
    raise();
    activateWindow();
    if (!model->result()) model->start();
    model->monitorRules();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    QMainWindow::closeEvent(event);
    // A closed window stops counting at once, not when it is deleted later:
    // Quit closes every window in one pass, and two quick closes come before
    // either window is gone.
    if (!event->isAccepted() || closed) return;
    closed = true;
    if (--windowCount > 0) return;
    // The last window: the monitor ends with it, and so does the program
    // (the settings window included).
    model->stopMonitor();
    if (settingsWindow) settingsWindow->close();
    // Not quit(): it asks every window again, and a running cleanup's sheet
    // refuses.
    QCoreApplication::exit(0);
}
