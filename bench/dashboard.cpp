// Times the dashboard on the home folder ($HOME): one scan, then from the finished scan to the first
// fully painted dashboard (summary bar, explorer card and recommendations card, offscreen), then
// one treemap repaint (its tiles drawn again, and redrawn after a size change) and one hover
// hit-test of the treemap (medians of repeated runs).
// Prints one "key=value" line; bench/bench.py reads it.
#include "app/AppModel.h"
#include "model/PathUtil.h"
#include "platform/FreeMemory.h"
#include "scanner/DiskScanner.h"
#include "ui/dashboard/RecommendationsCard.h"
#include "ui/dashboard/SummaryBar.h"
#include "ui/treemap/ExplorerCard.h"
#include "ui/treemap/TreemapView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>

// Under callgrind (--instr-atstart=no) only the redraws after a size change are counted.
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
#endif

namespace {

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

AppServices services() {
    AppServices s = AppServices::live();
    // The benchmark measures the views: no background analysis, catalogue check or settings writes.
    s.accessProbe = [] { return true; };
    return s;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    QElapsedTimer clock;
    clock.start();
    DiskScanner scanner(PathUtil::home(), true, Rules::current());
    ScanResult result = scanner.run([](const ScanProgress&) {});
    // As the application does when its scan ends: the walk's freed pages go back first.
    FreeMemory::release();
    const double scanSeconds = clock.nsecsElapsed() / 1e9;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double scanRssMb = usage.ru_maxrss / 1024.0;

    // From the finished scan: publish it as the model does, preselect the safe items, build the
    // dashboard as the main window lays it out and paint it once, completely.
    clock.restart();
    AppModel model(services());
    model.setResult(result);
    model.selectSafe();
    QWidget window;
    auto* stack = new QVBoxLayout(&window);
    stack->setContentsMargins(16, 16, 16, 16);
    stack->setSpacing(16);
    stack->addWidget(new SummaryBar(&model, &window));
    auto* cards = new QHBoxLayout;
    cards->setSpacing(16);
    cards->addWidget(new ExplorerCard(&model, &window), 1);
    auto* recommendations = new RecommendationsCard(&model, &window);
    recommendations->setFixedWidth(400);
    cards->addWidget(recommendations);
    stack->addLayout(cards, 1);
    window.resize(1440, 900);
    window.show();
    QCoreApplication::processEvents();
    // Painted into the window's own backing store, as on screen (a grab would add a picture of its own).
    window.repaint();
    const double dashboardSeconds = clock.nsecsElapsed() / 1e9;

    getrusage(RUSAGE_SELF, &usage);
    const double dashboardRssMb = usage.ru_maxrss / 1024.0;

    double repaintMs = -1;
    double redrawMs = -1;
    double hitTestMs = -1;
    if (auto* treemap = window.findChild<TreemapView*>(); treemap && !treemap->size().isEmpty()) {
        // Into the window's own backing store, as on screen.
        std::vector<double> paints;
        for (int i = 0; i < 30; ++i) {
            clock.restart();
            treemap->repaint();
            paints.push_back(clock.nsecsElapsed() / 1e6);
        }
        repaintMs = median(paints);

        // A repaint after the view's size changed: layout and labels made anew, then the tiles drawn.
        const QSize size = treemap->size();
        std::vector<double> redraws;
        CALLGRIND_START_INSTRUMENTATION;
        for (int i = 0; i < 10; ++i) {
            // Every run changes the size (the first one too), so that each one lays out anew.
            treemap->resize(size.width() - 1 + (i % 2), size.height());
            clock.restart();
            treemap->repaint();
            redraws.push_back(clock.nsecsElapsed() / 1e6);
        }
        CALLGRIND_STOP_INSTRUMENTATION;
        treemap->resize(size);
        redrawMs = median(redraws);

        std::vector<double> hits;
        treemap->setMouseTracking(true);
        for (int i = 0; i < 200; ++i) {
            // Points spread over the whole map, so that the hit-test walks different tiles.
            const QPointF at((i * 37 % 100 + 0.5) / 100.0 * treemap->width(),
                             (i * 61 % 100 + 0.5) / 100.0 * treemap->height());
            QMouseEvent move(QEvent::MouseMove, at, treemap->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                             Qt::NoModifier);
            clock.restart();
            QCoreApplication::sendEvent(treemap, &move);
            hits.push_back(clock.nsecsElapsed() / 1e6);
        }
        hitTestMs = median(hits);
    }

    getrusage(RUSAGE_SELF, &usage);
    std::printf("scan_s=%.3f dashboard_s=%.3f treemap_repaint_ms=%.3f treemap_redraw_ms=%.3f "
                "hover_hit_test_ms=%.4f items=%lld "
                "painted=%d scan_rss_mb=%.1f dashboard_rss_mb=%.1f max_rss_mb=%.1f\n",
                scanSeconds, dashboardSeconds, repaintMs, redrawMs, hitTestMs,
                static_cast<long long>(result.items.size()), window.isVisible() ? 1 : 0, scanRssMb,
                dashboardRssMb, usage.ru_maxrss / 1024.0);
    return 0;
}
