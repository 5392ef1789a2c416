#pragma once

// A model for the window's tests: every outside service answered in memory,
// settings in a temporary file, and a small scan result.

#include "app/AppModel.h"

#include <QPromise>
#include <QTemporaryDir>
#include <memory>

namespace ShellFixture {

struct Services {
    bool access = true;
    ScanResult result;
    std::shared_ptr<QPromise<std::optional<RulesUpdater::Outcome>>> pendingCheck;
};

inline CleanupItem item(const QString& id, Safety safety, qint64 size) {
    CleanupItem i;
    i.id = id;
    i.title = id;
    i.safety = safety;
    i.size = size;
    i.hint = "~/" + id;
    return i;
}

inline ScanResult sampleResult() {
    ScanResult r;
    r.root = FolderNode::make("/home/u", "u", 80'000'000, false);
    r.root->children = {FolderNode::make("/home/u/code", "code", 50'000'000, false),
                        FolderNode::make("/home/u/.cache", ".cache", 30'000'000, false)};
    r.items = {item("tool-cache", Safety::safe, 30'000'000), item("sdk", Safety::review, 20'000'000)};
    r.volumeTotal = 500'000'000'000;
    r.volumeFree = 200'000'000'000;
    r.scannedBytes = 80'000'000;
    r.duration = 2.5;
    r.date = QDateTime::currentDateTimeUtc();
    return r;
}

// Services that touch nothing outside the test; `state` says what they answer.
inline AppServices services(const QTemporaryDir& dir, const std::shared_ptr<Services>& state) {
    AppServices s = AppServices::live();
    s.accessProbe = [state] { return state->access; };
    s.scan = [state](const QString&, bool, const Rules&, const DiskScanner::ProgressCallback&) {
        return state->result;
    };
    s.currentRules = [] {
        Rules rules;
        rules.version = 42;
        return rules;
    };
    // Unforced checks come back at once with nothing new; a manual one waits
    // until the test finishes `pendingCheck`.
    s.checkRules = [state](bool force) {
        auto promise = std::make_shared<QPromise<std::optional<RulesUpdater::Outcome>>>();
        promise->start();
        if (force) {
            state->pendingCheck = promise;
        } else {
            promise->addResult(std::nullopt);
            promise->finish();
        }
        return promise->future();
    };
    s.projectInfo = [](const QString&) { return ProjectInfo{}; };
    s.quickSizes = [](const QStringList& paths) { return QList<qint64>(paths.size(), 0); };
    s.inspect = [](const CleanupItem&, const QSet<QString>&, const InspectContext&, int) {
        return Inspector::Outcome::makeEntries({});
    };
    s.dockerRunning = [] { return false; };
    s.launchDocker = [] {};
    s.sleep = [](double) {};
    s.volumeFree = [](const QString&) { return qint64(1'000'000'000); };
    s.defaults = UserDefaults(dir.filePath("standard.conf"));
    s.secondDefaults = UserDefaults(dir.filePath("second.conf"));
    return s;
}

} // namespace ShellFixture
