/*
 * Reports how long the steps of a scan take, as lines on standard error. An object owned by the
 * window listens to the model's signals and filters the window's events. Publishing a result arms
 * two flags; the first paint and the end of the analysis each clear their own, so both steps are
 * written at most once per result, and a new scan disarms them.
 */
#include "ui/kit/TimingLog.h"

#include "app/AppModel.h"

#include <QEvent>
#include <QWidget>
#include <cstdio>
#include <ctime>

namespace {

void write(const char* step) {
    timespec now{};
    // Nanoseconds are cut to microseconds and padded to six digits: 5 s and 1234567 ns print as
    // 5.001234.
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::fprintf(stderr, "dustrel-timing %s %lld.%06ld\n", step, static_cast<long long>(now.tv_sec),
                 now.tv_nsec / 1000);
}

class Probe : public QObject {
public:
    Probe(QWidget* window, AppModel* model) : QObject(window), model(model) {
        window->installEventFilter(this);
        connect(model, &AppModel::isScanningChanged, this, [this] {
            if (this->model->isScanning()) {
                write("scan");
                painting = analysing = false;
            } else if (this->model->result()) {
                write("scanned");
                painting = analysing = true;
                // The analysis may already be complete here, with no later signal to report it.
                noteAnalysis();
            }
        });
        for (auto signal : {&AppModel::resultChanged, &AppModel::inspectionsChanged})
            connect(model, signal, this, &Probe::noteAnalysis);
    }

    bool eventFilter(QObject*, QEvent* event) override {
        // The window paints its widgets while it handles this event; the line
        // follows once it has.
        if (event->type() == QEvent::UpdateRequest && painting) {
            // Cleared before the queued call runs, so further update requests cannot write the
            // step again.
            painting = false;
            QMetaObject::invokeMethod(
                this, [] { write("dashboard"); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    void noteAnalysis() {
        if (!analysing || !TimingLog::analysed(*model)) return;
        analysing = false;
        write("analysed");
    }

    AppModel* model;
    bool painting = false;
    bool analysing = false;
};

} // namespace

void TimingLog::attach(QWidget* window, AppModel* model) {
    static const bool on = qEnvironmentVariableIntValue("DUSTREL_TIMING") == 1;
    if (on) new Probe(window, model);
}

bool TimingLog::analysed(const AppModel& model) {
    if (!model.result() || model.isScanning()) return false;
    for (const CleanupItem& item : std::as_const(model.result()->items)) {
        if (item.isProject && item.projectRoot && (!item.project || !item.projectSize)) return false;
        if (item.breakdown.kind == Breakdown::none || item.breakdown.kind == Breakdown::docker) continue;
        // An item with no inspection yet counts as unfinished, like one still loading.
        const auto inspection = model.inspections().constFind(item.id);
        if (inspection == model.inspections().constEnd() ||
            inspection->state.kind == Inspection::State::loading)
            return false;
    }
    return true;
}
