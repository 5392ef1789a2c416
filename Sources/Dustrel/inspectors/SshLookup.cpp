#include "inspectors/SshLookup.h"

#include "inspectors/GitCall.h"
#include "inspectors/InspectorProjectInfo.h"
#include "model/PathUtil.h"
#include "model/Shell.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <pwd.h>
#include <unistd.h>

namespace {

// The words of a command line as sh reads them: quotes and backslashes
// removed, nothing expanded.
QStringList shellWords(const QString& line) {
    QStringList words;
    QString word;
    bool inWord = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (c == QLatin1Char('\'')) {
            const qsizetype end = line.indexOf(QLatin1Char('\''), i + 1);
            word += line.mid(i + 1, (end < 0 ? line.size() : end) - i - 1);
            i = end < 0 ? line.size() : end;
            inWord = true;
        } else if (c == QLatin1Char('"')) {
            for (++i; i < line.size() && line[i] != QLatin1Char('"'); ++i) {
                if (line[i] == QLatin1Char('\\') && i + 1 < line.size() &&
                    QStringLiteral("\"\\$`").contains(line[i + 1]))
                    ++i;
                word += line[i];
            }
            inWord = true;
        } else if (c == QLatin1Char('\\') && i + 1 < line.size()) {
            word += line[++i];
            inWord = true;
        } else if (c.isSpace()) {
            if (inWord) words << word;
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) words << word;
    return words;
}

} // namespace

std::optional<QString> SshLookup::destination(const QString& output) {
    QString host;
    for (const QString& line : output.split(QLatin1Char('\n'))) {
        const QString key = line.section(QLatin1Char(' '), 0, 0).toLower();
        const QString value = line.section(QLatin1Char(' '), 1).trimmed();
        // A ProxyCommand may connect anywhere, whatever the host name says; a
        // ProxyJump still ends at the host name.
        if (key == QLatin1String("proxycommand") && value.toLower() != QLatin1String("none"))
            return std::nullopt;
        if (key == QLatin1String("hostname")) host = value.toLower();
    }
    if (host.isEmpty()) return std::nullopt;
    return host;
}

QStringList SshLookup::configOptions(const QString& command) {
    // ssh's options that take a value, in one word ("-Ffile") or the next.
    static const QString withValue = QStringLiteral("BbcDEeFIiJLlmOoPpQRSWw");
    const QStringList words = shellWords(command);
    QStringList options;
    for (qsizetype i = 1; i < words.size(); ++i) {
        const QString& word = words[i];
        if (!word.startsWith(QLatin1Char('-')) || word.size() < 2) break;
        for (qsizetype c = 1; c < word.size(); ++c) {
            if (!withValue.contains(word[c])) continue;
            const QString value = c + 1 < word.size() ? word.mid(c + 1) : words.value(++i);
            if (word[c] == QLatin1Char('F') || word[c] == QLatin1Char('o'))
                options << QStringLiteral("-") + word[c] << value;
            break;
        }
    }
    return options;
}

namespace {

// Where ssh connects for `host` with these options; std::nullopt when ssh
// cannot say. Failed or cut off, it printed no host name.
std::optional<QString> sshHostName(const QString& ssh, QStringList options, const QString& host) {
    options << QStringLiteral("-G") << QStringLiteral("--") << host;
    return SshLookup::destination(Shell::run(ssh, options, SshLookup::timeLimit.seconds()).output);
}

// The ssh command git runs for the repository at `root`: GIT_SSH_COMMAND, else
// its core.sshCommand; empty for none, std::nullopt when git cannot say. Git
// finds the repository itself, so that it checks who owns it before its
// config is read.
std::optional<QString> sshCommand(const QString& root) {
    if (qEnvironmentVariableIsSet("GIT_SSH_COMMAND")) return qEnvironmentVariable("GIT_SSH_COMMAND");
    if (root.isEmpty()) return QString();
    // With a default, a setting that is not there is no failure.
    const auto result =
        Shell::run(GitProbe::gitProgram(),
                   GitCall::arguments(root, {QStringLiteral("config"), QStringLiteral("--default="),
                                             QStringLiteral("--get"), QStringLiteral("core.sshCommand")}),
                   SshLookup::timeLimit.seconds(), GitCall::searchEnvironment(root));
    if (result.ok) return result.output.trimmed();
    return std::nullopt;
}

} // namespace

constinit TimeLimit SshLookup::timeLimit(10);

std::optional<QString> SshLookup::hostFor(const QString& host, const QString& repository) {
    const QString ssh = QStandardPaths::findExecutable(QStringLiteral("ssh"));
    if (ssh.isEmpty()) return host;
    const auto command = sshCommand(repository);
    if (!command) return std::nullopt;
    const QStringList options = configOptions(*command);
    // ssh reads the config of the account's home; where HOME names another
    // folder, its config may hold the alias too. A -F of the command
    // replaces both.
    const QString home = PathUtil::home();
    const passwd* account = ::getpwuid(::geteuid());
    const QString config = home + QStringLiteral("/.ssh/config");
    if (!options.contains(QStringLiteral("-F")) && account && PathUtil::decodeName(account->pw_dir) != home &&
        QFileInfo(config).isFile()) {
        const auto name = sshHostName(ssh, QStringList{QStringLiteral("-F"), config} + options, host);
        if (!name || *name != host) return name;
    }
    return sshHostName(ssh, options, host);
}
