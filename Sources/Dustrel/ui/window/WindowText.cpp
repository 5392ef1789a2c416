/*
 * Builds the main window's texts and picks its screen purely from the values passed in, the
 * current time included, and keeps no state between calls. The subtitle's relative date goes stale
 * by itself, so relativeDateStaysFor tells how long the text built from the same two times holds.
 */
#include "ui/window/WindowText.h"

#include "model/Bytes.h"
#include "model/Localization.h"
#include "ui/kit/RelativeDate.h"

#include <QKeySequence>
#include <QLocale>

WindowText::Screen WindowText::screen(bool hasResult, bool needsAccessPrompt) {
    // A result outranks the access prompt, so a rescan or missing access never takes the dashboard
    // away.
    if (hasResult) return Screen::dashboard;
    return needsAccessPrompt ? Screen::access : Screen::scanning;
}

QString WindowText::subtitle(const std::optional<ScanResult>& result, bool isScanning, bool hasFullDiskAccess,
                             const QDateTime& now) {
    if (!result) return isScanning ? QStringLiteral("Scanning…") : QString();
    const QString dot = QStringLiteral(" · ");
    // The cast drops any fraction of a second, so 2.9 reads as 2s.
    QString text = QStringLiteral("Scanned ") + RelativeDate::text(result->date, now) + dot +
                   Bytes::format(result->scannedBytes) + QStringLiteral(" in ") +
                   QString::number(qint64(result->duration)) + QStringLiteral("s");
    if (!hasFullDiskAccess) text += dot + QStringLiteral("limited access");
    return text;
}

qint64 WindowText::relativeDateStaysFor(const QDateTime& date, const QDateTime& now) {
    constexpr qint64 second = 1000, hour = 3'600 * second;
    const qint64 elapsed = date.msecsTo(now);
    // A date ahead of the clock reads in seconds until it has passed.
    if (elapsed < 0) return second;
    qint64 unit = second;
    for (const qint64 size : {60 * second, hour})
        if (elapsed >= size) unit = size;
    // Lies between 1 and the unit, never 0, so a timer set to it cannot spin. At 90 s elapsed the
    // unit is a minute: 60000 - 30000 leaves 30 s.
    return unit - elapsed % unit;
}

QString WindowText::fileCount(qint64 files) {
    return QLocale().toString(files);
}

QString WindowText::rescanCounters(const ScanProgress& progress) {
    return translatedFormat(QStringLiteral("%@ files · %@"),
                            {fileCount(progress.files), Bytes::format(progress.bytes)});
}

QString WindowText::rescanTooltip() {
    // The shortcut is Ctrl+R here, not the Command key the text names.
    QString text = translated(QStringLiteral("Scan again (⌘R)"));
    // A translation that lacks the ⌘R text comes back unchanged.
    return text.replace(QStringLiteral("⌘R"),
                        QKeySequence(Qt::CTRL | Qt::Key_R).toString(QKeySequence::NativeText));
}

AlertSpec WindowText::gitMissingAlert() {
    AlertSpec alert;
    alert.style = AlertSpec::Style::informational;
    alert.message = translated(QStringLiteral("Git was not found"));
    alert.informative = translated(QStringLiteral(
        "Without the git program Dustrel cannot tell whether your projects have uncommitted "
        "changes or unpushed commits, so it shows no git facts for them. Install git and rescan "
        "to see them."));
    return alert;
}
