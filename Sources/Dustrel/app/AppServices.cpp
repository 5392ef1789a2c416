/*
 * Fills the service table with bindings to the real scanner, rules updater, inspectors, cleaner
 * and Trash. The bindings capture nothing, so single members can be copied into a background task,
 * as AppModel::scan does. The alert, clipboard and save-path members are inert here and must be
 * replaced before a user can answer through them.
 */
#include "app/AppServices.h"

#include "app/Cleaner.h"
#include "model/Volume.h"
#include "platform/Trash.h"
#include "scanner/Access.h"

#include <QProcess>
#include <QThread>
#include <QTimer>
#include <cmath>

AppServices AppServices::live() {
    AppServices s;
    s.accessProbe = [] { return Access::hasFullDiskAccess(); };
    s.scan = [](const QString& home, bool fullAccess, const Rules& rules,
                const DiskScanner::ProgressCallback& onProgress) {
        // The scanner is a temporary, destroyed before the caller goes on with the result;
        // AppModel::scan relies on that when it releases memory right afterwards.
        return DiskScanner(home, fullAccess, rules).run(onProgress);
    };
    s.currentRules = [] { return Rules::current(); };
    s.checkRules = [](bool force) {
        return RulesUpdater::shared().check(force, RulesUpdater::configuredURL());
    };
    s.projectInfo = [](const QString& root) { return Inspector::projectInfo(root); };
    s.quickSizes = [](const QStringList& paths) { return DiskScanner::quickSizes(paths); };
    s.linkedElsewhere = [](const QStringList& paths) { return DiskScanner::linkedElsewhere(paths); };
    s.inspect = [](const CleanupItem& item, const QSet<QString>& skip, const InspectContext& context,
                   int idleDays) { return Inspector::inspect(item, skip, context, idleDays); };
    s.dockerRunning = [] { return Inspector::dockerRunning(); };
    s.launchDocker = [] {
        // The desktop's Docker runs as a user service where it is installed. The
        // answer does not matter (a missing unit just fails): the wait loop asks
        // the daemon itself.
        QProcess systemctl;
        systemctl.setProgram(QStringLiteral("systemctl"));
        systemctl.setArguments({QStringLiteral("--user"), QStringLiteral("--no-block"),
                                QStringLiteral("start"), QStringLiteral("docker-desktop")});
        systemctl.setStandardOutputFile(QProcess::nullDevice());
        systemctl.setStandardErrorFile(QProcess::nullDevice());
        // Detached, because the local QProcess is destroyed on return and would otherwise kill a
        // systemctl still running.
        systemctl.startDetached();
    };
    s.sleep = [](double seconds) { QThread::msleep(static_cast<unsigned long>(seconds * 1000)); };
    s.later = [](double seconds, QObject* context, std::function<void()> work) {
        // Rounded, not cut: copyScript divides milliseconds by 1000.0, and the product here may
        // land just below the whole number it started from.
        QTimer::singleShot(int(std::lround(seconds * 1000)), context, std::move(work));
    };
    s.volumeFree = [](const QString& path) { return Volume::free(path); };
    s.clean = [](const CleanupItem& item, const QStringList& lines) { return Cleaner::run(item, lines); };
    s.remove = [](const QString& path) { return Cleaner::remove(path); };
    s.moveToTrash = [](const QString& path) { return Trash::moveToTrash(path); };
    s.alert = [](const AlertSpec&) { return -1; };
    s.copyText = [](const QString&) {};
    // Without a value, AppModel::saveScript returns before it touches any file.
    s.askSavePath = [](const QString&) { return std::optional<QString>(); };
    return s;
}
