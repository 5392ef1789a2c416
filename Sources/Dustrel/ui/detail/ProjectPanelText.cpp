/*
 * Turns a project item into the words, tones and symbols of its detail panel, apart from any
 * widget. facts() builds the grid in order from the item and, once the git details are known, adds
 * the commits, the remote and the verdict of notSavedElsewhere(), while reason() and banner() word
 * the banner. The functions keep no state, so calling them again with an updated item gives the
 * updated text.
 */
#include "ui/detail/ProjectPanelText.h"

#include "app/AgeLabel.h"
#include "model/Bytes.h"
#include "model/Localization.h"
#include "ui/kit/DateText.h"

namespace ProjectPanelText {

namespace {
// Works on its own copy. The check comes first because an empty string has no first character to
// change; a leading digit, as in "3 commits", stays as it is.
QString capitalized(QString text) {
    if (!text.isEmpty()) text[0] = text[0].toUpper();
    return text;
}

QString dash() {
    return QStringLiteral("—");
}

// What would be lost with the folder: uncommitted changes, unpushed commits,
// or the whole history when it lives nowhere else.
Fact notSavedElsewhere(const ProjectInfo& info) {
    const QString label = QStringLiteral("NOT SAVED ELSEWHERE");
    // An unknown count becomes 0 here, so this number alone can't tell "none" from "unknown";
    // info.unpushed itself is asked again before "Nothing" is claimed.
    const int unpushed = info.unpushed.value_or(0);
    if (info.uncommitted == 0 && unpushed == 0 && info.remote) {
        // An unknown unpushed count (no upstream branch) is no proof that
        // nothing is lost: the commits may exist only here.
        if (!info.unpushed) return {label, QStringLiteral("unpushed commits unknown"), Tone::review};
        return {label, translated(QStringLiteral("Nothing")), Tone::safe};
    }
    // With 2 uncommitted changes, 3 unpushed commits and no remote the value reads "2 uncommitted,
    // 3 unpushed, whole history".
    QStringList parts;
    if (info.uncommitted >= 1) parts << QString::number(info.uncommitted) + QStringLiteral(" uncommitted");
    if (unpushed >= 1) parts << QString::number(unpushed) + QStringLiteral(" unpushed");
    if (!info.remote) parts << QStringLiteral("whole history");
    return {label, parts.join(QStringLiteral(", ")), Tone::review};
}
} // namespace

QString shortRemote(const QString& remote) {
    QString text = remote;
    text.remove(QStringLiteral("git@"))
        .remove(QStringLiteral("https://"))
        .replace(QLatin1Char(':'), QLatin1Char('/'));
    if (text.endsWith(QStringLiteral(".git"))) text.chop(4);
    return text;
}

// Collects the parts that apply and joins them, for example "Made with Claude, Codex · 12 commits
// · pushed to host/owner/name".
QString reason(const ProjectInfo& info) {
    QStringList parts;
    if (!info.aiTools.isEmpty())
        parts << QStringLiteral("made with ") + info.aiTools.join(QStringLiteral(", "));
    const QString separator = QStringLiteral(" · ");
    // A repository whose details aren't known returns here, before the commits and the remote are
    // read; otherwise a missing remote would be reported as "never pushed".
    if (info.isGit && !info.gitKnown()) {
        if (parts.isEmpty()) return QStringLiteral("Git repository");
        return capitalized(parts.join(separator)) + QStringLiteral(" · git repository");
    }
    if (info.isGit) {
        // A missing count leaves this part out, whereas a count of 0 is shown, as "0 commits".
        if (info.commits)
            parts << QString::number(*info.commits) + QStringLiteral(" commit") +
                         (*info.commits == 1 ? QString() : QStringLiteral("s"));
        parts << (info.remote ? QStringLiteral("pushed to ") + shortRemote(*info.remote)
                              : QStringLiteral("never pushed"));
        return capitalized(parts.join(separator));
    }
    if (parts.isEmpty()) return QStringLiteral("Not a git repository");
    return capitalized(parts.join(separator)) + QStringLiteral(" · not a git repository");
}

Banner banner(Verdict verdict) {
    switch (verdict) {
    case Verdict::safe:
        return {QStringLiteral("sparkles"), Tone::agent,
                translated(QStringLiteral("Likely an AI-generated prototype"))};
    case Verdict::review:
        return {QStringLiteral("person.crop.circle.badge.checkmark"), Tone::blue,
                translated(QStringLiteral("Looks like a project you maintain"))};
    // Leaves the switch for the return below, which also covers a value outside the enumerators.
    case Verdict::keep:
        break;
    }
    return {QStringLiteral("questionmark.folder"), Tone::secondary,
            translated(QStringLiteral("No AI agent traces found"))};
}

QString waitingText() {
    return translated(QStringLiteral("Checking git history and AI agent files…"));
}

QList<Fact> facts(const CleanupItem& item) {
    using Kind = Fact::Kind;
    QList<Fact> list;
    list << Fact{QStringLiteral("LOCATION"), item.hint, Tone::blue, Kind::location};
    list << Fact{QStringLiteral("PROJECT SIZE"),
                 item.projectSize ? Bytes::format(*item.projectSize) : dash()};
    // This is the item's own size, apart from the optional project size above; zero reads "None".
    list << Fact{QStringLiteral("DEPENDENCIES"),
                 item.size > 0 ? Bytes::format(item.size) : QStringLiteral("None")};
    list << Fact{QStringLiteral("CREATED"),
                 item.created
                     ? DateText::format(*item.created, DateText::Style::abbreviated, DateText::Style::none)
                     : dash()};
    // The age fact leaves its value empty and carries the date, because the wording changes with
    // time; whoever shows it must build the text from the date.
    if (item.lastTouched)
        list << Fact{QStringLiteral("LAST TOUCHED"), {}, Tone::primary, Kind::age, item.lastTouched};
    else
        list << Fact{QStringLiteral("LAST TOUCHED"), translated(dash())};

    const std::optional<ProjectInfo>& info = item.project;
    QString lastCommit;
    // A commit date wins whatever the other fields say; a repository without one gets a dash.
    if (info && info->lastCommit)
        lastCommit = AgeLabel::text(*info->lastCommit);
    else if (info && info->isGit)
        lastCommit = dash();
    else
        lastCommit = QStringLiteral("Not a git repo");
    list << Fact{QStringLiteral("LAST COMMIT"), lastCommit};

    // These three facts come together or not at all, so the grid has six facts or nine: two or
    // three full rows.
    if (info && info->isGit && info->gitKnown()) {
        // 42 commits with 30 by agents read "42 · 30 by AI agents"; without agent commits the
        // number stands alone.
        QString commits = QString::number(info->commits.value_or(0));
        if (info->aiCommits >= 1)
            commits +=
                QStringLiteral(" · ") + QString::number(info->aiCommits) + QStringLiteral(" by AI agents");
        list << Fact{QStringLiteral("COMMITS"), commits};
        list << (info->remote
                     ? Fact{QStringLiteral("REMOTE"), shortRemote(*info->remote)}
                     : Fact{QStringLiteral("REMOTE"), QStringLiteral("None, local only"), Tone::review});
        list << notSavedElsewhere(*info);
    }
    return list;
}

std::optional<QString> revealPath(const CleanupItem& item) {
    // Without a project folder there is nothing to reveal, rather than the
    // working folder that an empty path would stand for.
    if (!item.projectRoot || item.projectRoot->isEmpty()) return std::nullopt;
    return *item.projectRoot;
}

// Names the place by the same hint that the LOCATION fact shows.
QString revealTooltip(const CleanupItem& item) {
    return translatedFormat(QStringLiteral("Show %@ in File Manager"), {item.hint});
}

} // namespace ProjectPanelText
