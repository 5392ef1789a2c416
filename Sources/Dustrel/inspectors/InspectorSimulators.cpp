/*
 * Builds the cleanup list of simulators from the JSON that `simctl list devices` prints.
 * Inspector::simulators runs the tool and passes its output to SimulatorList::entries, which
 * checks the shape of the whole list before it turns each device into an entry with a path, a
 * delete command and a verdict. The result is sorted by size, largest first. A failed run and
 * malformed JSON both give an empty list, so the caller can't tell them from a machine without
 * simulators.
 */
#include "inspectors/InspectorSimulators.h"

#include "inspectors/IdleLabelText.h"
#include "inspectors/Inspector.h"
#include "inspectors/InspectorDates.h"
#include "inspectors/InspectorOperand.h"
#include "model/Localization.h"
#include "model/PathUtil.h"
#include "model/Shell.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

OptDate birthTime(const QString& path) {
    struct statx st {};
    if (::statx(AT_FDCWD, PathUtil::encodeName(path).constData(), 0, STATX_BTIME, &st) != 0)
        return std::nullopt;
    // The call can succeed on a file system that records no birth time; the mask tells whether the
    // field was filled in, and without this test such a folder would get a meaningless date.
    if (!(st.stx_mask & STATX_BTIME)) return std::nullopt;
    return QDateTime::fromSecsSinceEpoch(st.stx_btime.tv_sec, Qt::UTC);
}

CleanupEntry device(const QJsonObject& object, const QString& runtime, int idleDays) {
    const QString udid = object.value(QLatin1String("udid")).toString();
    const QJsonValue name = object.value(QLatin1String("name"));
    const QJsonValue dataPath = object.value(QLatin1String("dataPath"));
    const QJsonValue size = object.value(QLatin1String("dataPathSize"));
    const QJsonValue type = object.value(QLatin1String("deviceTypeIdentifier"));
    const QJsonValue lastUsed = object.value(QLatin1String("lastUsedAt"));
    // Only an explicit false counts: a missing key or a value of another type compares unequal, so
    // the device is taken as available.
    const bool unavailable = object.value(QLatin1String("isAvailable")) == QJsonValue(false);
    const QJsonValue state = object.value(QLatin1String("state"));
    const bool booted = state.isString() && state.toString() == QLatin1String("Booted");

    CleanupEntry entry;
    if (dataPath.isString() && !dataPath.toString().isEmpty()) {
        const QString path = dataPath.toString();
        const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
        // The entry stands for the folder that holds the data folder: "/x/ID/data" gives "/x/ID"
        // and "/data" gives "/". A path without a slash gives an empty one.
        entry.path = slash > 0 ? path.left(slash) : (slash == 0 ? QStringLiteral("/") : QString());
    } else {
        entry.path = PathUtil::home() + QStringLiteral("/Library/Developer/CoreSimulator/Devices/") + udid;
    }
    entry.label = name.isString() ? name.toString() : udid;
    entry.size = size.isDouble() ? size.toInteger() : 0;
    entry.detail = runtime + QStringLiteral(" · ") +
                   (type.isString() ? SimulatorList::deviceTypeText(type.toString()) : QString());
    // An entry gets either a command or a blocked reason. An empty udid fails the test too, since
    // the pattern needs a first character.
    if (isPlainOperand(udid))
        entry.command = QStringLiteral("xcrun simctl delete ") + udid;
    else
        entry.blocked = translated("Its name can't be passed safely to a command");
    entry.created = birthTime(entry.path);
    if (lastUsed.isString()) entry.lastUsed = InspectorDates::iso8601(lastUsed.toString());

    // Tags add up, so one device can be both "Never booted" and "Runtime missing", while the chain
    // below picks a single verdict.
    if (!entry.lastUsed) entry.tags << QStringLiteral("Never booted");
    if (unavailable) entry.tags << QStringLiteral("Runtime missing");
    if (booted) entry.tags << QStringLiteral("Running");

    // The first match wins. A missing runtime outranks the booted state, a running device without
    // a last-used date is still kept, and the idle test is reached only once a date is known.
    if (unavailable) {
        entry.verdict = Verdict::safe;
        entry.reason = translated("Its iOS runtime was removed: this simulator can't boot anymore.");
    } else if (booted) {
        entry.verdict = Verdict::keep;
        entry.reason = translated("Running right now.");
    } else if (!entry.lastUsed) {
        entry.verdict = Verdict::safe;
        entry.reason = translated(
            "Never booted: Xcode created it by default. Recreated from Devices & Simulators if needed.");
    } else if (entry.idle(idleDays)) {
        entry.verdict = Verdict::safe;
        entry.reason = translatedFormat("Not booted %@. Apps and data installed in it are lost.",
                                        {IdleLabelText::since(entry.lastUsed)});
    } else {
        entry.verdict = Verdict::review;
        entry.reason = translated("Used recently. Deleting it loses the apps and data installed in it.");
    }
    return entry;
}

} // namespace

// Takes the part after the last dot, then a space after the first piece and dots between the rest:
// "a.b.iOS-17-2" becomes "iOS 17.2".
QString SimulatorList::runtimeText(const QString& key) {
    const QString last = key.split(QLatin1Char('.')).last();
    const QStringList pieces = last.split(QLatin1Char('-'), Qt::SkipEmptyParts);
    if (pieces.isEmpty()) return last;
    return pieces.first() + QLatin1Char(' ') + pieces.mid(1).join(QLatin1Char('.'));
}

// "a.b.iPhone-15-Pro" becomes "iPhone 15 Pro".
QString SimulatorList::deviceTypeText(const QString& identifier) {
    return identifier.split(QLatin1Char('.')).last().replace(QLatin1Char('-'), QLatin1Char(' '));
}

QList<CleanupEntry> SimulatorList::entries(const QByteArray& json, int idleDays) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return {};
    const QJsonValue devices = document.object().value(QLatin1String("devices"));
    if (!devices.isObject()) return {};
    const QJsonObject runtimes = devices.toObject();
    // One malformed runtime makes the whole list untrustworthy.
    for (auto it = runtimes.begin(); it != runtimes.end(); ++it) {
        if (!it.value().isArray()) return {};
        for (const QJsonValue& element : it.value().toArray())
            if (!element.isObject()) return {};
    }
    QList<CleanupEntry> list;
    for (auto it = runtimes.begin(); it != runtimes.end(); ++it) {
        const QString runtime = runtimeText(it.key());
        for (const QJsonValue& element : it.value().toArray()) {
            const QJsonObject object = element.toObject();
            // A device without a udid string is skipped on its own, as the command and the
            // fallback path and label are built from it.
            if (!object.value(QLatin1String("udid")).isString()) continue;
            list << device(object, runtime, idleDays);
        }
    }
    // Stable, so devices of equal size, such as those whose missing size was read as 0, stay
    // grouped by runtime in the order they were listed.
    std::stable_sort(list.begin(), list.end(),
                     [](const CleanupEntry& a, const CleanupEntry& b) { return a.size > b.size; });
    return list;
}

QList<CleanupEntry> Inspector::simulators(int idleDays) {
    const auto result = Shell::run(
        Shell::xcrunPath(),
        {QStringLiteral("simctl"), QStringLiteral("list"), QStringLiteral("devices"), QStringLiteral("-j")},
        30);
    if (!result.ok) return {};
    return SimulatorList::entries(result.output.toUtf8(), idleDays);
}
