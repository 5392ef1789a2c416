#pragma once

#include "inspectors/TimeLimit.h"
#include "model/Models.h"

#include <QHash>
#include <QSet>

// What the model hands to an inspection: the project roots of the current
// result, and the objects/info/alternates files its scan passed.
struct InspectContext {
    QStringList projectRoots;
    QStringList alternates;
};

// Breaks one item into entries on demand and judges them. Each inspector lives
// in a file of its own; this header gathers their entry points.
namespace Inspector {

struct Outcome {
    enum Kind { entries, failed, needsDocker };
    Kind kind = entries;
    QList<CleanupEntry> list; // for entries
    QString message;          // for failed

    static Outcome makeEntries(QList<CleanupEntry> e) { return {entries, std::move(e), {}}; }
    static Outcome makeFailed(QString m) { return {failed, {}, std::move(m)}; }
    static Outcome makeNeedsDocker() { return {needsDocker, {}, {}}; }
};

// Dispatch by the item's breakdown.
Outcome inspect(const CleanupItem& item, const QSet<QString>& skip, const InspectContext& context,
                int idleDays);

// Folder children.
QList<CleanupEntry> children(const QStringList& paths, int depth, const QSet<QString>& skip,
                             const QString& itemID);
QList<CleanupEntry> withDates(const QList<CleanupEntry>& entries);
std::optional<QString> claudeProjectPath(const QString& name);

// Large files.
QList<CleanupEntry> largeFiles(const QList<CleanupEntry>& entries);
// How long git may take to tell the large files of one repository apart.
extern constinit TimeLimit largeFilesTimeLimit;

// Git facts and history.
ProjectInfo projectInfo(const QString& root);
// `alternates`: the objects/info/alternates files the scan found.
CleanupEntry gitHistory(const CleanupEntry& entry, const QStringList& alternates = {});

// Docker.
Outcome docker();
bool dockerRunning();
qint64 parseSize(const std::optional<QString>& text);

// Simulators.
QList<CleanupEntry> simulators(int idleDays);

// Android.
QString androidSDKRoot();
QHash<QString, QString> parseIniFile(const QString& path);
QList<CleanupEntry> androidSDK(const CleanupItem& item, const InspectContext& context);
QList<CleanupEntry> androidEmulators(const CleanupItem& item, int idleDays);
// The display name of a system-image tag folder ("google_apis_playstore" gives "Google Play").
QString flavorName(const QString& tag);

} // namespace Inspector
