#include "app/AppModel.h"

#include <QCoreApplication>
#include <QThread>

namespace {

// A stored whole number; anything else (a text, a fraction, a Boolean) reads as
// absent, never as 0.
std::optional<qint64> integerSetting(const UserDefaults& domain, const QString& key) {
    const QVariant value = domain.value(key);
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
        return value.toLongLong();
    case QMetaType::QString: {
        // The settings file keeps numbers as text.
        bool ok = false;
        const qint64 number = value.toString().toLongLong(&ok);
        return ok ? std::optional<qint64>(number) : std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

// An idle age the settings picker could have stored (0 included); anything
// longer or negative reads as absent, so no threshold sum or product overflows.
std::optional<qint64> idleSetting(const UserDefaults& domain, const QString& key) {
    const std::optional<qint64> days = integerSetting(domain, key);
    if (days && (*days < 0 || *days > AppModel::longestIdleDays)) return std::nullopt;
    return days;
}

std::optional<bool> booleanSetting(const UserDefaults& domain, const QString& key) {
    const QVariant value = domain.value(key);
    if (value.typeId() == QMetaType::Bool) return value.toBool();
    if (value.typeId() != QMetaType::QString) return std::nullopt;
    const QString text = value.toString();
    if (text == QLatin1String("true")) return true;
    if (text == QLatin1String("false")) return false;
    return std::nullopt;
}

} // namespace

AppModel::AppModel(AppServices services, QObject* parent) : QObject(parent), svc(std::move(services)) {
    rulesVersion_ = svc.currentRules().version;
    const QString idleKey = QStringLiteral("idleDays");
    // A value of the second domain is used as it is, never copied over.
    idleDays_ =
        idleSetting(svc.defaults, idleKey).value_or(idleSetting(svc.secondDefaults, idleKey).value_or(180));
    hasFullDiskAccess_ = svc.accessProbe();
    limitedMode_ = booleanSetting(svc.defaults, QStringLiteral("limitedMode")).value_or(false);
}

AppModel::~AppModel() {
    // Background work still running finds the model gone and writes nothing.
    mainThread.release();
}

void AppModel::assertMainThread() const {
    Q_ASSERT_X(QThread::currentThread() == thread(), "AppModel", "touched off its own thread");
}

#define DUSTREL_SETTER(Name, member, Type, signal)                                                           \
    void AppModel::Name(Type value) {                                                                        \
        assertMainThread();                                                                                  \
        member = value;                                                                                      \
        emit signal();                                                                                       \
    }

// `setResult` edits the current scan's result; only a finished scan starts a new
// generation, so background work of this scan keeps writing into it.
DUSTREL_SETTER(setResult, result_, const OptScanResult&, resultChanged)
DUSTREL_SETTER(setSelection, selection_, const Selection&, selectionChanged)
DUSTREL_SETTER(setTrail, trail_, const Trail&, trailChanged)
DUSTREL_SETTER(setColorMode, colorMode_, ColorMode, colorModeChanged)
DUSTREL_SETTER(setProjectSort, projectSort_, ProjectSort, projectSortChanged)
DUSTREL_SETTER(setShowProjects, showProjects_, bool, showProjectsChanged)
DUSTREL_SETTER(setSession, session_, const OptSession&, sessionChanged)
DUSTREL_SETTER(setInspections, inspections_, const InspectionMap&, inspectionsChanged)
DUSTREL_SETTER(setDetailID, detailID_, const OptString&, detailIDChanged)
DUSTREL_SETTER(setProjectFilter, projectFilter_, ProjectFilter, projectFilterChanged)
DUSTREL_SETTER(setSuggestionDraft, suggestionDraft_, const OptDraft&, suggestionDraftChanged)
DUSTREL_SETTER(setHasFullDiskAccess, hasFullDiskAccess_, bool, hasFullDiskAccessChanged)
DUSTREL_SETTER(setLimitedMode, limitedMode_, bool, limitedModeChanged)

#undef DUSTREL_SETTER

void AppModel::setIdleDays(qint64 value) {
    assertMainThread();
    idleDays_ = value;
    svc.defaults.setValue(QStringLiteral("idleDays"), value);
    emit idleDaysChanged();
}
