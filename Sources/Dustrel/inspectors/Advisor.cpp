/*
 * Turns the entries found for one catalogue item into advice: advise() picks a judge by the item's
 * id, and the judge writes a verdict and a reason into the entries it can decide on. Judges that
 * look at one entry at a time run through eachEntry(), while deviceSupport() and the version
 * functions take the whole list, because they compare entries with each other. They work on a copy
 * of the caller's list. workspace() and iosBackup() also read a file inside the entry's folder and
 * take the label and detail from it. Where no rule matches, the entry keeps the verdict it came
 * with.
 */
#include "inspectors/Advisor.h"

#include "inspectors/AdviceKit.h"
#include "inspectors/IdleLabelText.h"
#include "inspectors/PropertyList.h"
#include "inspectors/Version.h"
#include "model/PathUtil.h"
#include "model/RegularFile.h"
#include "platform/Clock.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>
#include <algorithm>
#include <functional>

using namespace AdviceKit;

namespace {

// The list is taken by value, so judgeOne writes into this function's own copy. Count and order
// stay as they were; judgeOne can only change an entry, not drop it.
QList<CleanupEntry> eachEntry(QList<CleanupEntry> entries,
                              const std::function<void(CleanupEntry&)>& judgeOne) {
    for (CleanupEntry& entry : entries)
        judgeOne(entry);
    return entries;
}

QList<CleanupEntry> allSafe(QList<CleanupEntry> entries, const QString& reasonKey) {
    return eachEntry(std::move(entries), [&](CleanupEntry& e) { judge(e, Verdict::safe, reasonKey); });
}

void xcodeDerived(CleanupEntry& e) {
    // Both branches give the same verdict; the tag only changes the reason. The test is on the
    // exact tag text, the same spelling workspace() appends, so the two must change together.
    if (e.tags.contains(QLatin1String("Project deleted")))
        judge(e, Verdict::safe, QStringLiteral("The project it was built from no longer exists."));
    else
        judge(e, Verdict::safe,
              QStringLiteral(
                  "Build products and indexes. Xcode rebuilds them on the next build (slower first build)."));
}

void xcodeArchive(CleanupEntry& e) {
    // An archive with no known use is aged by its creation date.
    const OptDate& date = e.lastUsed ? e.lastUsed : e.created;
    // 63,072,000 seconds are 730 days of 86,400 seconds. An archive with neither date, or with a
    // date in the future (a negative difference), falls to the review branch.
    if (date && date->secsTo(Clock::now()) >= 63'072'000)
        judge(e, Verdict::safe,
              QStringLiteral(
                  "Archive older than 2 years. Only needed to symbolicate crashes of that build; App "
                  "Store Connect keeps the dSYMs you uploaded."));
    else
        judge(e, Verdict::review,
              QStringLiteral("Needed to re-export this build or symbolicate its crash reports."));
}

void claudeData(CleanupEntry& e, int idleDays) {
    // A deleted project is tested first, so even recent conversations about it are judged safe,
    // whatever idleDays says.
    if (e.tags.contains(QLatin1String("Project deleted"))) {
        judge(e, Verdict::safe, QStringLiteral("Conversations about a project that no longer exists."));
        return;
    }
    if (e.path.contains(QLatin1String("/.claude/projects/"))) {
        if (e.idle(idleDays))
            judge(e, Verdict::safe, QStringLiteral("No conversation %@. Only needed to /resume them."),
                  {IdleLabelText::since(e.lastUsed)});
        else
            judge(e, Verdict::review, QStringLiteral("Recent conversations: `claude --resume` needs them."));
        return;
    }
    const qsizetype at = e.path.indexOf(QLatin1String("/.claude/"));
    if (at < 0) return;
    const QStringList rest = e.path.mid(at + 9).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (rest.isEmpty()) return;
    static const QStringList sessionState{QStringLiteral("debug"),   QStringLiteral("shell-snapshots"),
                                          QStringLiteral("statsig"), QStringLiteral("todos"),
                                          QStringLiteral("plans"),   QStringLiteral("session-env")};
    // Only the first name below .claude decides, however deep the entry lies. A name that is
    // neither in this list nor file-history leaves the entry unjudged.
    if (sessionState.contains(rest.first()))
        judge(e, Verdict::safe, QStringLiteral("Logs and temporary state of past Claude Code sessions."));
    else if (rest.first() == QLatin1String("file-history"))
        judge(e, Verdict::safe,
              QStringLiteral(
                  "File backups used to rewind that session. Only useful while you might /rewind it."));
}

void codexData(CleanupEntry& e, int idleDays) {
    // The worktree test has to come first: a worktree's own path may contain "/sessions/" or
    // "/log", and it would then be judged as transcripts or logs although it can hold unmerged
    // work.
    if (e.tags.contains(QLatin1String("Git worktree"))) {
        judge(e, Verdict::review, QStringLiteral("Worktree of a Codex task: check it was merged or pushed."));
    } else if (e.path.contains(QLatin1String("/sessions/")) ||
               e.path.contains(QLatin1String("/archived_sessions"))) {
        if (e.idle(idleDays))
            judge(e, Verdict::safe, QStringLiteral("Old session transcripts. Only needed to resume them."));
        else
            judge(e, Verdict::review, QStringLiteral("Recent session transcripts."));
    } else if (e.path.endsWith(QLatin1String("/.tmp")) || e.path.contains(QLatin1String("/log"))) {
        judge(e, Verdict::safe, QStringLiteral("Temporary files and logs."));
    }
}

// Needs two passes: the newest version of each platform folder is known only after the whole list
// has been offered, and only then can an entry be called newest or older.
QList<CleanupEntry> deviceSupport(QList<CleanupEntry> entries) {
    // Takes the first word that starts with a digit: "iPhone14,2 17.0 (21A326)" gives 17.0, as the
    // first word starts with a letter. A name without such a word is its own version.
    auto versionOf = [](const QString& name) {
        for (const QString& word : name.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            if (word.front().isNumber()) return word;
        return name;
    };
    NewestByKey newest;
    for (const CleanupEntry& e : entries)
        newest.offer(parentName(e.path), versionOf(lastComponent(e.path)));
    for (CleanupEntry& e : entries) {
        const QString platform = parentName(e.path);
        const QString version = versionOf(lastComponent(e.path));
        // Works on a copy because remove() changes the string in place, and platform is still
        // needed as the lookup key. "iOS DeviceSupport" becomes "iOS".
        const QString label = QString(platform).remove(QStringLiteral(" DeviceSupport"));
        // Folders that share the newest version, such as two builds of 17.0, all get the review
        // verdict.
        if (newest[platform] == version)
            judge(e, Verdict::review,
                  QStringLiteral(
                      "Debug symbols for %@ %@, the newest you've connected. Re-copied (a few minutes) "
                      "when a device on that version is plugged in."),
                  {label, version});
        else
            judge(e, Verdict::safe,
                  QStringLiteral(
                      "Debug symbols for %@ %@. Only used when debugging a device still on that version; "
                      "Xcode re-copies them if so."),
                  {label, version});
    }
    return entries;
}

// A workspace reference of an editor: a file URL or a remote one such as
// vscode-remote://ssh-remote%2Bhost/path. Parsed by hand because QUrl refuses
// percent-encoded host names, which these references use.
struct WorkspaceReference {
    // Says which field below is filled; the other one stays empty.
    bool isFile = false;
    QString path; // of a file URL, percent-decoded
    QString host; // of a remote URL, percent-decoded; empty without an authority
};

// Only ASCII passes, so a space or an accented letter must already be percent-encoded. A "%" is
// accepted here on its own; parseReference() checks the two digits after it.
bool isUrlCharacter(QChar c) {
    static const QString allowed = QStringLiteral("-._~:/?#[]@!$&'()*+,;=%");
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || allowed.contains(c);
}

QString percentDecoded(const QString& text) {
    return QUrl::fromPercentEncoding(text.toUtf8());
}

// The pattern captures the scheme, the authority and the path up to "?" or "#". Each part is
// optional, so a reference that passes the checks below always matches. The example above gives
// "vscode-remote", "ssh-remote%2Bhost" and "/path", and ends with the host "ssh-remote+host".
std::optional<WorkspaceReference> parseReference(const QString& reference) {
    static const QRegularExpression shape(
        QStringLiteral(R"(^(?:([A-Za-z][A-Za-z0-9+.\-]*):)?(?://([^/?#]*))?([^?#]*))"));
    // Finds a "%" without two hex digits after it, as in "%2" or "%zz"; such a reference is
    // refused instead of being decoded halfway.
    static const QRegularExpression escapes(QStringLiteral("%(?![0-9A-Fa-f]{2})"));
    if (reference.isEmpty() || !std::all_of(reference.begin(), reference.end(), isUrlCharacter) ||
        reference.contains(escapes))
        return std::nullopt;
    const auto match = shape.match(reference);
    WorkspaceReference out;
    QString authority = match.captured(2);
    if (match.captured(1).compare(QLatin1String("file"), Qt::CaseInsensitive) == 0) {
        out.isFile = true;
        // Decoding comes after the match, so a folder name with an encoded "%23" or "%3F" is not
        // cut at the "#" or "?" it stands for.
        out.path = percentDecoded(match.captured(3));
        // Without this, "/home/me/app/" would have an empty last part and give an empty label. The
        // size test keeps the root "/" from becoming empty.
        while (out.path.size() > 1 && out.path.endsWith(QLatin1Char('/')))
            out.path.chop(1);
        return out;
    }
    // Drops a user name before the host. Without an "@", lastIndexOf() gives -1 and mid(0) keeps
    // the whole text.
    authority = authority.mid(authority.lastIndexOf(QLatin1Char('@')) + 1);
    // Cuts the port, so "host:22" gives "host". An IPv6 address in brackets has colons of its own
    // and is left whole.
    if (!authority.startsWith(QLatin1Char('['))) authority = authority.section(QLatin1Char(':'), 0, 0);
    out.host = percentDecoded(authority);
    return out;
}

// Each early return comes before the first write, so a missing, unreadable or unexpected
// workspace.json leaves the entry as it was.
void workspace(CleanupEntry& e) {
    const auto bytes =
        RegularFile::read(e.path + QStringLiteral("/workspace.json"), RegularFile::smallFileLimit).bytes;
    if (!bytes) return;
    const QJsonDocument doc = QJsonDocument::fromJson(*bytes);
    if (!doc.isObject()) return;
    const QJsonObject object = doc.object();
    // "folder" wins when both keys are there. The choice goes by the key's presence, so a "folder"
    // that is not a string ends at the next test, without trying "workspace".
    const QJsonValue value = object.contains(QLatin1String("folder"))
                                 ? object.value(QLatin1String("folder"))
                                 : object.value(QLatin1String("workspace"));
    if (!value.isString()) return;
    const QString reference = value.toString();
    const auto parsed = parseReference(reference);
    if (!parsed) return;
    if (parsed->isFile) {
        e.label = lastComponent(parsed->path);
        e.detail = PathUtil::abbreviate(parsed->path);
        // Only a file reference can be looked up on this computer's disk; remote workspaces are
        // judged below without a check.
        if (QFileInfo::exists(parsed->path)) {
            judge(
                e, Verdict::safe,
                QStringLiteral("Editor state (open tabs, search history, local history). Recreated when you "
                               "reopen the folder."));
        } else {
            e.tags.append(QStringLiteral("Project deleted"));
            judge(e, Verdict::safe, QStringLiteral("Editor state of a folder that no longer exists."));
        }
        return;
    }
    // A reference without an authority has no host to show, so its full text becomes the label.
    e.label = parsed->host.isEmpty() ? reference : parsed->host;
    e.detail = reference;
    judge(e, Verdict::safe, QStringLiteral("Editor state of a remote workspace."));
}

void iosBackup(CleanupEntry& e) {
    const auto info = PropertyList::dictionary(e.path + QStringLiteral("/Info.plist"));
    if (!info) return;
    // Gives an empty string both for a missing key and for a value of another type, which lets the
    // detail below skip it.
    auto text = [&](const char* key) {
        const QVariant v = info->value(QLatin1String(key));
        return v.typeId() == QMetaType::QString ? v.toString() : QString();
    };
    const QString name = text("Device Name");
    // The fallback stands in only when the key is missing or not a string; a name that is present
    // but empty is kept.
    e.label = info->value(QStringLiteral("Device Name")).typeId() == QMetaType::QString
                  ? name
                  : QStringLiteral("Device");
    QStringList detail;
    if (const QString product = text("Product Name"); !product.isEmpty()) detail.append(product);
    if (const QString version = text("Product Version"); !version.isEmpty())
        detail.append(QStringLiteral("iOS ") + version);
    e.detail = detail.join(QStringLiteral(" \u00B7 "));
    const QVariant last = info->value(QStringLiteral("Last Backup Date"));
    // Set before the verdict because the reason below formats this date. Without a real date in
    // the plist the entry keeps the one it had.
    if (last.typeId() == QMetaType::QDateTime) e.lastUsed = last.toDateTime();
    // The year is fixed here and does not follow idleDays. Neither branch says safe, since a
    // backup may be the only copy of a device's data.
    if (e.idle(365))
        judge(e, Verdict::review,
              QStringLiteral("No backup %@. Keep it if that device is gone and its data isn't in iCloud."),
              {IdleLabelText::since(e.lastUsed)});
    else
        judge(e, Verdict::keep, QStringLiteral("Recent backup of a device."));
}

} // namespace

// Ids are compared in full, apart from two suffix tests that cover a group of items each. The
// project needs are asked for only in the gradle and nvm branches. Each branch returns at once, so
// an id is handled by the first test it meets.
QList<CleanupEntry> Advisor::advise(const QList<CleanupEntry>& entries, const QString& itemID,
                                    const InspectContext& context, int idleDays) {
    if (itemID == QLatin1String("gradle")) return gradle(entries, ProjectNeeds::shared(context.projectRoots));
    if (itemID == QLatin1String("nvm")) return nvm(entries, ProjectNeeds::shared(context.projectRoots));
    if (itemID == QLatin1String("xcode-derived")) return eachEntry(entries, xcodeDerived);
    if (itemID == QLatin1String("xcode-devicesupport")) return deviceSupport(entries);
    if (itemID == QLatin1String("xcode-archives")) return eachEntry(entries, xcodeArchive);
    if (itemID == QLatin1String("xctest-devices") || itemID == QLatin1String("xcodebuildmcp"))
        return allSafe(
            entries,
            QStringLiteral("Throw-away simulator cloned for a test run. Recreated by the next run."));
    if (itemID == QLatin1String("android-studio-old") || itemID == QLatin1String("android-studio-cache") ||
        itemID == QLatin1String("jetbrains"))
        return ideVersions(entries);
    if (itemID.endsWith(QLatin1String("-extensions"))) return extensions(entries);
    if (itemID.endsWith(QLatin1String("-workspace"))) return eachEntry(entries, workspace);
    if (itemID == QLatin1String("claude-history"))
        return eachEntry(entries, [idleDays](CleanupEntry& e) { claudeData(e, idleDays); });
    if (itemID == QLatin1String("codex"))
        return eachEntry(entries, [idleDays](CleanupEntry& e) { codexData(e, idleDays); });
    if (itemID == QLatin1String("trash")) return allSafe(entries, QStringLiteral("Already in the Trash."));
    if (itemID == QLatin1String("user-logs"))
        return allSafe(entries, QStringLiteral("Log files: apps write new ones."));
    if (itemID == QLatin1String("vm-images"))
        return allSafe(entries, QStringLiteral("Installer image. Only needed to create a new VM."));
    if (itemID == QLatin1String("ios-backups")) return eachEntry(entries, iosBackup);
    // An id without a rule gets its entries back unchanged, which makes a new catalogue item work
    // before it has advice.
    return entries;
}
