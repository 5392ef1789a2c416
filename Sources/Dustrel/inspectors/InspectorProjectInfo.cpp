#include "inspectors/InspectorProjectInfo.h"

#include "inspectors/FolderListing.h"
#include "inspectors/GitCall.h"
#include "inspectors/GitConfigRemotes.h"
#include "inspectors/Inspector.h"
#include "model/PathUtil.h"
#include "model/RegularFile.h"
#include "model/Shell.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

bool exists(const QString& path) {
    return ::access(PathUtil::encodeName(path).constData(), F_OK) == 0;
}

// Commit lines left by coding agents: co-author trailers, generated-with
// notices and the agents' own author addresses.
const char* const aiPattern = "co-authored-by: *(claude|codex|cursor|copilot|gemini|devin|aider)"
                              "|generated with .?claude"
                              "|codex@openai"
                              "|noreply@anthropic"
                              "|cursoragent"
                              "|copilot";

} // namespace

std::optional<std::pair<QString, QString>> GitProbe::fact(const QString& line) {
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq <= 0 || eq == line.size() - 1) return std::nullopt;
    return std::make_pair(line.left(eq), line.mid(eq + 1));
}

OptDate GitProbe::secondsDate(const QString& text) {
    bool ok = false;
    const double seconds = text.toDouble(&ok);
    if (!ok) return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(qint64(seconds * 1000.0), Qt::UTC);
}

QString GitProbe::withoutCredentials(const QString& text) {
    const qsizetype scheme = text.indexOf(QLatin1String("://"));
    if (scheme < 0) return text;
    // A query or fragment may carry a token as well as the user info.
    const QString url = text.left(text.indexOf(QRegularExpression(QStringLiteral("[?#]"))));
    const qsizetype hostStart = scheme + 3;
    qsizetype hostEnd = url.indexOf(QLatin1Char('/'), hostStart);
    if (hostEnd < 0) hostEnd = url.size();
    const qsizetype at = url.lastIndexOf(QLatin1Char('@'), hostEnd - 1);
    if (at < hostStart) return url;
    return url.left(hostStart) + url.mid(at + 1);
}

QString GitProbe::factFunction() {
    // print -r writes the value as it is (echo would read backslash sequences),
    // and the line breaks a remote address may hold are dropped, so that one
    // value can never print a second "K=value" line.
    return QStringLiteral("fact() { local v=${2//$'\\n'/}; v=${v//$'\\r'/}; print -r -- \"$1=$v\"; }");
}

int GitProbe::projectsAtOnce() {
    return std::clamp(int(std::thread::hardware_concurrency()), 1, 4);
}

QString GitProbe::withoutOptionalLocks() {
    return QStringLiteral("export GIT_OPTIONAL_LOCKS=0");
}

QString GitProbe::gitProgram() {
    return QStandardPaths::findExecutable(QStringLiteral("git"));
}

// The words after "git" of each call; GitCall names the repository. Reading
// facts must not write into the repository: without optional locks, status
// leaves the index as it is instead of storing the file times it refreshed
// (which also saves the write).
static QStringList inRepository(std::initializer_list<QString> command) {
    QStringList arguments{QStringLiteral("--no-optional-locks")};
    for (const QString& word : command)
        arguments << word;
    return arguments;
}

QStringList GitProbe::statusArguments() {
    return inRepository({QStringLiteral("status"), QStringLiteral("--porcelain=v2"),
                         QStringLiteral("--branch"), QStringLiteral("--ahead-behind")});
}

QStringList GitProbe::remoteArguments() {
    return inRepository({QStringLiteral("remote"), QStringLiteral("-v")});
}

// A signature check configured for the log would print its own lines.
QStringList GitProbe::recentArguments() {
    return inRepository({QStringLiteral("log"), QStringLiteral("--no-show-signature"), QStringLiteral("-z"),
                         QStringLiteral("-n"), QString::number(agentHistory + 1),
                         QStringLiteral("--format=%ct%n%an %ae%n%b")});
}

QStringList GitProbe::timesArguments() {
    return inRepository(
        {QStringLiteral("log"), QStringLiteral("--no-show-signature"), QStringLiteral("--format=%ct")});
}

