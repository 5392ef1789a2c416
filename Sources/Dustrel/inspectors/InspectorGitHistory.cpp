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

// A count of commits that no copy on origin holds: a blocker when above 0, and
// when the probe did not count them at all.
void appendCommitCount(QStringList& list, const GitHistory::State& state, const char* key,
                       const char* uncounted, const char* counted) {
    bool isNumber = false;
    const int n = state.facts.value(QLatin1String(key)).toInt(&isNumber);
    if (!isNumber)
        list << translated(QLatin1String(uncounted));
    else if (n > 0)
        list << translatedFormat(QLatin1String(counted), {n, n == 1 ? QString() : QStringLiteral("s")});
}

// The rev-list arguments for commits that only remote-tracking branches hold:
// on no local branch, on none of origin's branches (`origin`) and on no tag.
QString onlyRemoteTracking(const QString& origin) {
    return QStringLiteral("--remotes --not --branches --tags ") + origin;
}

// Where the command fetches origin's branches as they are now, so that the
// checks can compare with them before any of the user's refs changes.
const QString originNow = QStringLiteral("refs/dustrel/origin");

// The zsh function `originShares`: prints "self" when origin is this repository
// (the same folder, git folder or object store) and "borrows" when origin is a
// local repository that takes objects from this one's store (a `--shared`
// clone); prints nothing otherwise. Either way origin is no copy: every check
// would compare the repository with itself, or the collection of garbage would
// take objects that origin needs. Origin's folder is found as git's local
// transport finds it: a "file://" address or a path, then the path with "/.git",
// itself, with ".git/.git" and with ".git".
const char* const originSharesFunction = R"zsh(originShares() {
  local u p d o a s n=0; local -a mine theirs queue
  u=$(git remote get-url origin 2>/dev/null) || return 0
  case $u in
    file://*) p=${u#file://}; [[ $p == /* ]] || p=/${p#*/} ;;
    *://*) return 0 ;;
    *) [[ $u == *:* && ${u%%:*} != */* ]] && return 0; p=$u ;;
  esac
  [[ $p == '~' || $p == '~/'* ]] && p=$HOME${p#\~}
  for s in /.git '' .git/.git .git; do
    git --git-dir="$p$s" rev-parse --git-dir >/dev/null 2>&1 && { d=$p$s; break; }
  done
  [[ -n $d ]] || return 0
  mine=("${(@f)$(git rev-parse --path-format=absolute --git-common-dir --git-path objects)}")
  theirs=("${(@f)$(git --git-dir="$d" rev-parse --path-format=absolute --git-common-dir --git-path objects)}")
  (( ${#mine} == 2 && ${#theirs} == 2 )) || return 0
  if [[ ${mine[1]:A} == ${theirs[1]:A} || ${mine[2]:A} == ${theirs[2]:A} ]]; then print self; return 0; fi
  queue=("${theirs[2]:A}")
  while (( ${#queue} && n++ < 16 )); do
    o=${queue[1]}; shift queue
    [[ -r $o/info/alternates ]] || continue
    while IFS= read -r a || [[ -n $a ]]; do
      [[ -z $a || $a == '#'* ]] && continue
      [[ $a == /* ]] || a=$o/$a
      [[ ${a:A} == ${mine[2]:A} ]] && { print borrows; return 0; }
      queue+=("${a:A}")
    done < $o/info/alternates
  done
}
)zsh";

} // namespace

QString GitHistory::stateScript(const QString& repository) {
    // Names from the repository only ever reach git as quoted variables. Every
    // value goes out on one line: a line break inside a remote address would
    // otherwise print lines that read as facts of their own.
    const QStringList lines = {
        QStringLiteral("cd %1 || exit 1").arg(Shell::quote(repository)),
        GitProbe::withoutOptionalLocks(),
        GitProbe::factFunction(),
        QString::fromLatin1(originSharesFunction),
        QStringLiteral("fact B \"$(git symbolic-ref --short -q HEAD)\""),
        QStringLiteral("fact R \"$(git remote get-url origin 2>/dev/null)\""),
        QStringLiteral("fact C \"$(git rev-list --count HEAD 2>/dev/null)\""),
        QStringLiteral("fact S \"$(git rev-parse --is-shallow-repository 2>/dev/null)\""),
        QStringLiteral("fact D \"$(git status --porcelain 2>/dev/null | head -200 | wc -l | tr -d ' ')\""),
        QStringLiteral("fact T \"$(git stash list 2>/dev/null | wc -l | tr -d ' ')\""),
        QStringLiteral("fact W \"$(git worktree list 2>/dev/null | wc -l | tr -d ' ')\""),
        QStringLiteral("fact L \"$(git log -1 --format=%ct 2>/dev/null)\""),
        QStringLiteral("git for-each-ref --format='%(refname:short)' refs/heads | while read -r br; do"
                       " up=$(git rev-parse --abbrev-ref \"$br@{u}\" 2>/dev/null)"
                       " || { fact N \"$br\"; continue; };"
                       " n=$(git rev-list --count \"$up..$br\" 2>/dev/null);"
                       " [[ \"$n\" != 0 ]] && fact U \"$br:$n\"; done"),
        // An upstream can be a local branch, the branch itself or another remote:
        // only origin's branches count as a copy of the history.
        QStringLiteral("fact O \"$(git rev-list --count --branches --not --remotes=origin 2>/dev/null)\""),
        // Another remote's branches are no copy either, and the cut deletes them.
        // Origin's own remote-tracking branches stand for origin here; the
        // command compares with what origin holds at the time it runs.
        QStringLiteral("fact K \"$(git rev-list --count ") +
            onlyRemoteTracking(QStringLiteral("--remotes=origin")) + QStringLiteral(" 2>/dev/null)\""),
        QStringLiteral("fact H \"$(originShares)\""),
        // Pushes that go elsewhere still move origin's remote-tracking branches
        // here, so they would read as on origin.
        QStringLiteral("fact P \"$(u=$(git remote get-url origin 2>/dev/null)"
                       " && [[ -n $(git config --get-all remote.origin.pushurl) ]]"
                       " && git remote get-url --push --all origin 2>/dev/null | grep -vxF -m1 -e \"$u\")\""),
        // Whether origin has a tag is not known here, but a tag whose commit no
        // branch of origin holds is one the command may well refuse.
        QStringLiteral("m=(); git for-each-ref --format='%(refname)' refs/remotes/origin 2>/dev/null"
                       " | while read -r r; do m+=(--no-merged \"$r\"); done;"
                       " git for-each-ref --format='%(refname:short)' \"${m[@]}\" refs/tags 2>/dev/null"
                       " | while read -r t; do fact G \"$t\"; done"),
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
        else if (pair->first == QLatin1String("G"))
            state.localTags << pair->second;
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
    const QString sharing = state.facts.value(QStringLiteral("H"));
    if (sharing == QLatin1String("self"))
        list << translated("Origin is this repository");
    else if (sharing == QLatin1String("borrows"))
        list << translated("Origin borrows this repository's objects");
    if (state.facts.contains(QStringLiteral("P")))
        list << translated("Origin pushes to another address: ") +
                    GitProbe::withoutCredentials(state.facts.value(QStringLiteral("P")));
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
    // Without a remote every tag is only here, and the no-remote text says so.
    if (!state.localTags.isEmpty() && state.facts.contains(QStringLiteral("R")))
        list << translated("Tags not on origin's branches: ") + firstThree(state.localTags);
    // Commits that no origin branch holds although every branch looks pushed:
    // an upstream that is a local branch, the branch itself, or another remote.
    if (state.neverPushed.isEmpty() && state.unpushed.isEmpty() && state.facts.contains(QStringLiteral("R")))
        appendCommitCount(list, state, "O", "Commits not on origin", "%lld commit%@ not on origin");
    if (state.facts.contains(QStringLiteral("R")))
        appendCommitCount(list, state, "K", "Commits only on remote-tracking branches",
                          "%lld commit%@ only on remote-tracking branches");
    return list;
}

QString GitHistory::shrinkCommand(const QString& repository) {
    // Origin's branches are fetched into a namespace of their own, with
    // --refmap= so that no fetch refspec of the user's (one that maps origin
    // onto local branches, a tag refspec with pruneTags) moves or prunes any
    // ref of theirs, and without recursing into submodules, whose own fetch
    // would prune their refs. Every check compares with that namespace; nothing
    // of the user's changes before all of them have passed. An upstream on
    // origin that origin no longer has reads as never pushed. A local tag must
    // match a remote tag by name and by object, so a moved tag keeps the history
    // it points at. Whatever the branches' upstreams say, no commit of a local
    // branch may be missing from origin's branches or those checked tags, and
    // neither may a commit that only remote-tracking branches hold (another
    // remote's, or one that origin deleted).
    //
    // The namespace goes away whatever the outcome, and a namespace that a
    // stopped run left is cleared before the fetch. Stopped (TERM, INT, HUP) or
    // failing before the refs are cut, the command puts back what it changed:
    // the fetch refspec, origin's branch and the shallow state. The refs go in
    // one transaction, so they are either all there or all cut.
    const QString now = originNow;
    const QStringList steps = {
        QStringLiteral("( set -e; cd %1").arg(Shell::quote(repository)),
        QStringLiteral("b=$(git symbolic-ref --short HEAD)"),
        QStringLiteral("git for-each-ref --format='delete %(refname)' %1/ | git update-ref --stdin").arg(now),
        QStringLiteral(
            "putBack() { setopt localoptions noerrexit; [[ -z $cut ]] || return 0;"
            " if [[ -n $deepened ]]; then"
            " if [[ -n $tip ]]; then git update-ref --no-deref \"refs/remotes/origin/$b\" \"$tip\";"
            " else git update-ref --no-deref -d \"refs/remotes/origin/$b\"; fi;"
            " if [[ -n $wasShallow ]]; then print -r -- \"$shallow\" >| \"$shallowFile\";"
            " else rm -f -- \"$shallowFile\"; fi; fi;"
            " if [[ -n $narrowed ]]; then git config --local --unset-all remote.origin.fetch;"
            " for s in \"${(@f)specs}\"; do [[ -z $s ]] || git config --local --add remote.origin.fetch "
            "\"$s\";"
            " done; fi }"),
        QStringLiteral("trap 'putBack; git for-each-ref --format=\"delete %(refname)\" %1/ | git update-ref "
                       "--stdin' EXIT")
            .arg(now),
        QStringLiteral("trap 'exit 129' HUP; trap 'exit 130' INT; trap 'exit 143' TERM"),
        QString::fromLatin1(originSharesFunction),
        QStringLiteral(
            "case \"$(originShares)\" in"
            " self) print -r -- 'Origin is this repository' >&2; exit 1 ;;"
            " borrows) print -r -- \"Origin borrows this repository's objects\" >&2; exit 1 ;; esac"),
        QStringLiteral("git fetch --quiet --no-tags --no-recurse-submodules --prune --refmap= origin "
                       "'+refs/heads/*:%1/*'")
            .arg(now),
        QStringLiteral(
            "[[ -z \"$(git status --porcelain)\" ]] || { print -r -- 'Uncommitted changes' >&2; exit 1; }"),
        QStringLiteral("[[ -z \"$(git stash list)\" ]] || { print -r -- 'Stashed changes' >&2; exit 1; }"),
        QStringLiteral("[[ $(git worktree list | wc -l) -le 1 ]] || { print -r -- 'Other worktrees exist' "
                       ">&2; exit 1; }"),
        QStringLiteral("git for-each-ref --format='%(refname:short)' refs/heads | while read -r br; do"
                       " up=$(git rev-parse --symbolic-full-name \"$br@{u}\" 2>/dev/null) || up=;"
                       " [[ \"$up\" != refs/remotes/origin/* ]] || up=\"%1/${up#refs/remotes/origin/}\";"
                       " git rev-parse -q --verify \"$up^{commit}\" >/dev/null"
                       " || { print -r -- \"Branch $br was never pushed\" >&2; exit 1; };"
                       " [[ \"$(git rev-list --count \"$up..$br\")\" == 0 ]]"
                       " || { print -r -- \"Branch $br has unpushed commits\" >&2; exit 1; }; done")
            .arg(now),
        QStringLiteral("rt=$(git ls-remote --tags origin | while read -r id ref; do"
                       " [[ \"$ref\" == *'^{}' ]] || print -r -- \"$id ${ref#refs/tags/}\"; done | sort -u)"),
        QStringLiteral(
            "git for-each-ref --format='%(objectname) %(refname)' refs/tags | while read -r id ref; do"
            " t=${ref#refs/tags/};"
            " print -r -- \"$rt\" | grep -qxF -- \"$id $t\""
            " || { print -r -- \"Tag $t only exists locally\" >&2; exit 1; }; done"),
        QStringLiteral("[[ \"$(git rev-list --count --branches --not --glob='%1/*' --tags)\" == 0 ]]"
                       " || { print -r -- 'Commits not on origin' >&2; exit 1; }")
            .arg(now),
        QStringLiteral("[[ \"$(git rev-list --count %1)\" == 0 ]]"
                       " || { print -r -- 'Commits only on remote-tracking branches' >&2; exit 1; }")
            .arg(onlyRemoteTracking(QStringLiteral("--glob='%1/*'").arg(now))),
        QStringLiteral("[[ \"$(git rev-parse HEAD)\" == \"$(git rev-parse \"%1/$b\")\" ]]"
                       " || { print -r -- \"$b is not identical to origin/$b\" >&2; exit 1; }")
            .arg(now),
        // What the cut changes, noted before it changes it.
        QStringLiteral("tip=$(git rev-parse -q --verify \"refs/remotes/origin/$b\" || true)"),
        QStringLiteral("shallowFile=$(git rev-parse --path-format=absolute --git-path shallow)"),
        QStringLiteral("if [[ -f $shallowFile ]]; then wasShallow=1; shallow=$(<$shallowFile); fi"),
        QStringLiteral("specs=$(git config --local --get-all remote.origin.fetch || true)"),
        QStringLiteral("deepened=1"),
        QStringLiteral("git fetch --quiet --depth=1 --no-tags --no-recurse-submodules --refmap= origin "
                       "\"+refs/heads/${b}:refs/remotes/origin/${b}\""),
        QStringLiteral("narrowed=1"),
        QStringLiteral("git remote set-branches origin \"$b\""),
        QStringLiteral("git for-each-ref --format='delete %(refname)' refs/heads refs/remotes refs/tags %1/"
                       " | grep -vxF -e \"delete refs/heads/$b\" -e \"delete refs/remotes/origin/$b\""
                       " | git update-ref --no-deref --stdin")
            .arg(now),
        QStringLiteral("cut=1"),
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
