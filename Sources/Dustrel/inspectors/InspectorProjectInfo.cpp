#include "inspectors/InspectorProjectInfo.h"

#include "inspectors/Inspector.h"
#include "model/PathUtil.h"
#include "model/Shell.h"

#include <QRegularExpression>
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

std::optional<int> intValue(const QHash<QString, QString>& facts, const QString& key) {
    bool ok = false;
    const int value = facts.value(key).toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

} // namespace

std::optional<std::pair<QString, QString>> GitProbe::fact(const QString& line) {
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq <= 0 || eq == line.size() - 1) return std::nullopt;
    return std::make_pair(line.left(eq), line.mid(eq + 1));
}

QHash<QString, QString> GitProbe::facts(const QString& output) {
    QHash<QString, QString> map;
    for (const QString& line : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        if (const auto pair = fact(line)) map.insert(pair->first, pair->second);
    return map;
}

OptDate GitProbe::secondsDate(const QString& text) {
    bool ok = false;
    const double seconds = text.toDouble(&ok);
    if (!ok) return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(qint64(seconds * 1000.0), Qt::UTC);
}

QString GitProbe::withoutCredentials(const QString& url) {
    const qsizetype scheme = url.indexOf(QLatin1String("://"));
    if (scheme < 0) return url;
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

QString GitProbe::script(const QString& root) {
    const QStringList lines = {
        QStringLiteral("cd %1 || exit 1").arg(Shell::quote(root)),
        factFunction(),
        QStringLiteral("fact C \"$(git rev-list --count HEAD 2>/dev/null)\""),
        QStringLiteral("fact R \"$(git remote get-url origin 2>/dev/null || git remote | head -1)\""),
        QStringLiteral("fact D \"$(git status --porcelain 2>/dev/null | head -500 | wc -l | tr -d ' ')\""),
        QStringLiteral("fact U \"$(git rev-list --count @{u}..HEAD 2>/dev/null)\""),
        QStringLiteral("fact L \"$(git log -1 --format=%ct 2>/dev/null)\""),
        QStringLiteral("fact F \"$(git log --reverse --format=%ct 2>/dev/null | head -1)\""),
        QStringLiteral("fact A \"$(git log -300 --format='%an %ae%n%b' 2>/dev/null | grep -ciE '%1')\"")
            .arg(QLatin1String(aiPattern)),
    };
    return lines.join(QLatin1Char('\n'));
}

void GitProbe::apply(ProjectInfo& info, const QHash<QString, QString>& facts) {
    info.commits = intValue(facts, QStringLiteral("C"));
    if (facts.contains(QStringLiteral("R")))
        info.remote = withoutCredentials(facts.value(QStringLiteral("R")));
    info.uncommitted = intValue(facts, QStringLiteral("D")).value_or(0);
    info.unpushed = intValue(facts, QStringLiteral("U"));
    info.lastCommit = secondsDate(facts.value(QStringLiteral("L")));
    info.firstCommit = secondsDate(facts.value(QStringLiteral("F")));
    info.aiCommits = intValue(facts, QStringLiteral("A")).value_or(0);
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

ProjectInfo Inspector::projectInfo(const QString& root) {
    const Rules rules = Rules::current();
    ProjectInfo info;
    info.aiTools = GitProbe::agentTools(root, rules.aiMarkers, rules.aiLocations);
    if (!exists(root + QStringLiteral("/.git"))) return info;
    info.isGit = true;
    const auto result =
        Shell::run(QStringLiteral("/bin/zsh"), {QStringLiteral("-c"), GitProbe::script(root)}, 20);
    GitProbe::apply(info, GitProbe::facts(result.output));
    if (info.aiCommits > 0 && info.aiTools.isEmpty()) info.aiTools << QStringLiteral("AI commits");
    return info;
}
