// Times the detail sheet on an item of many entries, offscreen: opening it
// (construction to the first picture), scrolling through the whole list, and
// a model change that leaves the entries alone. Part of `make bench`.
//
//   QT_QPA_PLATFORM=offscreen build/bench_detailsheet [entries] [runs]

#include "ui/detail/DetailSheet.h"
#include "app/AppModel.h"
#include "ui/detail/EntryList.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>
#include <cstdio>

namespace {
// Builds the same sizes, verdicts and texts for a given n on every run; just the dates follow the
// clock. Entry 3, for example, gets size 24757, verdict 0, the first reason, and no tags or dates.
CleanupItem bigItem(int n) {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    static const QStringList reasons{
        "Rebuilt on the next build; nothing in it is yours.",
        "Not used for a long time. The tool downloads it again the next time a project asks for it.",
        "Still referenced by a project on this disk."};
    CleanupItem item;
    item.id = QStringLiteral("cache");
    item.title = QStringLiteral("Package cache");
    item.brand = Brand{QStringLiteral("Tool"), QStringLiteral("T"), Color{0x3776AB}, {}, std::nullopt};
    item.breakdown = Breakdown::makeChildren(1);
    for (int i = 0; i < n; ++i) {
        CleanupEntry e;
        e.path = QStringLiteral("/home/user/.cache/packages/part-%1").arg(i);
        e.label = QStringLiteral("part-%1").arg(i);
        // The remainder keeps sizes between 1000 and 10,000,999 and out of ascending order: entry
        // 1263 wraps round to 2697. The qint64 cast keeps the product from overflowing int when
        // many entries are asked for.
        e.size = 1000 + (qint64(i) * 7919) % 10'000'000;
        e.verdict = Verdict(i % 3);
        // Uses the same remainder as the verdict, so each text stays paired with one verdict; even
        // entries have no reason.
        if (i % 2) e.reason = reasons[i % 3];
        if (i % 5 == 0) e.tags = {QStringLiteral("Unused"), QStringLiteral("Generated")};
        // At most 896 days back, so an entry's creation date, 1000 days ago, always precedes its
        // last use.
        if (i % 4 == 0) e.lastUsed = now.addDays(-(i % 900));
        if (i % 7 == 0) e.created = now.addDays(-1000);
        item.entries << e;
        item.size += e.size;
    }
    return item;
}

// Sorts its own copy, so the caller's list keeps its order. An even count gives the upper middle
// value: of four, the third.
double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values[values.size() / 2];
}

double ms(const QElapsedTimer& timer) {
    return double(timer.nsecsElapsed()) / 1e6;
}
} // namespace

int main(int argc, char** argv) {
    // Must come before QApplication, which loads the platform plugin as it is constructed. A
    // platform chosen by the caller is kept.
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    // atoi yields 0 for text that is no number, which the lower bound turns into 1.
    const int entries = argc > 1 ? std::max(1, atoi(argv[1])) : 10'000;
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 5;

    AppServices services = AppServices::live();
    services.accessProbe = [] { return true; };
    services.currentRules = [] { return Rules(); };
    AppModel model(services);
    const CleanupItem item = bigItem(entries);
    ScanResult result;
    result.root = FolderNode::make(QStringLiteral("/home/user"), QStringLiteral("user"), item.size, false);
    result.items = {item};
    model.setResult(result);
    model.setInspections({{item.id, Inspection{Inspection::State::of(Inspection::State::ready)}}});

    QList<double> open, scroll, change;
    int steps = 0;
    qint64 measuredOnOpen = 0;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        auto* sheet = new DetailSheet(&model, item);
        sheet->show();
        QCoreApplication::processEvents();
        // Rendering into a pixmap forces pending layout and drawing, so the time includes the
        // first picture.
        sheet->grab();
        open << ms(timer);
        // Read before any scrolling, which could measure further rows.
        measuredOnOpen = sheet->entryList()->measuredRows();

        QScrollBar* bar = sheet->scrollArea()->verticalScrollBar();
        const int page = std::max(1, bar->pageStep());
        timer.restart();
        steps = 0;
        // Stops at every twentieth page: with a page of 500 and a maximum of 25,000, at 0, 10,000
        // and 20,000, so three steps.
        for (int value = 0; value <= bar->maximum(); value += page * 20, ++steps) {
            bar->setValue(value);
            sheet->grab();
        }
        scroll << ms(timer) / std::max(1, steps);

        timer.restart();
        // Twenty selection changes, each followed by publishing the same result, share one event
        // pass and one picture. The figure per change thus carries a twentieth of that drawing:
        // 100 ms in total counts as 5 ms.
        for (int i = 0; i < 20; ++i) {
            model.setSelection(i % 2 ? Selection{item.id} : Selection{});
            model.setResult(result);
        }
        QCoreApplication::processEvents();
        sheet->grab();
        change << ms(timer) / 20;
        // Deleted after the last reading, so teardown is not timed and the next run opens a new
        // sheet.
        delete sheet;
    }

    // Absolute goals: a click answered at once, a scroll step or a model change within one frame
    // at 60 Hz. The milliseconds depend on the machine; the rows measured do not.
    const auto line = [](const char* what, double value, double goal, const char* extra = "") {
        std::printf("  %-40s %8.1f ms   goal under %.0f ms: %s%s\n", what, value, goal,
                    value < goal ? "met" : "NOT met", extra);
    };
    std::printf("Detail sheet, %d entries, offscreen, median of %d runs (the ms depend on the machine)\n",
                entries, runs);
    line("open (construct, lay out, first picture)", median(open), 100);
    // Kept in a named variable because line() receives a bare pointer into these bytes.
    const QByteArray positions = QStringLiteral(" (%1 positions)").arg(steps).toUtf8();
    line("scroll to a new position and draw it", median(scroll), 16, positions.constData());
    line("model change that keeps the entries", median(change), 16);
    std::printf("  %-40s %8lld      goal at most %d, each once: %s\n", "rows measured while opening",
                qlonglong(measuredOnOpen), entries, measuredOnOpen <= entries ? "met" : "NOT met");
    return 0;
}
