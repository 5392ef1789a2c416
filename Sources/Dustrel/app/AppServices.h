#pragma once

#include "app/Alert.h"
#include "inspectors/Inspector.h"
#include "model/Models.h"
#include "model/RulesUpdater.h"
#include "model/Shell.h"
#include "platform/UserDefaults.h"
#include "scanner/DiskScanner.h"

#include <QFuture>
#include <functional>
#include <optional>

// Everything the application model reaches outside itself: the disk, child
// processes, the network, the clock's sleeps and the user's answers. `live()`
// gives the real ones; tests replace single members with fakes they control.
// Every member but the alert, clipboard and save-path ones may be called on a
// background thread.
struct AppServices {
    // Scanning and the catalogue.
    std::function<bool()> accessProbe;
    std::function<ScanResult(const QString& home, bool fullAccess, const Rules& rules,
                             const DiskScanner::ProgressCallback& onProgress)>
        scan;
    std::function<Rules()> currentRules;
    std::function<QFuture<std::optional<RulesUpdater::Outcome>>(bool force)> checkRules;

    // Analysis and inspections.
    std::function<ProjectInfo(const QString& root)> projectInfo;
    std::function<QList<qint64>(const QStringList& paths)> quickSizes;
    // Bytes below the paths that another hard link keeps on the disk.
    std::function<qint64(const QStringList& paths)> linkedElsewhere;
    std::function<Inspector::Outcome(const CleanupItem& item, const QSet<QString>& skip,
                                     const InspectContext& context, int idleDays)>
        inspect;
    std::function<bool()> dockerRunning;
    std::function<void()> launchDocker;        // asks the desktop to start Docker
    std::function<void(double seconds)> sleep; // blocks the calling background thread
    // Runs `work` on the main thread after `seconds`, unless `context` is gone by
    // then (main thread only).
    std::function<void(double seconds, QObject* context, std::function<void()> work)> later;

    // Removing things.
    std::function<qint64(const QString& path)> volumeFree;
    std::function<Shell::RunResult(const CleanupItem& item, const QStringList& lines)> clean;
    std::function<Shell::RunResult(const QString& path)> remove; // for good
    std::function<Shell::RunResult(const QString& path)> moveToTrash;

    // The user's side (main thread only). The defaults answer "Cancel", copy
    // nowhere and choose no file, so a model without a window never deletes on
    // its own.
    AlertPresenter alert;
    std::function<void(const QString& text)> copyText;
    std::function<std::optional<QString>(const QString& proposedName)> askSavePath;

    // Settings: the standard domain and the second domain read for "idleDays".
    UserDefaults defaults = UserDefaults::standard();
    UserDefaults secondDefaults = UserDefaults::domain(QStringLiteral("Dustrel.shared"));

    static AppServices live();
};
