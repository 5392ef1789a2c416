/*
 * Keeps one child screen that matches the model's state, and a subtitle that ages with the clock.
 * Four model signals each lead to chooseScreen() and refreshSubtitle(). The subtitle is also
 * refreshed by a delayed task that is armed anew each time, with at most one pending, held in
 * subtitleTask.
 */
#include "ui/window/ContentView.h"

#include "platform/Clock.h"
#include "ui/dashboard/MainView.h"
#include "ui/kit/ViewTheme.h"
#include "ui/window/AccessView.h"
#include "ui/window/DashboardWarmup.h"
#include "ui/window/ScanningView.h"

#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

ContentView::ContentView(AppModel* model, QWidget* parent) : QWidget(parent), model(model) {
    setMinimumSize(minimumContentSize);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    for (auto signal : {&AppModel::resultChanged, &AppModel::isScanningChanged,
                        &AppModel::hasFullDiskAccessChanged, &AppModel::limitedModeChanged}) {
        connect(model, signal, this, &ContentView::chooseScreen);
        connect(model, signal, this, &ContentView::refreshSubtitle);
    }
    chooseScreen();
    // The first subtitle is recorded without a signal; the owner reads subtitle() itself after
    // construction, as MainWindow does.
    lastSubtitle = subtitle();
    scheduleSubtitle();
}

void ContentView::setScheduler(DelayScheduler* value) {
    // Cancelled before the scheduler is exchanged, because the handle belongs to the one that
    // issued it. A null value returns to the default timers.
    if (subtitleTask) delays().cancel(*subtitleTask);
    subtitleTask.reset();
    scheduler = value;
    scheduleSubtitle();
}

DelayScheduler& ContentView::delays() const {
    return scheduler ? *scheduler : DelayScheduler::timers();
}

void ContentView::scheduleSubtitle() {
    if (subtitleTask) delays().cancel(*subtitleTask);
    subtitleTask.reset();
    // Without a result there is no date to age; resultChanged leads back here when one arrives.
    if (!model->result()) return;
    const qint64 wait = WindowText::relativeDateStaysFor(model->result()->date, Clock::now());
    // The wait is divided by 1000 for after(), and the cast keeps the fraction: 1500 becomes 1.5,
    // not 1.
    subtitleTask = delays().after(double(wait) / 1000, this, [this] {
        // The task has run, so its handle is dropped before refreshSubtitle() arms the next one
        // and would try to cancel it.
        subtitleTask.reset();
        refreshSubtitle();
    });
}

QString ContentView::subtitle() const {
    return WindowText::subtitle(model->result(), model->isScanning(), model->hasFullDiskAccess(),
                                Clock::now());
}

void ContentView::refreshSubtitle() {
    // Armed even when the text turns out the same, since a new result's date can change the moment
    // of the next difference.
    scheduleSubtitle();
    const QString text = subtitle();
    if (text == lastSubtitle) return;
    lastSubtitle = text;
    emit subtitleChanged(text);
}

void ContentView::chooseScreen() {
    const auto wanted = WindowText::screen(model->result().has_value(), model->needsAccessPrompt());
    // The check of current lets the first call through: shown starts as scanning, so comparing
    // alone would leave the window empty when that is the screen wanted.
    if (current && wanted == shown) return;
    if (auto* access = qobject_cast<AccessView*>(current.data())) access->stopProbing();
    if (current) {
        current->hide();
        // Deferred because the signal may come from a call within the old screen, such as
        // AccessView::reprobe().
        current->deleteLater();
    }
    shown = wanted;
    switch (wanted) {
    case WindowText::Screen::dashboard:
        current = new MainView(model, this);
        break;
    case WindowText::Screen::access:
        current = new AccessView(model, this);
        break;
    case WindowText::Screen::scanning:
        current = new ScanningView(model, this);
        // From the event loop, once the scanning screen is up.
        QTimer::singleShot(0, this, &DashboardWarmup::prepare);
        break;
    }
    layout()->addWidget(current);
    // Shown now, not on the next turn of the event loop.
    current->show();
}

void ContentView::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), ViewTheme::color(Theme::window()));
}
