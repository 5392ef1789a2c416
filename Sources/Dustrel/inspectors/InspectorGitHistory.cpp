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

// What the inspection and the command say alike.
const char* const cannotTell = "Can't tell where origin is";
const char* const cannotAsk = "Origin could not be asked: ";
const char* const mirrorRemotes = "Pushes mirror every ref to: ";
const char* const keptPacks = "Nothing can be freed: packs are marked to be kept (.keep)";
const char* const preciousObjects = "Nothing can be freed: objects are marked precious";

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

// The reason git gave in its error output, the file $e (or $1).
const char* const reasonFunction =
    "reason() { local l w; for l in \"${(@f)$(<${1:-$e})}\"; do [[ -n $w ]] || w=$l;"
    " [[ $l == (fatal|error):\\ * ]] && { w=$l; break; }; done; w=${w#fatal: }; w=${w#error: };"
    " print -r -- \"${w:-git failed}\"; }";

// Which setting of this repository's effective config could keep origin from
// showing the probe's ref, were origin this repository: printed as written
// (status 0), none (1), or git failed (2). A hidden ref reads as absent, as if
// origin were elsewhere.
const char* const hidesProbeFunction =
    "hidesProbe() { local v l m;"
    " v=$(git config --get-regexp '^(transfer|uploadpack)\\.hiderefs$') || (( $? == 1 )) || return 2;"
    " for l in \"${(@f)v}\"; do m=${l#* }; [[ $l == *' '* && $m != '!'* ]] || continue;"
    " m=${m#^}; while [[ $m == */ ]]; do m=${m%/}; done;"
    " [[ -n $m && ( refs/dustrel/probe == \"$m\" || refs/dustrel/probe == \"$m\"/*"
    " || $m == refs/dustrel/probe/* ) ]] && { print -r -- \"${l%% *} = $m\"; return 0; }; done; return 1; }";

// The remotes that push every ref as a mirror, joined by ", " (status 2: git failed).
const char* const mirrorsFunction =
    "mirrors() { local v r l=();"
    " v=$(git config --type=bool --get-regexp '^remote\\..*\\.mirror$') || (( $? == 1 )) || return 2;"
    " for r in \"${(@f)v}\"; do [[ $r == *' true' ]] && l+=(\"${${r#remote.}% *}\"); done;"
    " print -r -- \"${(j:, :)${(@)l%.mirror}}\"; }";

// Why gc would keep the history the cut drops, in the objects folder $1:
// "keep" (a pack marked to be kept), "precious" (objects marked precious) or
// nothing (status 2: git failed).
const char* const nothingFreedFunction =
    "nothingFreed() { local v l=($1/pack/*.keep(N)); (( ${#l} )) && { print keep; return 0; };"
    " v=$(git config --type=bool --get extensions.preciousObjects) || (( $? == 1 )) || return 2;"
    " [[ $v != true ]] || print precious; }";

// How the probe and the command ask git: `ask` runs a git call whose failure
// ends the script, its reason (git's own words) printed as E; the output is in
// REPLY. `reason` reads git's error output.
const char* const askFunctions = R"zsh(e=$(mktemp) || exit 1
trap 'rm -f -- $e' EXIT
ask() { REPLY=$("$@" 2>$e) && return 0; fact E "$(reason)"; exit 1; })zsh";

