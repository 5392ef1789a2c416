/*
 * Chooses how a cleanup item is broken down into entries, by the kind of its breakdown, and gates
 * the result. inspect() is the way in: dispatch() runs the matching inspector and wraps its
 * entries in an Outcome, then inspect() replaces the outcome's list with what EntryGate admits.
 * Docker's Outcome is passed on as it is, because it can say that docker is needed instead of
 * listing entries.
 */
#include "inspectors/Advisor.h"
#include "inspectors/EntryGate.h"
#include "inspectors/Inspector.h"
#include "model/PathUtil.h"

namespace {

Inspector::Outcome dispatch(const CleanupItem& item, const QSet<QString>& skip, const InspectContext& context,
                            int idleDays) {
    using namespace Inspector;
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
        // Each repository gets its own shell probe, one after the other, so the probe's time limit
        // counts per entry and not for the whole item.
        for (const CleanupEntry& entry : item.entries)
            inspected << gitHistory(entry, context.alternates);
        return Outcome::makeEntries(inspected);
    }
    // No inspector runs for this kind: its entries leave the switch as they came and still meet
    // the gate in inspect().
    case Breakdown::gitTempPacks:
        break;
    }
    return Outcome::makeEntries(item.entries);
}

} // namespace

Inspector::Outcome Inspector::inspect(const CleanupItem& item, const QSet<QString>& skip,
                                      const InspectContext& context, int idleDays) {
    // Whichever inspector listed them, the entries pass the checks the scan's
    // own places pass before anything offers them.
    Outcome outcome = dispatch(item, skip, context, idleDays);
    outcome.list = EntryGate::admitted(outcome.list, PathUtil::home());
    return outcome;
}
