// The shell lines of a cleanup, written once here for the runner and for the
// exported script alike.

#include "app/AppModel.h"

#include "app/Cleaner.h"
#include "app/ToolPlace.h"
#include "model/Bytes.h"
#include "model/Localization.h"
#include "model/PathUtil.h"
#include "model/RulesPolicyOnDisk.h"
#include "platform/Clock.h"
#include "platform/MountTable.h"
#include "platform/Trash.h"

#include <QFile>
#include <QSaveFile>

namespace {

// A tool empties its places as it sees fit, across any mount below them: it
// runs only when the guard passes them all (no mount point at or below any, no
// link on the way), as the disk is when the line runs. Empty when no place is
// a path.
QString placesCheck(const QStringList& places) {
    QStringList words;
    for (const QString& place : places)
        if (place.startsWith(QLatin1Char('/'))) words.append(Shell::quote(place));
    if (words.isEmpty()) return QString();
    return MountTable::shellGuard() + QStringLiteral(": ") + words.join(QLatin1Char(' '));
}

// rm never leaves the volume of its argument, and a path with a mount point at
// or below it is not touched at all (the guard reads the mount table when the
// line runs; a folder mounted from the same disk shares its device number).
// Either way the line fails. Ready-made commands, the catalogue's included, are
// held to the same.
QString entryLine(const CleanupItem& item, const CleanupEntry& entry) {
    const QString q = Shell::quote(entry.path);
    // Home itself, "/", a folder above home or a text that is no absolute path
    // never becomes a removal; the line says so and fails.
    if (!entry.command && !Cleaner::isRemovableTarget(entry.path))
        return QStringLiteral("print -r -- 'Skipped, not a path to remove:' ") + q +
               QStringLiteral(" >&2; false");
    // Nor does a path that is something else on disk than its text says.
    if (const auto reason = RulesPolicy::checkEntryOnDisk(entry, PathUtil::home()))
        return Shell::refusalLine(*reason);
    if (entry.command) return Shell::confineRemovals(*entry.command);
    // The desktop Trash, with its records, and never over anything already there.
    const QString guard = MountTable::shellGuard();
    if (item.moveToTrash) {
        if (item.contentsOnly)
            return guard + QStringLiteral("find ") + q +
                   QStringLiteral(" -mindepth 1 -maxdepth 1 -exec gio trash -- {} +");
        return guard + QStringLiteral("gio trash -- ") + q;
    }
    // A file measured in the Trash goes, and then its record, only while it is
    // the file the scan measured.
    if (entry.trashed) return Trash::shellRemoval(entry.path, *entry.trashed);
    const QString home = PathUtil::home();
    const QString sudo = entry.path.startsWith(home + QLatin1Char('/')) ? QString() : QStringLiteral("sudo ");
    if (item.contentsOnly)
        return guard + sudo + QStringLiteral("find ") + q +
               QStringLiteral(" -mindepth 1 -maxdepth 1 -exec ") + Shell::removeCommand() +
               QStringLiteral("{} +");
    return guard + sudo + Shell::removeCommand() + q;
}

// A title on one line: a line break in a comment would end the comment and
// make the rest of the title a command.
QString oneLine(const QString& title) {
    QString out = title;
    for (QChar& c : out)
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    return out;
}

} // namespace

