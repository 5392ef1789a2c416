#include "inspectors/InspectorGitHistory.h"

#include "inspectors/Inspector.h"
#include "inspectors/InspectorProjectInfo.h"
#include "model/Localization.h"
#include "model/Shell.h"

#include <QFileInfo>
#include <QLocale>

namespace {

const QString separator = QStringLiteral(" · ");

QString firstThree(const QStringList& names) {
    return names.mid(0, 3).join(QStringLiteral(", "));
}

int count(const GitHistory::State& state, const char* key) {
    return state.facts.value(QLatin1String(key)).toInt();
}

} // namespace

QString GitHistory::stateScript(const QString& repository) {
    // Names from the repository only ever reach git as quoted variables, and
    // print -r writes them without reading backslash sequences.
    const QStringList lines = {
        QStringLiteral("cd %1 || exit 1").arg(Shell::quote(repository)),
        QStringLiteral("print -r -- \"B=$(git symbolic-ref --short -q HEAD)\""),
        QStringLiteral("print -r -- \"R=$(git remote get-url origin 2>/dev/null)\""),
        QStringLiteral("print -r -- \"C=$(git rev-list --count HEAD 2>/dev/null)\""),
        QStringLiteral("print -r -- \"S=$(git rev-parse --is-shallow-repository 2>/dev/null)\""),
        QStringLiteral(
            "print -r -- \"D=$(git status --porcelain 2>/dev/null | head -200 | wc -l | tr -d ' ')\""),
        QStringLiteral("print -r -- \"T=$(git stash list 2>/dev/null | wc -l | tr -d ' ')\""),
        QStringLiteral("print -r -- \"W=$(git worktree list 2>/dev/null | wc -l | tr -d ' ')\""),
        QStringLiteral("print -r -- \"L=$(git log -1 --format=%ct 2>/dev/null)\""),
        QStringLiteral("git for-each-ref --format='%(refname:short)' refs/heads | while read -r br; do"
                       " up=$(git rev-parse --abbrev-ref \"$br@{u}\" 2>/dev/null)"
                       " || { print -r -- \"N=$br\"; continue; };"
                       " n=$(git rev-list --count \"$up..$br\" 2>/dev/null);"
                       " [[ \"$n\" != 0 ]] && print -r -- \"U=$br:$n\"; done"),
    };
    return lines.join(QLatin1Char('\n'));
}

GitHistory::State GitHistory::parse(const QString& output) {
    State state;
    for (const QString& line : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const auto pair = GitProbe::fact(line);
        if (!pair) continue;
        if (pair->first == QLatin1String("N"))
            state.neverPushed << pair->second;
        else if (pair->first == QLatin1String("U"))
            state.unpushed << pair->second;
        else
            state.facts.insert(pair->first, pair->second);
    }
    return state;
}

QString GitHistory::summary(const State& state) {
    QStringList parts;
    if (state.facts.contains(QStringLiteral("R"))) {
        QString remote = GitProbe::withoutCredentials(state.facts.value(QStringLiteral("R")));
        remote.remove(QStringLiteral("git@"));
        remote.remove(QStringLiteral("https://"));
        remote.replace(QLatin1Char(':'), QLatin1Char('/'));
        if (remote.endsWith(QLatin1String(".git"))) remote.chop(4);
        parts << QStringLiteral("on ") + remote;
    } else {
        parts << QStringLiteral("no remote");
    }
    parts << QLocale().toString(count(state, "C")) + QStringLiteral(" commits");
    if (state.facts.contains(QStringLiteral("B")))
        parts << QStringLiteral("branch ") + state.facts.value("B");
    return parts.join(separator);
}

QStringList GitHistory::blockers(const State& state) {
    QStringList list;
    if (!state.facts.contains(QStringLiteral("R")))
        list << translated("No remote: this is the only copy of the history");
    if (state.facts.value(QStringLiteral("S")) == QLatin1String("true"))
        list << translated("Already shallow");
    if (state.facts.value(QStringLiteral("B")).isEmpty()) list << translated("Detached HEAD");
    if (const int d = count(state, "D"); d > 0)
        list << translatedFormat("%lld uncommitted change%@", {d, d == 1 ? QString() : QStringLiteral("s")});
    if (const int t = count(state, "T"); t > 0)
        list << translatedFormat("%lld stash%@", {t, t == 1 ? QString() : QStringLiteral("es")});
    if (count(state, "W") >= 2) list << translated("Has other worktrees");
    if (!state.neverPushed.isEmpty())
        list << translated("Branch never pushed: ") + firstThree(state.neverPushed);
    if (!state.unpushed.isEmpty()) list << translated("Unpushed commits: ") + firstThree(state.unpushed);
    return list;
}

