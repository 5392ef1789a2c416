#include "app/AppModel.h"

#include <QCoreApplication>
#include <QThread>

AppModel::AppModel(AppServices services, QObject* parent) : QObject(parent), svc(std::move(services)) {
    rulesVersion_ = svc.currentRules().version;
    const auto readIdleDays = [](const UserDefaults& domain) -> std::optional<qint64> {
        const QVariant value = domain.value(QStringLiteral("idleDays"));
        bool ok = false;
        // A stored text that is not a whole number reads as absent, never as 0.
        const qint64 days = value.toString().trimmed().toLongLong(&ok);
        if (!value.isValid() || !ok) return std::nullopt;
        return days;
    };
    idleDays_ = readIdleDays(svc.defaults).value_or(readIdleDays(svc.secondDefaults).value_or(180));
    hasFullDiskAccess_ = svc.accessProbe();
    const QVariant limited = svc.defaults.value(QStringLiteral("limitedMode"));
    limitedMode_ = limited.isValid() && limited.toString() == QLatin1String("true");
}

AppModel::~AppModel() = default;

void AppModel::assertMainThread() const {
    Q_ASSERT_X(QThread::currentThread() == thread(), "AppModel", "touched off its own thread");
}

#define DUSTREL_SETTER(Name, member, Type, signal)                                                           \
    void AppModel::Name(Type value) {                                                                        \
        assertMainThread();                                                                                  \
        member = value;                                                                                      \
        emit signal();                                                                                       \
    }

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