// The facts. Every git call that can fail is asked through `ask`, so that a
// failure is never read as an empty answer (no changes, no stash, no branch).
// Remotes whose name begins "origin/" have remote-tracking branches below
// origin's: they are left out wherever origin's branches are meant.
const char* const probe = R"zsh(ask git rev-parse --show-toplevel
[[ $REPLY == ${PWD:A} ]] || { fact E "its top level is $REPLY"; exit 1; }
ask git rev-parse --absolute-git-dir
[[ ${REPLY:A} == "$(ownGitFolder)" ]] || { fact E "its git folder is $REPLY"; exit 1; }
export GIT_DIR=${PWD:A}/.git
v=$(git config --local --type=bool --get core.bare 2>$e); (( $? <= 1 )) || { fact E "$(reason)"; exit 1; }
[[ $v == true ]] && { fact E "it is a bare repository"; exit 1; }
head=$(git symbolic-ref -q HEAD 2>$e); (( $? <= 1 )) || { fact E "$(reason)"; exit 1; }
b=; [[ $head == refs/heads/?* ]] && b=${head#refs/heads/} && fact B "$b"
ask git remote; remotes=("${(@f)REPLY}")
x=(); for r in $remotes; do [[ $r == origin/* ]] && x+=(--exclude="$r/*"); done
if (( ${remotes[(Ie)origin]} )); then
  ask git remote get-url origin; u=$REPLY; fact R "$u"
  ask git remote get-url --push --all origin
  for p in "${(@f)REPLY}"; do [[ $p == "$u" ]] || { fact P "$p"; break; }; done
fi
ask git rev-parse --is-shallow-repository; shallow=$REPLY; fact S "$REPLY"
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
v=$(hidesProbe 2>$e); (( $? <= 1 )) || { fact E "$(reason)"; exit 1; }
[[ -n $v ]] && fact HR "$v"
v=$(mirrors 2>$e) || { fact E "$(reason)"; exit 1; }
[[ -n $v ]] && fact MR "$v"
ask git for-each-ref '--format=%(refname)%09%(upstream:remotename)%09%(upstream:remoteref)%09%(upstream)%09%(upstream:track,nobracket)' refs/heads
for line in "${(@f)REPLY}"; do
  [[ -n $line ]] || continue
  f=("${(@ps:\t:)line}"); br=${f[1]#refs/heads/}
  [[ -n ${f[2]} && ${f[2]} != origin && ${f[2]} != . ]] && { fact Q "$br"; continue; }
  if [[ ${f[2]} != origin || ${f[3]} != refs/heads/?* || -z ${f[4]} || ${f[5]} == gone ]]; then fact N "$br"; continue; fi
  ahead=0; behind=0
  [[ ${f[5]} =~ 'ahead ([0-9]+)' ]] && ahead=$match[1]
  [[ ${f[5]} =~ 'behind ([0-9]+)' ]] && behind=$match[1]
  (( ahead )) && fact U "${br}:${ahead}"
  [[ $br == "$b" ]] && { y=${f[3]#refs/heads/}; fact Y "$y"; fact V $behind; }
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
ask git --no-replace-objects rev-list --count --reflog --not --all; fact F "$REPLY"
ask git rev-parse --path-format=absolute --git-path objects; objects=$REPLY; borrowed $objects && fact M 1
v=$(nothingFreed $objects 2>$e) || { fact E "$(reason)"; exit 1; }
[[ -n $v ]] && fact NF "$v"
if [[ $shallow == true && -n $b && -n $y ]]; then
  v=$(git config --local --get $mark 2>$e); (( $? <= 1 )) || { fact E "$(reason)"; exit 1; }
  if [[ $v == true ]]; then
    ask git for-each-ref --format='%(refname)' refs/heads refs/remotes refs/tags
    [[ $REPLY == "refs/heads/$b"$'\n'"refs/remotes/origin/$y" &&
       "$(git rev-parse -q --verify HEAD)" == "$(git rev-parse -q --verify "refs/remotes/origin/$y")" ]] && fact J 1
  fi
fi
fact Z 1)zsh";

// The lines every script on the repository starts with: the functions the
// checks use, `alternates` the files that may name this repository's objects,
// and `mark` the config key a shrink sets before it changes anything and
// removes once its result is checked: only where it is was a shrink stopped.
QString sharedFunctions(const QStringList& alternates) {
    QStringList quoted;
    for (const QString& file : alternates)
        quoted << Shell::quote(file);
    return GitCall::ownGitFolderFunction() +
           QStringLiteral("\nalternates=(%1)\nmark=dustrel.shrinking\n").arg(quoted.join(QLatin1Char(' '))) +
           QStringLiteral(
               // An alternates line is a path, relative to the objects folder that has the file.
               "borrowed() { local f l; for f in $alternates; do [[ -f $f ]] || continue;"
               " while IFS= read -r l || [[ -n $l ]]; do [[ -z $l || $l == '#'* ]] && continue;"
               " [[ $l == /* ]] || l=${f:h:h}/$l; [[ $l -ef $1 ]] && return 0; done < $f; done; return 1; }");
}

// Where the command fetches origin's branches as they are now, so that the
// checks can compare with them before any of the user's refs changes.
const QString originNow = QStringLiteral("refs/dustrel/origin");

} // namespace

QString GitHistory::stateScript(const QString& repository, const QStringList& alternates) {
    // Names from the repository only ever reach git as quoted variables. Every
    // value goes out on one line: a line break inside a remote address would
    // otherwise print lines that read as facts of their own.
    return QStringList{
        GitProbe::factFunction(),
        QString::fromLatin1(askFunctions),
        QString::fromLatin1(reasonFunction),
        QString::fromLatin1(hidesProbeFunction),
        QString::fromLatin1(mirrorsFunction),
        QString::fromLatin1(nothingFreedFunction),
        GitCall::scriptStart(repository, QStringLiteral("fact E 'the folder cannot be entered'; exit 1")),
        GitProbe::withoutOptionalLocks(),
        sharedFunctions(alternates),
        QString::fromLatin1(probe)}
        .join(QLatin1Char('\n'));
}

GitHistory::State GitHistory::parse(const QString& output) {
    State state;
    for (const QString& line : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const auto pair = GitProbe::fact(line);
        if (!pair) continue;
        if (pair->first == QLatin1String("N"))
            state.neverPushed << pair->second;
        else if (pair->first == QLatin1String("Q"))
            state.otherRemote << pair->second;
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
            // An IPv6 address keeps its colons.
            bool inAddress = false;
            for (QChar& c : remote) {
                if (c == QLatin1Char('[')) inAddress = true;
                if (c == QLatin1Char(']')) inAddress = false;
                if (c == QLatin1Char(':') && !inAddress) c = QLatin1Char('/');
            }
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

QStringList GitHistory::blockers(const State& state, const GitOrigin::ThisComputer& computer,
                                 const GitOrigin::Lookup& lookup) {
    if (!isReadable(state)) {
        const QString reason = state.facts.value(QStringLiteral("E"));
        return {translated("Git can't read this repository") +
                (reason.isEmpty() ? QString() : QStringLiteral(": ") + reason)};
    }
    QStringList list;
    const bool hasRemote = has(state, "R");
    if (!hasRemote) list << translated("No remote: this is the only copy of the history");
    if (hasRemote) {
        const auto place = GitOrigin::where(state.facts.value(QStringLiteral("R")), computer, lookup);
        if (place == GitOrigin::Place::thisComputer) list << translated("Origin is on this computer");
        if (place == GitOrigin::Place::unknown) list << translated(cannotTell);
    }
    if (has(state, "HR")) list << translated(cannotAsk) + state.facts.value(QStringLiteral("HR"));
    if (has(state, "MR")) list << translated(mirrorRemotes) + state.facts.value(QStringLiteral("MR"));
    if (const QString nothing = state.facts.value(QStringLiteral("NF")); !nothing.isEmpty())
        list << translated(nothing == QLatin1String("keep") ? keptPacks : preciousObjects);
    if (has(state, "M")) list << translated("Other repositories borrow this one's objects");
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
    if (!state.otherRemote.isEmpty())
        list << translated("Branch does not track origin: ") + firstThree(state.otherRemote);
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
    if (state.neverPushed.isEmpty() && state.otherRemote.isEmpty() && state.unpushed.isEmpty() && hasRemote)
        appendCommitCount(list, state, "O", "Commits not on origin", "%lld commit%@ not on origin");
    if (hasRemote)
        appendCommitCount(list, state, "K", "Commits only on remote-tracking branches",
                          "%lld commit%@ only on remote-tracking branches");
    return list;
}

namespace {

// The address without the user name, query or fragment, any of which may
// carry a token: what the commands compare, so that no credential is ever
// written into one.
const char* const withoutUserFunction =
    "withoutUser() { local u=$1 rest auth; if [[ $u == *://* ]]; then u=${u%%[?#]*};"
    " rest=${u#*://}; auth=${rest%%/*};"
    " [[ $auth == *@* ]] && u=${u%%://*}://${auth##*@}${rest:${#auth}}; fi; print -r -- $u; }";

// How the shrink and its finish begin: on the chosen repository, the
// command's namespace cleared now and at every end, and origin still where the
// inspection found it. The steps after these run under set -e.
QStringList openingSteps(const QString& repository, const QString& origin, const QStringList& alternates) {
    return {
        QStringLiteral("( set -e; setopt pipefail"),
        GitCall::scriptStart(repository),
        sharedFunctions(alternates),
        QString::fromLatin1(withoutUserFunction),
        QStringLiteral("refuse() { print -r -- \"$1\" >&2; exit 1; }"),
        QStringLiteral(
            "clearNamespace() { setopt localoptions noerrexit;"
            " git for-each-ref --format='delete %(refname)' refs/dustrel/ | git update-ref --stdin; }"),
        QStringLiteral("trap clearNamespace EXIT"),
        QStringLiteral("trap 'exit 129' HUP; trap 'exit 130' INT; trap 'exit 143' TERM"),
        QStringLiteral("[[ \"$(git rev-parse --show-toplevel)\" == \"${PWD:A}\""
                       " && \"${$(git rev-parse --absolute-git-dir):A}\" == \"$(ownGitFolder)\" ]]"
                       " || refuse \"Git can't read this repository\""),
        GitCall::nameRepository(),
        QStringLiteral("bare=$(git config --local --type=bool --get core.bare || :);"
                       " [[ $bare != true ]] || refuse \"Git can't read this repository\""),
        QStringLiteral("clearNamespace"),
        QStringLiteral("u=$(git remote get-url origin); [[ \"$(withoutUser \"$u\")\" == %1 ]]"
                       " || refuse 'Origin has changed since the inspection'")
            .arg(Shell::quote(GitProbe::withoutCredentials(origin))),
        QStringLiteral("git remote get-url --push --all origin | while IFS= read -r p; do"
                       " [[ $p == \"$u\" ]] || refuse 'Origin pushes to another address'; done"),
        QStringLiteral("lock=$(git rev-parse --path-format=absolute --git-path index.lock);"
                       " [[ ! -e $lock ]] || refuse 'Another git is at work here (index.lock)'"),
        QStringLiteral("b=$(git symbolic-ref -q HEAD) || refuse 'Detached HEAD'; b=${b#refs/heads/}"),
        QStringLiteral("git rev-parse -q --verify 'HEAD^{commit}' >/dev/null || refuse 'No commits yet'"),
        QStringLiteral("up=$(git for-each-ref '--format=%(upstream:remotename)%09%(upstream:remoteref)' "
                       "\"refs/heads/$b\")"),
        QStringLiteral("[[ ${up%%$'\\t'*} == origin && ${up#*$'\\t'} == refs/heads/?* ]]"
                       " || refuse \"Branch $b was never pushed\"; t=${up#*$'\\t'refs/heads/}"),
        QStringLiteral("borrowed \"$(git rev-parse --path-format=absolute --git-path objects)\""
                       " && refuse \"Other repositories borrow this one's objects\""),
        QStringLiteral("st=$(git stash list); [[ -z $st ]] || refuse 'Stashed changes'"),
        QStringLiteral("st=$(git worktree list --porcelain);"
                       " l=(${(M)${(f)st}:#worktree *}); (( ${#l} <= 1 )) || refuse 'Other worktrees exist'"),
    };
}

// How both end: only the branch is fetched from now on, the reflogs and the
// commit-graph files that name the cut commits go, the history is collected,
// and the result is checked.
QStringList closingSteps() {
    return {
        QStringLiteral("git config --local --replace-all remote.origin.fetch "
                       "\"+refs/heads/${t}:refs/remotes/origin/${t}\""),
        // The expiry would drop every stash but the newest, whenever it was made.
        QStringLiteral("git rev-parse -q --verify refs/stash >/dev/null && refuse 'Stashed changes'"),
        QStringLiteral("git reflog expire --expire=now --all"),
        QStringLiteral("o=$(git rev-parse --path-format=absolute --git-path objects);"
                       " rm -f -- \"$o/info/commit-graph\"; rm -rf -- \"$o/info/commit-graphs\""),
        QStringLiteral("git gc --quiet --prune=now"),
        QStringLiteral(
            "[[ \"$(git rev-parse --is-shallow-repository)\" == true"
            " && \"$(git for-each-ref --format='%(refname)' refs/heads refs/remotes refs/tags "
            "refs/dustrel/)\""
            " == \"refs/heads/$b\"$'\\n'\"refs/remotes/origin/$t\""
            " && \"$(git rev-parse HEAD)\" == \"$(git rev-parse -q --verify \"refs/remotes/origin/$t\")\" ]]"
            " || refuse 'The history was not shrunk as checked'"),
        QStringLiteral("git config --local --unset-all \"$mark\" )"),
    };
}

} // namespace

QString GitHistory::shrinkCommand(const QString& repository, const QString& origin,
                                  const QStringList& alternates, const GitOrigin::ThisComputer& computer) {
    const QString refuse = QStringLiteral("print -r -- %1 >&2; exit 1");
    const auto place = GitOrigin::where(origin, computer, GitOrigin::Lookup::system(repository));
    if (place == GitOrigin::Place::thisComputer)
        return QStringLiteral("( %1 )").arg(refuse.arg(QStringLiteral("'Origin is on this computer'")));
    if (place == GitOrigin::Place::unknown)
        return QStringLiteral("( %1 )").arg(refuse.arg(Shell::quote(QString::fromLatin1(cannotTell))));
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
    // Whatever its address says, origin must not be this repository: a ref of
    // a random name is written here and origin is asked for it. Every answer
    // of origin's is read only when git answered, and as the list of refs it
    // must be: a failure is never an empty answer. No remote may mirror every
    // ref on push, so that a probe left behind (the run killed) never leaves.
    //
    // Where packs are kept or objects precious, gc keeps the old history: the
    // cut would drop the branches and free nothing.
    //
    // Every ref's value is read once, before the checks, and the cut deletes
    // each ref only at that value (HEAD's branch and origin's must still be
    // there too), in one transaction: a ref that moved since it was checked
    // fails the whole cut. HEAD stands in that transaction for its branch:
    // locked, it cannot turn to another branch meanwhile, and git refuses to
    // delete the branch it names. The repository is marked just before, so
    // that only a shrink it began is ever finished. Only after the cut is the
    // history made shallow and the fetch refspec narrowed, each in one step:
    // a run stopped anywhere, even killed, leaves either the repository as it
    // was (the namespace apart, which the next run clears) or the cut made and
    // the history still whole, never a narrowed refspec beside branches it no
    // longer fetches. Every step's failure fails the command, and it ends by
    // checking the result.
    const QString now = originNow;
    QStringList steps = openingSteps(repository, origin, alternates);
    steps
        << QStringLiteral(
               "[[ -z \"$(git config --get extensions.partialClone)\" &&"
               " \"$(git config --type=bool --get-regexp '^remote\\..*\\.promisor$')\" != *' true'* ]]"
               " || refuse 'Partial clone'")
        << QStringLiteral(
               "[[ \"$(git rev-parse --is-shallow-repository)\" == false ]] || refuse 'Already shallow'")
        << QString::fromLatin1(reasonFunction) << QString::fromLatin1(hidesProbeFunction)
        << QString::fromLatin1(mirrorsFunction) << QString::fromLatin1(nothingFreedFunction)
        << QStringLiteral(
               "o=$(git rev-parse --path-format=absolute --git-path objects); v=$(nothingFreed $o);"
               " [[ $v != keep ]] || refuse %1; [[ $v != precious ]] || refuse %2")
               .arg(Shell::quote(QString::fromLatin1(keptPacks)),
                    Shell::quote(QString::fromLatin1(preciousObjects)))
        << QStringLiteral("v=$(mirrors); [[ -z $v ]] || refuse \"%1$v\"")
               .arg(QString::fromLatin1(mirrorRemotes))
        << QStringLiteral("v=$(hidesProbe) || (( $? == 1 )); [[ -z $v ]] || refuse \"%1$v\"")
               .arg(QString::fromLatin1(cannotAsk))
        // Git's answer in REPLY, its error output shown; a failure sets `why`.
        << QStringLiteral("answer() { local f s=0; f=$(mktemp) || { why='no temporary file'; return 1; };"
                          " REPLY=$(\"$@\" 2>$f) || s=$?; [[ ! -s $f ]] || print -r -- \"$(<$f)\" >&2;"
                          " (( s == 0 )) || why=$(reason $f); rm -f -- $f; return $s; }")
        << QStringLiteral("askOrigin() { local l; answer git \"$@\" || refuse \"%1$why\";"
                          " for l in \"${(@f)REPLY}\"; do [[ -z $l || $l =~ "
                          "'^[0-9a-f]{40}([0-9a-f]{24})?'$'\\t''[^[:space:]]+$' ]]"
                          " || refuse '%1its answer is no list of refs'; done; }")
               .arg(QString::fromLatin1(cannotAsk))
        << QStringLiteral("p=refs/dustrel/probe/$(od -An -N8 -tx1 /dev/urandom | tr -d ' \\n');"
                          " git update-ref \"$p\" HEAD")
        << QStringLiteral(
               "askOrigin ls-remote origin \"$p\"; [[ -z $REPLY ]] || refuse 'Origin is this repository'")
        << QStringLiteral(
               "git update-ref -d \"$p\" || refuse \"A ref of this check could not be removed: $p\"")
        << QStringLiteral(
               "refs=$(git for-each-ref --format='%(objectname) %(refname)' refs/heads refs/remotes"
               " refs/tags)")
        << QStringLiteral("git fetch --quiet --no-tags --no-recurse-submodules --prune --refmap= origin "
                          "'+refs/heads/*:%1/*'")
               .arg(now)
        << QStringLiteral("st=$(git status --porcelain); [[ -z $st ]] || refuse 'Uncommitted changes'")
        << QStringLiteral(
               "st=$(git for-each-ref "
               "'--format=%(refname)%09%(upstream:remotename)%09%(upstream:remoteref)' refs/heads)")
        << QStringLiteral("for line in \"${(@f)st}\"; do [[ -n $line ]] || continue;"
                          " f=(\"${(@ps:\\t:)line}\"); br=${f[1]#refs/heads/};"
                          " [[ -z ${f[2]} || ${f[2]} == origin || ${f[2]} == . ]]"
                          " || refuse \"Branch does not track origin: $br\";"
                          " [[ ${f[2]} == origin && ${f[3]} == refs/heads/?* ]]"
                          " && git rev-parse -q --verify \"%1/${f[3]#refs/heads/}^{commit}\" >/dev/null"
                          " || refuse \"Branch $br was never pushed\";"
                          " n=$(git rev-list --count \"%1/${f[3]#refs/heads/}..${f[1]}\");"
                          " [[ $n == 0 ]] || refuse \"Branch $br has unpushed commits\"; done")
               .arg(now)
        << QStringLiteral("askOrigin ls-remote --tags origin; rt=();"
                          " for line in \"${(@f)REPLY}\"; do [[ -n $line && $line != *'^{}' ]]"
                          " && rt+=(\"${line%%$'\\t'*} ${line#*$'\\t'refs/tags/}\"); done")
        << QStringLiteral("st=$(git for-each-ref --format='%(objectname) %(refname)' refs/tags)")
        << QStringLiteral("for line in \"${(@f)st}\"; do [[ -n $line ]] || continue;"
                          " id=${line%% *}; tg=${line#* refs/tags/}; k=\"$id $tg\";"
                          " (( ${rt[(Ie)$k]} )) || refuse \"Tag $tg only exists locally\"; done")
        << QStringLiteral("n=$(git rev-list --count --branches --not --glob='%1/*' --tags);"
                          " [[ $n == 0 ]] || refuse 'Commits not on origin'")
               .arg(now)
        << QStringLiteral("n=$(git rev-list --count --remotes --not --branches --tags --glob='%1/*');"
                          " [[ $n == 0 ]] || refuse 'Commits only on remote-tracking branches'")
               .arg(now)
        << QStringLiteral("[[ \"$(git rev-parse HEAD)\" == \"$(git rev-parse -q --verify \"%1/$t\")\" ]]"
                          " || refuse \"$b is not identical to origin/$t\"")
               .arg(now)
        << QStringLiteral("git config --local \"$mark\" true")
        << QStringLiteral(
               "{ for line in \"${(@f)refs}\"; do [[ -n $line ]] || continue; r=${line#* };"
               " if [[ $r == \"refs/heads/$b\" ]]; then print -r -- \"verify HEAD ${line%% *}\";"
               " elif [[ $r == \"refs/remotes/origin/$t\" ]]; then print -r -- \"verify $r ${line%% *}\";"
               " else print -r -- \"delete $r ${line%% *}\"; fi;"
               " done; git for-each-ref --format='delete %(refname)' refs/dustrel/; }"
               " | answer git update-ref --no-deref --stdin"
               " || { [[ \"$(git for-each-ref --format='%(objectname) %(refname)' refs/heads refs/remotes"
               " refs/tags)\" == \"$refs\" ]] && refuse \"Git refused the cut: $why\";"
               " refuse 'A ref moved since it was checked'; }")
        << QStringLiteral("git fetch --quiet --depth=1 --no-tags --no-recurse-submodules --refmap= origin "
                          "\"+refs/heads/${t}:refs/remotes/origin/${t}\"")
        << closingSteps();
    return steps.join(QLatin1Char('\n'));
}

QString GitHistory::finishCommand(const QString& repository, const QString& origin,
                                  const QStringList& alternates) {
    // Only a repository as a stopped shrink leaves it: marked, shallow, the
    // branch and origin's branch its only refs, both on the same commit.
    QStringList steps = openingSteps(repository, origin, alternates);
    steps << QStringLiteral(
                 "[[ \"$(git config --local --get \"$mark\" || :)\" == true"
                 " && \"$(git rev-parse --is-shallow-repository)\" == true"
                 " && \"$(git for-each-ref --format='%(refname)' refs/heads refs/remotes refs/tags)\""
                 " == \"refs/heads/$b\"$'\\n'\"refs/remotes/origin/$t\""
                 " && \"$(git rev-parse HEAD)\" == \"$(git rev-parse -q --verify "
                 "\"refs/remotes/origin/$t\")\" ]]"
                 " || refuse 'Not a stopped shrink'")
          << closingSteps();
    return steps.join(QLatin1Char('\n'));
}

CleanupEntry GitHistory::judged(const CleanupEntry& entry, const State& state, const QStringList& alternates,
                                const GitOrigin::ThisComputer& computer, const GitOrigin::Lookup& lookup) {
    CleanupEntry out = entry;
    out.detail = summary(state);
    out.lastUsed = GitProbe::secondsDate(state.facts.value(QStringLiteral("L")));
    const QStringList reasons = blockers(state, computer, lookup);
    const QString repository = QFileInfo(entry.path).path();
    const QString origin = state.facts.value(QStringLiteral("R"));
    // The cut, and the finish of one, drop what only the reflogs still hold.
    const auto discloseReflogOnly = [&] {
        if (const int f = count(state, "F"); f > 0)
            *out.detail += separator + translatedFormat("shrinking drops %lld commit%@ kept only by reflogs",
                                                        {f, plural(f, "s")});
    };
    if (reasons.isEmpty()) {
        discloseReflogOnly();
        out.blocked.reset();
        out.tags = {QStringLiteral("Fully pushed")};
        out.command = shrinkCommand(repository, origin, alternates, computer);
        return out;
    }
    const bool onlyShallow =
        reasons.size() == 1 && state.facts.value(QStringLiteral("S")) == QLatin1String("true");
    out.tags = {onlyShallow ? QStringLiteral("Already shallow") : QStringLiteral("Not safe to shrink")};
    if (onlyShallow && has(state, "J")) {
        // A shrink stopped after its shallow fetch: what is left is to drop
        // the history it already cut off.
        *out.detail += separator + translated("a stopped shrink can be finished");
        discloseReflogOnly();
        out.blocked.reset();
        out.command = finishCommand(repository, origin, alternates);
        return out;
    }
    out.blocked = reasons.join(separator);
    return out;
}

constinit TimeLimit GitHistory::timeLimit(30);

CleanupEntry Inspector::gitHistory(const CleanupEntry& entry, const QStringList& alternates) {
    const QString repository = QFileInfo(entry.path).path();
    const auto result =
        Shell::run(QStringLiteral("/bin/zsh"),
                   {QStringLiteral("-c"), GitHistory::stateScript(repository, alternates)},
                   GitHistory::timeLimit.seconds());
    return GitHistory::judged(entry, GitHistory::parse(result.output), alternates,
                              GitOrigin::ThisComputer::current(), GitOrigin::Lookup::system(repository));
}