GitProbe::Status GitProbe::readStatus(const QString& output) {
    Status status;
    for (const QStringView line : QStringView(output).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (!line.startsWith(QLatin1Char('#'))) {
            // Every other line is one path; a name with a line break in it is written quoted.
            status.uncommitted = std::min(status.uncommitted + 1, changeLimit);
        } else if (line.startsWith(QLatin1String("# branch.oid "))) {
            status.hasCommits = line != QLatin1String("# branch.oid (initial)");
        } else if (line.startsWith(QLatin1String("# branch.ab +"))) {
            // "# branch.ab +AHEAD -BEHIND", only when the upstream exists.
            const QStringView counts = line.mid(13);
            bool ok = false;
            const int ahead = counts.left(counts.indexOf(QLatin1Char(' '))).toInt(&ok);
            if (ok) status.unpushed = ahead;
        }
    }
    // Without a commit there is nothing to be ahead with.
    if (!status.hasCommits) status.unpushed.reset();
    return status;
}

std::optional<QString> GitProbe::readRemote(const QString& output) {
    // "name<TAB>address (fetch)" and "name<TAB>address (push)" per remote; a
    // line without a tab continues an address that holds a line break.
    QStringList entries;
    for (const QString& line : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (line.contains(QLatin1Char('\t')) || entries.isEmpty())
            entries << line;
        else
            entries.last() += QLatin1Char('\n') + line;
    }
    static const QRegularExpression fetch(QStringLiteral("^(.*) \\(fetch\\)(?: \\[[^\\]]*\\])?$"),
                                          QRegularExpression::DotMatchesEverythingOption);
    QStringList names;
    std::optional<QString> originAddress;
    for (const QString& entry : std::as_const(entries)) {
        const qsizetype tab = entry.indexOf(QLatin1Char('\t'));
        const QString name = entry.left(tab);
        if (name.isEmpty()) continue;
        if (!names.contains(name)) names << name;
        if (name != QLatin1String("origin")) continue;
        const auto match = fetch.match(entry.mid(tab + 1));
        if (match.hasMatch() && !originAddress) originAddress = match.captured(1);
    }
    QString remote;
    if (names.contains(QLatin1String("origin")))
        // A remote without an address of its own is reached by its name.
        remote = originAddress.value_or(QStringLiteral("origin"));
    else if (!names.isEmpty())
        remote = names.first();
    remote.remove(QLatin1Char('\n'));
    remote.remove(QLatin1Char('\r'));
    if (remote.isEmpty()) return std::nullopt;
    return remote;
}

namespace {

// A config file git reads when it exists: its text, an empty text when it is
// missing, nothing when it exists but cannot be read.
std::optional<QByteArray> configText(const QString& path) {
    if (!exists(path)) return QByteArray();
    return RegularFile::read(path, RegularFile::smallFileLimit).bytes;
}

bool isMissingOrEmptyFolder(const QString& path) {
    if (!exists(path)) return true;
    DIR* dir = ::opendir(PathUtil::encodeName(path).constData());
    if (!dir) return false;
    bool empty = true;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArrayView name(entry->d_name);
        if (name != "." && name != "..") {
            empty = false;
            break;
        }
    }
    ::closedir(dir);
    return empty;
}

// The path a file of the git folder holds ("gitdir: " files, "commondir"), as
// git reads it: line breaks at the end dropped, a relative path taken from `base`.
std::optional<QString> pathIn(const QString& file, const QString& base, QByteArrayView prefix) {
    auto bytes = RegularFile::read(file, 4096).bytes;
    if (!bytes || !bytes->startsWith(prefix) || bytes->contains('\0')) return std::nullopt;
    while (bytes->endsWith('\n') || bytes->endsWith('\r'))
        bytes->chop(1);
    const QString path = PathUtil::decodeName(QByteArrayView(*bytes).sliced(prefix.size()));
    if (path.isEmpty()) return std::nullopt;
    return path.startsWith(QLatin1Char('/')) ? path : base + QLatin1Char('/') + path;
}

