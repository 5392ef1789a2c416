#include "inspectors/InspectorGitHistory.h"

#include "inspectors/GitCall.h"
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

bool has(const GitHistory::State& state, const char* key) {
    return state.facts.contains(QLatin1String(key));
}

QString plural(int n, const char* suffix) {
    return n == 1 ? QString() : QString::fromLatin1(suffix);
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
        list << translatedFormat(QLatin1String(counted), {n, plural(n, "s")});
}

// Whether the probe read the repository to its end; otherwise no fact of it
// can be trusted, an absent one least of all.
bool isReadable(const GitHistory::State& state) {
    return has(state, "Z") && !has(state, "E");
}

// How the probe and the command ask git: `ask` runs a git call whose failure
// ends the script, its reason (git's own words) printed as E; the output is in
// REPLY. `reason` reads git's error output.
const char* const askFunctions = R"zsh(e=$(mktemp) || exit 1
trap 'rm -f -- $e' EXIT
reason() { local l; l=$(grep -m1 -E '^(fatal|error): ' $e || head -n1 $e); l=${l#fatal: }; l=${l#error: }; print -r -- "${l:-git failed}"; }
ask() { REPLY=$("$@" 2>$e) && return 0; fact E "$(reason)"; exit 1; })zsh";

// The facts. Every git call that can fail is asked through `ask`, so that a
// failure is never read as an empty answer (no changes, no stash, no branch).
// Remotes whose name begins "origin/" have remote-tracking branches below
// origin's: they are left out wherever origin's branches are meant.
const char* const probe = R"zsh(ask git rev-parse --show-toplevel
[[ $REPLY == ${PWD:A} ]] || { fact E "its top level is $REPLY"; exit 1; }
head=$(git symbolic-ref -q HEAD 2>$e); (( $? <= 1 )) || { fact E "$(reason)"; exit 1; }
b=; [[ $head == refs/heads/?* ]] && b=${head#refs/heads/} && fact B "$b"
ask git remote; remotes=("${(@f)REPLY}")
x=(); for r in $remotes; do [[ $r == origin/* ]] && x+=(--exclude="refs/remotes/$r/*"); done
if (( ${remotes[(Ie)origin]} )); then
  ask git remote get-url origin; u=$REPLY; fact R "$u"
  ask git remote get-url --push --all origin
  for p in "${(@f)REPLY}"; do [[ $p == "$u" ]] || { fact P "$p"; break; }; done
fi
ask git rev-parse --is-shallow-repository; fact S "$REPLY"
c=0
if git rev-parse -q --verify 'HEAD^{commit}' >/dev/null 2>$e; then
  fact H 1
  ask git rev-list --count HEAD; c=$REPLY
  ask git log -1 --no-show-signature --format=%ct HEAD; fact L "$REPLY"
fi
fact C "$c"
ask git status --porcelain; l=(${(f)REPLY}); fact D $(( ${#l} > 200 ? 200 : ${#l} ))
ask git stash list; l=(${(f)REPLY}); fact T ${#l}
ask git worktree list --porcelain; l=(${(M)${(f)REPLY}:#worktree *}); fact W ${#l}
ask git rev-parse --path-format=absolute --git-path index.lock; [[ -e $REPLY ]] && fact I 1
v=$(git config --get extensions.partialClone 2>$e); (( $? <= 1 )) || { fact E "$(reason)"; exit 1; }
[[ -n $v ]] && fact X 1
v=$(git config --type=bool --get-regexp '^remote\..*\.promisor$' 2>$e); (( $? <= 1 )) || { fact E "$(reason)"; exit 1; }
[[ $v == *' true'* ]] && fact X 1
ask git for-each-ref '--format=%(refname)%09%(upstream:remotename)%09%(upstream:remoteref)%09%(upstream)%09%(upstream:track,nobracket)' refs/heads
for line in "${(@f)REPLY}"; do
  [[ -n $line ]] || continue
  f=("${(@ps:\t:)line}"); br=${f[1]#refs/heads/}
  if [[ ${f[2]} != origin || ${f[3]} != refs/heads/?* || -z ${f[4]} || ${f[5]} == gone ]]; then fact N "$br"; continue; fi
  ahead=0; behind=0
  [[ ${f[5]} =~ 'ahead ([0-9]+)' ]] && ahead=$match[1]
  [[ ${f[5]} =~ 'behind ([0-9]+)' ]] && behind=$match[1]
  (( ahead )) && fact U "${br}:${ahead}"
  [[ $br == "$b" ]] && { fact Y "${f[3]#refs/heads/}"; fact V $behind; }
done
ask git rev-list --count --branches --not $x --remotes=origin; fact O "$REPLY"
ask git rev-list --count --remotes --not --branches --tags $x --remotes=origin; fact K "$REPLY"
ask git for-each-ref --format='%(refname)' refs/remotes/origin/
m=(); for r in "${(@f)REPLY}"; do
  [[ -n $r ]] || continue
  for o in $remotes; do [[ $o == origin/* && $r == refs/remotes/"$o"/* ]] && continue 2; done
  m+=(--no-merged "$r")
done
ask git for-each-ref --format='%(refname:short)' $m refs/tags
for t in "${(@f)REPLY}"; do [[ -n $t ]] && fact G "$t"; done
ask git rev-list --count --reflog --not --all; fact F "$REPLY"
fact Z 1)zsh";

// Where the command fetches origin's branches as they are now, so that the
// checks can compare with them before any of the user's refs changes.
const QString originNow = QStringLiteral("refs/dustrel/origin");

} // namespace

QString GitHistory::stateScript(const QString& repository) {
    // Names from the repository only ever reach git as quoted variables. Every
    // value goes out on one line: a line break inside a remote address would
    // otherwise print lines that read as facts of their own.
    return QStringList{
        GitProbe::factFunction(), QString::fromLatin1(askFunctions),
        GitCall::scriptStart(repository, QStringLiteral("fact E 'the folder cannot be entered'; exit 1")),
        GitProbe::withoutOptionalLocks(), QString::fromLatin1(probe)}
        .join(QLatin1Char('\n'));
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
    if (has(state, "R")) {
        QString remote = GitProbe::withoutCredentials(state.facts.value(QStringLiteral("R")));
        // A host's address reads as host and path; any other address as written.
        if (!GitOrigin::networkHost(remote).isEmpty()) {
            const qsizetype scheme = remote.indexOf(QLatin1String("://"));
            if (scheme >= 0) remote = remote.mid(scheme + 3);
            remote.remove(QStringLiteral("git@"));
            remote.replace(QLatin1Char(':'), QLatin1Char('/'));
            if (remote.endsWith(QLatin1String(".git"))) remote.chop(4);
        }
        parts << QStringLiteral("on ") + remote;
    } else {
        parts << QStringLiteral("no remote");
    }
    parts << QLocale().toString(count(state, "C")) + QStringLiteral(" commits");
    if (has(state, "B")) parts << QStringLiteral("branch ") + state.facts.value("B");
    return parts.join(separator);
}

QStringList GitHistory::blockers(const State& state, const GitOrigin::ThisComputer& computer) {
    if (!isReadable(state)) {
        const QString reason = state.facts.value(QStringLiteral("E"));
        return {translated("Git can't read this repository") +
                (reason.isEmpty() ? QString() : QStringLiteral(": ") + reason)};
    }
    QStringList list;
    const bool hasRemote = has(state, "R");
    if (!hasRemote) list << translated("No remote: this is the only copy of the history");
    if (hasRemote && !GitOrigin::isElsewhere(state.facts.value(QStringLiteral("R")), computer))
        list << translated("Origin is on this computer");
    if (has(state, "X")) list << translated("Partial clone: older file versions are only on origin");
    if (has(state, "P"))
        list << translated("Origin pushes to another address: ") +
                    GitProbe::withoutCredentials(state.facts.value(QStringLiteral("P")));
    if (state.facts.value(QStringLiteral("S")) == QLatin1String("true"))
        list << translated("Already shallow");
    if (state.facts.value(QStringLiteral("B")).isEmpty())
        list << translated("Detached HEAD");
    else if (!has(state, "H"))
        list << translated("No commits yet");
    if (has(state, "I")) list << translated("Another git is at work here (index.lock)");
    if (const int d = count(state, "D"); d > 0)
        list << translatedFormat("%lld uncommitted change%@", {d, plural(d, "s")});
    if (const int t = count(state, "T"); t > 0)
        list << translatedFormat("%lld stash%@", {t, plural(t, "es")});
    if (count(state, "W") >= 2) list << translated("Has other worktrees");
    if (!state.neverPushed.isEmpty())
        list << translated("Branch never pushed: ") + firstThree(state.neverPushed);
    if (!state.unpushed.isEmpty()) list << translated("Unpushed commits: ") + firstThree(state.unpushed);
    // The current branch must be where origin's branch is, not behind it.
    if (count(state, "V") > 0)
        list << translatedFormat(
            "%@ is not identical to origin/%@",
            {state.facts.value(QStringLiteral("B")), state.facts.value(QStringLiteral("Y"))});
    // Without a remote every tag is only here, and the no-remote text says so.
    if (!state.localTags.isEmpty() && hasRemote)
        list << translated("Tags not on origin's branches: ") + firstThree(state.localTags);
    // Commits that no origin branch holds although every branch looks pushed:
    // an upstream that is a local branch, the branch itself, or another remote.
    if (state.neverPushed.isEmpty() && state.unpushed.isEmpty() && hasRemote)
        appendCommitCount(list, state, "O", "Commits not on origin", "%lld commit%@ not on origin");
    if (hasRemote)
        appendCommitCount(list, state, "K", "Commits only on remote-tracking branches",
                          "%lld commit%@ only on remote-tracking branches");
    return list;
}

QString GitHistory::shrinkCommand(const QString& repository, const QString& origin,
                                  const GitOrigin::ThisComputer& computer) {
    const QString refuse = QStringLiteral("print -r -- %1 >&2; exit 1");
    if (!GitOrigin::isElsewhere(origin, computer))
        return QStringLiteral("( %1 )").arg(refuse.arg(QStringLiteral("'Origin is on this computer'")));
    // Origin's branches are fetched into a namespace of their own, with
    // --refmap= so that no fetch refspec of the user's (one that maps origin
    // onto local branches, a tag refspec with pruneTags) moves or prunes any
    // ref of theirs, and without recursing into submodules, whose own fetch
    // would prune their refs. Every check compares with that namespace; nothing
    // of the user's changes before all of them have passed. A branch is pushed
    // when its upstream is a branch that origin has; a local tag must match a
    // remote tag by name and by object. Whatever the upstreams say, no commit of
    // a local branch may be missing from origin's branches or those checked
    // tags, and neither may a commit that only remote-tracking branches hold.
    //
    // Then the refs are cut in one transaction, and only after it is the
    // history made shallow and the fetch refspec narrowed, each in one step: a
    // run stopped anywhere, even killed, leaves either the repository as it was
    // (the namespace apart, which the next run clears) or the cut made and the
    // history still whole, never a narrowed refspec beside branches it no
    // longer fetches. Every step's failure fails the command, and it ends by
    // checking the result.
    const QString now = originNow;
    const QStringList steps = {
        QStringLiteral("( set -e; setopt pipefail"),
        GitCall::scriptStart(repository),
        QStringLiteral("refuse() { print -r -- \"$1\" >&2; exit 1; }"),
        QStringLiteral("clearNamespace() { setopt localoptions noerrexit;"
                       " git for-each-ref --format='delete %(refname)' %1/ | git update-ref --stdin; }")
            .arg(now),
        QStringLiteral("trap clearNamespace EXIT"),
        QStringLiteral("trap 'exit 129' HUP; trap 'exit 130' INT; trap 'exit 143' TERM"),
        QStringLiteral("[[ \"$(git rev-parse --show-toplevel)\" == \"${PWD:A}\" ]]"
                       " || refuse \"Git can't read this repository\""),
        QStringLiteral("clearNamespace"),
        QStringLiteral(
            "u=$(git remote get-url origin); [[ $u == %1 ]] || refuse 'Origin has changed since the "
            "inspection'")
            .arg(Shell::quote(origin)),
        QStringLiteral("git remote get-url --push --all origin | while IFS= read -r p; do"
                       " [[ $p == \"$u\" ]] || refuse 'Origin pushes to another address'; done"),
        QStringLiteral(
            "[[ -z \"$(git config --get extensions.partialClone)\" &&"
            " \"$(git config --type=bool --get-regexp '^remote\\..*\\.promisor$')\" != *' true'* ]]"
            " || refuse 'Partial clone'"),
        QStringLiteral(
            "[[ \"$(git rev-parse --is-shallow-repository)\" == false ]] || refuse 'Already shallow'"),
        QStringLiteral("lock=$(git rev-parse --path-format=absolute --git-path index.lock);"
                       " [[ ! -e $lock ]] || refuse 'Another git is at work here (index.lock)'"),
        QStringLiteral("b=$(git symbolic-ref -q HEAD) || refuse 'Detached HEAD'; b=${b#refs/heads/}"),
        QStringLiteral("git rev-parse -q --verify 'HEAD^{commit}' >/dev/null || refuse 'No commits yet'"),
        QStringLiteral("up=$(git for-each-ref '--format=%(upstream:remotename)%09%(upstream:remoteref)' "
                       "\"refs/heads/$b\")"),
        QStringLiteral("[[ ${up%%$'\\t'*} == origin && ${up#*$'\\t'} == refs/heads/?* ]]"
                       " || refuse \"Branch $b was never pushed\"; t=${up#*$'\\t'refs/heads/}"),
        QStringLiteral("git fetch --quiet --no-tags --no-recurse-submodules --prune --refmap= origin "
                       "'+refs/heads/*:%1/*'")
            .arg(now),
        QStringLiteral("st=$(git status --porcelain); [[ -z $st ]] || refuse 'Uncommitted changes'"),
        QStringLiteral("st=$(git stash list); [[ -z $st ]] || refuse 'Stashed changes'"),
        QStringLiteral("st=$(git worktree list --porcelain);"
                       " l=(${(M)${(f)st}:#worktree *}); (( ${#l} <= 1 )) || refuse 'Other worktrees exist'"),
        QStringLiteral("st=$(git for-each-ref "
                       "'--format=%(refname)%09%(upstream:remotename)%09%(upstream:remoteref)' refs/heads)"),
        QStringLiteral("for line in \"${(@f)st}\"; do [[ -n $line ]] || continue;"
                       " f=(\"${(@ps:\\t:)line}\"); br=${f[1]#refs/heads/};"
                       " [[ ${f[2]} == origin && ${f[3]} == refs/heads/?* ]]"
                       " && git rev-parse -q --verify \"%1/${f[3]#refs/heads/}^{commit}\" >/dev/null"
                       " || refuse \"Branch $br was never pushed\";"
                       " n=$(git rev-list --count \"%1/${f[3]#refs/heads/}..${f[1]}\");"
                       " [[ $n == 0 ]] || refuse \"Branch $br has unpushed commits\"; done")
            .arg(now),
        QStringLiteral("rt=$(git ls-remote --tags origin | while read -r id ref; do"
                       " [[ \"$ref\" == *'^{}' ]] || print -r -- \"$id ${ref#refs/tags/}\"; done | sort -u)"),
        QStringLiteral("st=$(git for-each-ref --format='%(objectname) %(refname)' refs/tags)"),
        QStringLiteral("for line in \"${(@f)st}\"; do [[ -n $line ]] || continue;"
                       " id=${line%% *}; tg=${line#* refs/tags/};"
                       " print -r -- \"$rt\" | grep -qxF -- \"$id $tg\""
                       " || refuse \"Tag $tg only exists locally\"; done"),
        QStringLiteral("n=$(git rev-list --count --branches --not --glob='%1/*' --tags);"
                       " [[ $n == 0 ]] || refuse 'Commits not on origin'")
            .arg(now),
        QStringLiteral("n=$(git rev-list --count --remotes --not --branches --tags --glob='%1/*');"
                       " [[ $n == 0 ]] || refuse 'Commits only on remote-tracking branches'")
            .arg(now),
        QStringLiteral("[[ \"$(git rev-parse HEAD)\" == \"$(git rev-parse -q --verify \"%1/$t\")\" ]]"
                       " || refuse \"$b is not identical to origin/$t\"")
            .arg(now),
        QStringLiteral("git for-each-ref --format='delete %(refname)' refs/heads refs/remotes refs/tags %1/"
                       " | { grep -vxF -e \"delete refs/heads/$b\" -e \"delete refs/remotes/origin/$t\""
                       " || (( $? == 1 )); } | git update-ref --no-deref --stdin")
            .arg(now),
        QStringLiteral("git fetch --quiet --depth=1 --no-tags --no-recurse-submodules --refmap= origin "
                       "\"+refs/heads/${t}:refs/remotes/origin/${t}\""),
        QStringLiteral("git config --local --replace-all remote.origin.fetch "
                       "\"+refs/heads/${t}:refs/remotes/origin/${t}\""),
        QStringLiteral("git reflog expire --expire=now --all"),
        QStringLiteral("git gc --quiet --prune=now"),
        QStringLiteral(
            "[[ \"$(git rev-parse --is-shallow-repository)\" == true"
            " && \"$(git for-each-ref --format='%(refname)' refs/heads refs/remotes refs/tags %1/)\""
            " == \"refs/heads/$b\"$'\\n'\"refs/remotes/origin/$t\""
            " && \"$(git rev-parse HEAD)\" == \"$(git rev-parse -q --verify \"refs/remotes/origin/$t\")\" ]]"
            " || refuse 'The history was not shrunk as checked' )")
            .arg(now),
    };
    return steps.join(QLatin1Char('\n'));
}

CleanupEntry GitHistory::judged(const CleanupEntry& entry, const State& state,
                                const GitOrigin::ThisComputer& computer) {
    CleanupEntry out = entry;
    out.detail = summary(state);
    out.lastUsed = GitProbe::secondsDate(state.facts.value(QStringLiteral("L")));
    const QStringList reasons = blockers(state, computer);
    if (reasons.isEmpty()) {
        // The cut drops what only the reflogs still hold.
        if (const int f = count(state, "F"); f > 0)
            *out.detail += separator + translatedFormat("shrinking drops %lld commit%@ kept only by reflogs",
                                                        {f, plural(f, "s")});
        out.blocked.reset();
        out.tags = {QStringLiteral("Fully pushed")};
        out.command =
            shrinkCommand(QFileInfo(entry.path).path(), state.facts.value(QStringLiteral("R")), computer);
        return out;
    }
    out.blocked = reasons.join(separator);
    const bool onlyShallow =
        reasons.size() == 1 && state.facts.value(QStringLiteral("S")) == QLatin1String("true");
    out.tags = {onlyShallow ? QStringLiteral("Already shallow") : QStringLiteral("Not safe to shrink")};
    return out;
}

constinit TimeLimit GitHistory::timeLimit(30);

CleanupEntry Inspector::gitHistory(const CleanupEntry& entry) {
    const QString repository = QFileInfo(entry.path).path();
    const auto result =
        Shell::run(QStringLiteral("/bin/zsh"), {QStringLiteral("-c"), GitHistory::stateScript(repository)},
                   GitHistory::timeLimit.seconds());
    return GitHistory::judged(entry, GitHistory::parse(result.output));
}