QString GitHistory::shrinkCommand(const QString& repository) {
    // The fetch prunes remote-tracking branches that are gone from the remote, so
    // a branch deleted there reads as never pushed instead of as pushed. A local
    // tag must match a remote tag by name and by object, so a moved tag keeps the
    // history it points at.
    const QStringList steps = {
        QStringLiteral("( set -e; cd %1").arg(Shell::quote(repository)),
        QStringLiteral("b=$(git symbolic-ref --short HEAD)"),
        QStringLiteral("git fetch --quiet --no-tags --prune origin"),
        QStringLiteral(
            "[[ -z \"$(git status --porcelain)\" ]] || { print -r -- 'Uncommitted changes' >&2; exit 1; }"),
        QStringLiteral("[[ -z \"$(git stash list)\" ]] || { print -r -- 'Stashed changes' >&2; exit 1; }"),
        QStringLiteral("[[ $(git worktree list | wc -l) -le 1 ]] || { print -r -- 'Other worktrees exist' "
                       ">&2; exit 1; }"),
        QStringLiteral("git for-each-ref --format='%(refname:short)' refs/heads | while read -r br; do"
                       " up=$(git rev-parse --abbrev-ref \"$br@{u}\" 2>/dev/null)"
                       " || { print -r -- \"Branch $br was never pushed\" >&2; exit 1; };"
                       " [[ \"$(git rev-list --count \"$up..$br\")\" == 0 ]]"
                       " || { print -r -- \"Branch $br has unpushed commits\" >&2; exit 1; }; done"),
        QStringLiteral("rt=$(git ls-remote --tags origin | while read -r id ref; do"
                       " [[ \"$ref\" == *'^{}' ]] || print -r -- \"$id ${ref#refs/tags/}\"; done | sort -u)"),
        QStringLiteral(
            "git for-each-ref --format='%(objectname) %(refname)' refs/tags | while read -r id ref; do"
            " t=${ref#refs/tags/};"
            " print -r -- \"$rt\" | grep -qxF -- \"$id $t\""
            " || { print -r -- \"Tag $t only exists locally\" >&2; exit 1; }; done"),
        QStringLiteral("[[ \"$(git rev-parse HEAD)\" == \"$(git rev-parse \"refs/remotes/origin/$b\")\" ]]"
                       " || { print -r -- \"$b is not identical to origin/$b\" >&2; exit 1; }"),
        QStringLiteral("git fetch --quiet --depth=1 --no-tags origin \"$b\""),
        QStringLiteral("git remote set-branches origin \"$b\""),
        QStringLiteral("git for-each-ref --format='%(refname)' refs/heads refs/remotes refs/tags"
                       " | grep -vxF -e \"refs/heads/$b\" -e \"refs/remotes/origin/$b\""
                       " | while read -r ref; do git update-ref --no-deref -d \"$ref\"; done"),
        QStringLiteral("git reflog expire --expire=now --all"),
        QStringLiteral("git gc --quiet --prune=now"),
        QStringLiteral(
            "[[ \"$(git rev-parse HEAD)\" == \"$(git rev-parse \"refs/remotes/origin/$b\")\" ]] )"),
    };
    return steps.join(QLatin1Char('\n'));
}

CleanupEntry GitHistory::judged(const CleanupEntry& entry, const State& state) {
    CleanupEntry out = entry;
    out.detail = summary(state);
    out.lastUsed = GitProbe::secondsDate(state.facts.value(QStringLiteral("L")));
    const QStringList reasons = blockers(state);
    if (reasons.isEmpty()) {
        out.blocked.reset();
        out.tags = {QStringLiteral("Fully pushed")};
        out.command = shrinkCommand(QFileInfo(entry.path).path());
        return out;
    }
    out.blocked = reasons.join(separator);
    const bool onlyShallow =
        reasons.size() == 1 && state.facts.value(QStringLiteral("S")) == QLatin1String("true");
    out.tags = {onlyShallow ? QStringLiteral("Already shallow") : QStringLiteral("Not safe to shrink")};
    return out;
}

CleanupEntry Inspector::gitHistory(const CleanupEntry& entry) {
    const QString repository = QFileInfo(entry.path).path();
    const auto result = Shell::run(QStringLiteral("/bin/zsh"),
                                   {QStringLiteral("-c"), GitHistory::stateScript(repository)}, 30);
    return GitHistory::judged(entry, GitHistory::parse(result.output));
}