QStringList AppModel::commandLines(const CleanupItem& item) {
    QStringList entryLines;
    for (const CleanupEntry& entry : item.entries)
        if (!entry.blocked) entryLines.append(entryLine(item, entry));

    if (!item.command || item.command->run.isEmpty()) return entryLines;
    const ToolCommand& command = *item.command;
    if (const auto reason = RulesPolicy::checkCommandOnDisk(command, PathUtil::home()))
        return {Shell::refusalLine(*reason)};
    const QString run = Shell::confineRemovals(command.run);
    QStringList places;
    for (const CleanupEntry& entry : item.entries)
        if (!entry.blocked) places.append(entry.path);
    // Nothing of the item's runs when a place of it is mounted on: the rest of
    // its lines end with this one.
    QStringList lines;
    if (const QString check = placesCheck(places); !check.isEmpty())
        lines.append(check + QStringLiteral(" || exit 1"));
    if (!command.tool) return lines << run;

    // A tool cleans its own configured place: it runs only where that is a
    // measured place, and the fallback runs in its stead otherwise.
    lines << QStringLiteral("if command -v ") + *command.tool + QStringLiteral(" >/dev/null 2>&1") +
                 ToolPlace::condition(command, places) + QStringLiteral("; then")
          << QStringLiteral("  ") + run << QStringLiteral("else");
    QStringList fallback = command.fallback ? QStringList{Shell::confineRemovals(*command.fallback)} : entryLines;
    if (fallback.isEmpty() && ToolPlace::cleansPlaces(command))
        fallback.append(Shell::refusalLine(
            translatedFormat(QStringLiteral("%@ did not run, and nothing else cleans this item."), {*command.tool})));
    for (const QString& line : fallback)
        lines.append(QStringLiteral("  ") + line);
    lines.append(QStringLiteral("fi"));
    return lines;
}

QString AppModel::script() const {
    const QList<CleanupItem> items = selectedItems();
    const qsizetype count = items.size();
    QStringList lines{
        // Run as a program, it reads none of the user's startup files.
        QStringLiteral("#!/bin/zsh -f"),
        QStringLiteral("# Dustrel — cleanup script generated ") +
            Clock::now().toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")),
        QStringLiteral("# ") + QString::number(count) + QStringLiteral(" item") +
            (count == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(", up to ") +
            Bytes::format(selectedBytes()) + QStringLiteral(". Read it before running it."),
        // Nothing of the user's shell settings reaches the lines below.
        Cleaner::shellDefaults(),
        QStringLiteral("set -u"),
        QStringLiteral("setopt null_glob"),
        QStringLiteral("free_space() { emulate -L zsh; df -h \"$HOME\" | awk 'NR==2 {print $4}' }"),
    };
    // Defined once, read when the script runs, which may be long after it was written.
    lines.append(Cleaner::shellFunctions());
    lines.append(QStringLiteral("echo \"Free before: $(free_space)\""));
    for (const CleanupItem& item : items) {
        if (item.needsAdmin) {
            lines.append(QStringLiteral("# Some paths live outside your home folder and use sudo."));
            break;
        }
    }
    for (const CleanupItem& item : items) {
        const QString title = oneLine(item.title);
        lines.append(QString());
        lines.append(QStringLiteral("# ── ") + title + QStringLiteral(" — ") + Bytes::format(item.size));
        lines.append(QStringLiteral("echo '→ ") + QString(title).remove(QLatin1Char('\'')) +
                     QLatin1Char('\''));
        // Each item's lines run in a subshell of their own: an "exit" among them,
        // as a manual step has, ends that item and not the items after it.
        const QStringList itemLines = commandLines(item);
        if (itemLines.isEmpty()) continue;
        lines.append(QStringLiteral("("));
        for (const QString& line : itemLines)
            lines.append(QStringLiteral("  ") + line);
        lines.append(QStringLiteral(")"));
    }
    lines.append(QString());
    lines.append(QStringLiteral("echo \"Free after: $(free_space)\""));
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

void AppModel::copyScript() {
    assertMainThread();
    if (svc.copyText) svc.copyText(script());
    copiedAt_ = Clock::now();
    emit copiedAtChanged();
    if (svc.later) svc.later(copyRefreshMs / 1000.0, this, [this] { emit modelChanged(); });
}

void AppModel::saveScript() {
    assertMainThread();
    if (!svc.askSavePath) return;
    const std::optional<QString> chosen = svc.askSavePath(QStringLiteral("cleanup.sh"));
    if (!chosen || chosen->isEmpty()) return;
    // Written under a temporary name and renamed over the target, so a reader
    // never sees half a script; failures are not reported, as with the panel gone.
    // The script names the user's files and folders: only its owner reads it,
    // from the first byte written.
    const auto ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser |
                           QFile::WriteUser | QFile::ExeUser;
    QSaveFile file(*chosen);
    if (file.open(QIODevice::WriteOnly) && file.setPermissions(ownerOnly)) {
        file.write(script().toUtf8());
        file.commit();
    }
    QFile::setPermissions(*chosen, ownerOnly);
}