// Whether git takes the folder's HEAD as a repository's: a symbolic reference
// into refs/ or an object name. A linked HEAD is not followed here.
bool hasValidHead(const QString& gitDir) {
    const QString head = gitDir + QStringLiteral("/HEAD");
    struct stat st {};
    if (::lstat(PathUtil::encodeName(head).constData(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    const auto bytes = RegularFile::read(head, 4096).bytes;
    if (!bytes) return false;
    if (bytes->startsWith("ref:")) {
        qsizetype at = 4;
        while (at < bytes->size() && QByteArrayView(" \t\n\r").contains(bytes->at(at)))
            ++at;
        return bytes->mid(at).startsWith("refs/");
    }
    const auto isHex = [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    };
    return bytes->size() >= 40 && std::all_of(bytes->begin(), bytes->begin() + 40, isHex);
}

// The folder that holds the repository's config, found from the root as git
// finds it: ".git" itself, or the folder a ".git" file names, and in either
// case the common folder its "commondir" names. Nothing for any other layout.
std::optional<QString> commonFolder(const QString& root) {
    const QString dotGit = root + QStringLiteral("/.git");
    struct stat st {};
    if (::lstat(PathUtil::encodeName(dotGit).constData(), &st) != 0) return std::nullopt;
    QString gitDir = dotGit;
    if (S_ISREG(st.st_mode)) {
        const auto named = pathIn(dotGit, root, "gitdir: ");
        if (!named) return std::nullopt;
        gitDir = *named;
    } else if (!S_ISDIR(st.st_mode)) {
        return std::nullopt;
    }
    QString common = gitDir;
    const QString commonFile = gitDir + QStringLiteral("/commondir");
    if (exists(commonFile)) {
        const auto named = pathIn(commonFile, gitDir, "");
        if (!named) return std::nullopt;
        common = *named;
    }
    // What git checks before it takes a folder as a repository; otherwise it
    // would look further up, for a repository of its own choosing.
    if (!hasValidHead(gitDir) || !FolderListing::isFolder(common + QStringLiteral("/objects")) ||
        !FolderListing::isFolder(common + QStringLiteral("/refs")))
        return std::nullopt;
    return common;
}

QString fromEnvironment(const char* name) {
    return PathUtil::decodeName(qgetenv(name));
}

} // namespace

std::optional<QStringList> GitProbe::otherConfigFiles(const QString& git) {
    QStringList files;
    if (qEnvironmentVariableIsSet("GIT_CONFIG_GLOBAL")) {
        files << fromEnvironment("GIT_CONFIG_GLOBAL");
    } else {
        const QString home = fromEnvironment("HOME");
        if (home.isEmpty()) return std::nullopt;
        const QString xdg = fromEnvironment("XDG_CONFIG_HOME");
        files << (xdg.isEmpty() ? home + QStringLiteral("/.config") : xdg) + QStringLiteral("/git/config")
              << home + QStringLiteral("/.gitconfig");
    }
    const QByteArray noSystem = qgetenv("GIT_CONFIG_NOSYSTEM").toLower();
    if (noSystem == "1" || noSystem == "true" || noSystem == "yes" || noSystem == "on") return files;
    if (qEnvironmentVariableIsSet("GIT_CONFIG_SYSTEM")) {
        files << fromEnvironment("GIT_CONFIG_SYSTEM");
        return files;
    }
    // The system file lies below the prefix git was built for: /etc for /usr.
    files << QStringLiteral("/etc/gitconfig");
    for (const QString& program : {git, QFileInfo(git).canonicalFilePath()}) {
        const QString prefix = QFileInfo(QFileInfo(program).absolutePath()).absolutePath();
        const QString file = prefix + QStringLiteral("/etc/gitconfig");
        if (!program.isEmpty() && !files.contains(file)) files << file;
    }
    return files;
}

std::optional<QString> GitProbe::configuredRemotes(const QString& root, const QString& git) {
    // The variables that name another repository or add settings never reach
    // git (GitCall clears them), so they change nothing here either.
    const auto common = commonFolder(root);
    if (!common) return std::nullopt;
    // Remotes of the old file forms.
    if (!isMissingOrEmptyFolder(*common + QStringLiteral("/remotes")) ||
        !isMissingOrEmptyFolder(*common + QStringLiteral("/branches")))
        return std::nullopt;
    const auto others = GitProbe::otherConfigFiles(git);
    if (!others) return std::nullopt;
    for (const QString& file : *others) {
        const auto text = configText(file);
        if (!text || !GitConfigRemotes::leavesRemotesAlone(*text)) return std::nullopt;
    }
    const auto text = configText(*common + QStringLiteral("/config"));
    if (!text) return std::nullopt;
    const auto remotes = GitConfigRemotes::repositoryRemotes(*text);
    if (!remotes) return std::nullopt;
    return GitConfigRemotes::listing(*remotes);
}

constinit TimeLimit GitProbe::timeLimit(20);

QString GitProbe::agentPattern() {
    return QString::fromLatin1(aiPattern);
}

bool GitProbe::isAgentLine(const QString& line) {
    // One compiled pattern per thread: the facts of several projects are read at once.
    thread_local const QRegularExpression pattern(QString::fromLatin1(aiPattern),
                                                  QRegularExpression::CaseInsensitiveOption);
    return pattern.match(line).hasMatch();
}

GitProbe::History GitProbe::readRecent(const QString& output) {
    History history;
    QStringList records = output.split(QChar(0));
    if (!records.isEmpty() && records.last().isEmpty()) records.removeLast();
    history.complete = records.size() <= agentHistory;
    for (qsizetype i = 0; i < records.size(); ++i) {
        const QStringList lines = records[i].split(QLatin1Char('\n'));
        const OptDate when = secondsDate(lines.first());
        if (i == 0) history.lastCommit = when;
        history.firstCommit = when;
        if (i >= agentHistory) continue;
        for (qsizetype l = 1; l < lines.size(); ++l)
            history.aiCommits += isAgentLine(lines[l]) ? 1 : 0;
    }
    history.commits = int(std::min<qsizetype>(records.size(), agentHistory));
    return history;
}

void GitProbe::readTimes(History& history, const QString& output) {
    const QStringList lines = output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    history.commits = int(lines.size());
    history.lastCommit = lines.isEmpty() ? std::nullopt : secondsDate(lines.first());
    history.firstCommit = lines.isEmpty() ? std::nullopt : secondsDate(lines.last());
    history.complete = true;
}

QStringList GitProbe::agentTools(const QString& root, const QList<AIMarker>& markers,
                                 const QList<AILocation>& locations) {
    QStringList tools;
    for (const AIMarker& marker : markers)
        if (!tools.contains(marker.tool) && exists(root + QLatin1Char('/') + marker.file))
            tools << marker.tool;
    for (const AILocation& location : locations)
        if (!tools.contains(location.tool) && root.contains(location.fragment)) tools << location.tool;
    return tools;
}

namespace {

// The git facts of a repository: the status first (it also tells whether git
// works here at all), then the remotes, then the history. The remotes are read
// from the config files when their answer is certain to be git's, so most
// projects take two programs; `git remote -v` is started otherwise, and a
// history longer than the agent history is listed once more. The calls share
// one time limit.
void gatherGitFacts(ProjectInfo& info, const QString& root) {
    const QString git = GitProbe::gitProgram();
    if (git.isEmpty()) {
        info.gitFacts = ProjectInfo::GitFacts::gitMissing;
        return;
    }
    info.gitFacts = ProjectInfo::GitFacts::failed;
    QDeadlineTimer deadline(qint64(GitProbe::timeLimit.seconds() * 1000));
    const auto run = [&](const QStringList& arguments,
                         const QStringList& environment = {}) -> std::optional<QString> {
        const double left = deadline.remainingTime() / 1000.0;
        if (left <= 0) return std::nullopt;
        const Shell::RunResult result =
            Shell::run(git, GitCall::arguments(root, arguments), left,
                       environment.isEmpty() ? GitCall::environment(root) : environment);
        if (!result.ok) return std::nullopt;
        return result.output;
    };
    // The status finds the repository as git finds one, so that git checks who owns it.
    const auto status = run(GitProbe::statusArguments(), GitCall::searchEnvironment(root));
    if (!status) return;
    const GitProbe::Status changes = GitProbe::readStatus(*status);
    auto remotes = GitProbe::configuredRemotes(root, git);
    if (!remotes) remotes = run(GitProbe::remoteArguments());
    if (!remotes) return;
    GitProbe::History history;
    if (changes.hasCommits) {
        const auto recent = run(GitProbe::recentArguments());
        if (!recent) return;
        history = GitProbe::readRecent(*recent);
        if (!history.complete) {
            const auto times = run(GitProbe::timesArguments());
            if (!times) return;
            GitProbe::readTimes(history, *times);
        }
        info.commits = history.commits;
        info.firstCommit = history.firstCommit;
        info.lastCommit = history.lastCommit;
        info.aiCommits = history.aiCommits;
    }
    if (const auto remote = GitProbe::readRemote(*remotes))
        info.remote = GitProbe::withoutCredentials(*remote);
    info.uncommitted = changes.uncommitted;
    info.unpushed = changes.unpushed;
    info.gitFacts = ProjectInfo::GitFacts::known;
}

} // namespace

ProjectInfo Inspector::projectInfo(const QString& root) {
    const Rules rules = Rules::current();
    ProjectInfo info;
    info.aiTools = GitProbe::agentTools(root, rules.aiMarkers, rules.aiLocations);
    if (!exists(root + QStringLiteral("/.git"))) return info;
    info.isGit = true;
    gatherGitFacts(info, root);
    if (info.aiCommits > 0 && info.aiTools.isEmpty()) info.aiTools << QStringLiteral("AI commits");
    return info;
}
