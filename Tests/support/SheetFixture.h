#pragma once

// A quiet model and small cleanup records for the sheet tests.

#include "app/AppModel.h"
#include "model/Catalog.h"
#include "model/PathUtil.h"

#include <QImage>
#include <QWidget>

namespace SheetFixture {

// Services that touch nothing outside the test: no scan, no catalogue download,
// no deletion; tests override what they watch.
inline AppServices quietServices() {
    AppServices s = AppServices::live();
    s.accessProbe = [] { return true; };
    s.currentRules = [] { return Rules(); };
    s.scan = [](const QString&, bool, const Rules&, const DiskScanner::ProgressCallback&) {
        return ScanResult();
    };
    s.clean = [](const CleanupItem&, const QStringList&) { return Shell::RunResult{}; };
    s.remove = [](const QString&) { return Shell::RunResult{}; };
    s.moveToTrash = [](const QString&) { return Shell::RunResult{}; };
    s.volumeFree = [](const QString&) { return qint64(0); };
    s.dockerRunning = [] { return false; };
    s.launchDocker = [] {};
    s.sleep = [](double) {};
    return s;
}

inline CleanupEntry entry(const QString& path, qint64 size) {
    CleanupEntry e;
    e.path = path;
    e.size = size;
    return e;
}

inline CleanupItem item(const QString& id, qint64 size, Safety safety = Safety::safe,
                        QList<CleanupEntry> entries = {}) {
    CleanupItem i;
    i.id = id;
    i.title = id;
    i.size = size;
    i.safety = safety;
    i.brand = Brands::docker();
    i.entries = std::move(entries);
    if (i.entries.isEmpty()) i.entries << entry(PathUtil::home() + QStringLiteral("/.cache/") + id, size);
    return i;
}

inline CleanupItem manualItem(const QString& id, qint64 size, const QString& run) {
    CleanupItem i = item(id, size);
    i.command = ToolCommand{std::nullopt, run, std::nullopt};
    return i;
}

inline CleanupTask task(const CleanupItem& item, CleanupTask::Status status = CleanupTask::Status::pending,
                        const QString& output = {}) {
    CleanupTask t;
    t.item = item;
    t.status = status;
    t.output = output;
    return t;
}

inline CleanupSession session(QList<CleanupTask> tasks,
                              CleanupSession::Phase phase = CleanupSession::Phase::confirm) {
    CleanupSession s;
    s.tasks = std::move(tasks);
    s.phase = phase;
    return s;
}

// True when the picture shows more than its background: some pixels differ from the corner.
inline bool isInked(const QImage& picture, int atLeast = 500);

} // namespace SheetFixture

#include "RenderCheck.h"

inline bool SheetFixture::isInked(const QImage& picture, int atLeast) {
    return RenderCheck::inkedPixels(picture) >= atLeast;
}
