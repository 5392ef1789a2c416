#include "inspectors/Advisor.h"
#include "inspectors/Inspector.h"

Inspector::Outcome Inspector::inspect(const CleanupItem& item, const QSet<QString>& skip,
                                      const InspectContext& context, int idleDays) {
    switch (item.breakdown.kind) {
    case Breakdown::children: {
        QStringList paths;
        for (const CleanupEntry& entry : item.entries)
            paths << entry.path;
        const auto listed = children(paths, item.breakdown.depth, skip, item.id);
        return Outcome::makeEntries(Advisor::advise(listed, item.id, context, idleDays));
    }
    case Breakdown::none:
        return Outcome::makeEntries(Advisor::advise(withDates(item.entries), item.id, context, idleDays));
    case Breakdown::simulators:
        return Outcome::makeEntries(simulators(idleDays));
    case Breakdown::docker:
        return docker();
    case Breakdown::androidAVDs:
        return Outcome::makeEntries(androidEmulators(item, idleDays));
    case Breakdown::androidSDK:
        return Outcome::makeEntries(androidSDK(item, context));
    case Breakdown::largeFiles:
        return Outcome::makeEntries(largeFiles(item.entries));
    case Breakdown::gitHistory: {
        QList<CleanupEntry> inspected;
        for (const CleanupEntry& entry : item.entries)
            inspected << gitHistory(entry);
        return Outcome::makeEntries(inspected);
    }
    case Breakdown::gitTempPacks:
        break;
    }
    return Outcome::makeEntries(item.entries);
}
