#include "inspectors/GitOrigin.h"

#include "inspectors/GitCall.h"
#include "inspectors/InspectorProjectInfo.h"
#include "model/PathUtil.h"
#include "model/RegularFile.h"
#include "model/Shell.h"

#include <QFileInfo>
#include <QMutex>
#include <QNetworkInterface>
#include <QRegularExpression>
#include <QStandardPaths>
#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <netdb.h>
#include <pwd.h>
#include <unistd.h>

namespace {

QMutex hostsFileLock;
std::optional<QString> replacementHostsFile;

QString hostsFile() {
    QMutexLocker lock(&hostsFileLock);
    return replacementHostsFile.value_or(QStringLiteral("/etc/hosts"));
}

// The host of an authority "user@host:port" or "user@[v6]:port".
QString hostOf(QString authority) {
    authority = authority.mid(authority.lastIndexOf(QLatin1Char('@')) + 1);
    if (authority.startsWith(QLatin1Char('['))) {
        const qsizetype end = authority.indexOf(QLatin1Char(']'));
        return end < 0 ? QString() : authority.mid(1, end - 1);
    }
    return authority.left(authority.indexOf(QLatin1Char(':')));
}

// The text with its percent escapes decoded as git decodes an address: a "%"
// that is no escape stays as it is.
QString decoded(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    QByteArray out;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '%' && i + 2 < bytes.size() && std::isxdigit(uchar(bytes[i + 1])) &&
            std::isxdigit(uchar(bytes[i + 2]))) {
            out += char(QByteArray(bytes.constData() + i + 1, 2).toInt(nullptr, 16));
            i += 2;
        } else {
            out += bytes[i];
        }
    }
    return QString::fromUtf8(out);
}

// The address without its zone; an IPv4-mapped IPv6 address as the IPv4 one.
QHostAddress plain(const QHostAddress& address) {
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    if (isV4) return QHostAddress(v4);
    return QHostAddress(address.toIPv6Address());
}

bool isLoopback(const QHostAddress& address) {
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    if (isV4) return (v4 >> 24) == 127 || (v4 >> 24) == 0;
    return address.isLoopback() || address == QHostAddress(QHostAddress::AnyIPv6);
}

// Whether git reaches the address through ssh: an ssh scheme or the scp-like form.
bool viaSsh(const QString& url) {
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*)://"));
    const auto match = scheme.match(url);
    if (!match.hasMatch()) return true;
    const QString name = match.captured(1).toLower();
    return name == QLatin1String("ssh") || name == QLatin1String("git+ssh") ||
           name == QLatin1String("ssh+git");
}

// A host written as an address, in every form the resolver accepts ("127.1",
// "0x7f000001" and "2130706433" name 127.0.0.1).
std::optional<QHostAddress> literalAddress(const QString& host) {
    const QByteArray bytes = host.toLatin1();
    in_addr v4{};
    if (::inet_aton(bytes.constData(), &v4) != 0) return QHostAddress(ntohl(v4.s_addr));
    in6_addr v6{};
    if (::inet_pton(AF_INET6, bytes.constData(), &v6) == 1)
        return QHostAddress(reinterpret_cast<const quint8*>(&v6));
    return std::nullopt;
}

} // namespace

GitOrigin::ThisComputer GitOrigin::ThisComputer::current() {
    ThisComputer computer;
    computer.addresses = QNetworkInterface::allAddresses();
    const auto addName = [&](const QString& name) {
        QString n = name.trimmed().toLower();
        if (n.endsWith(QLatin1Char('.'))) n.chop(1);
        if (n.isEmpty() || computer.names.contains(n)) return;
        computer.names << n;
        const QString first = n.section(QLatin1Char('.'), 0, 0);
        if (!computer.names.contains(first)) computer.names << first;
    };
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) == 0) addName(QString::fromLocal8Bit(host));
    if (const auto text = RegularFile::read(QStringLiteral("/etc/hostname"), 4096).bytes)
        addName(QString::fromLocal8Bit(*text));
    // Names the hosts file gives to this machine's own addresses.
    if (const auto text = RegularFile::read(hostsFile(), RegularFile::smallFileLimit).bytes) {
        static const QRegularExpression space(QStringLiteral("\\s+"));
        for (const QString& raw : QString::fromLocal8Bit(*text).split(QLatin1Char('\n'))) {
            const QStringList words = raw.section(QLatin1Char('#'), 0, 0).split(space, Qt::SkipEmptyParts);
            if (words.size() < 2) continue;
            const auto address = literalAddress(words.first());
            if (!address || !isThisComputer(*address, computer)) continue;
            for (qsizetype i = 1; i < words.size(); ++i)
                addName(words[i]);
        }
    }
    return computer;
}

QString GitOrigin::networkHost(const QString& url) {
    // git decodes the percent escapes of an address with a scheme.
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*)://([^/]*)"));
    // "transport::address" goes to a helper program.
    static const QRegularExpression helper(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*::"));
    if (helper.match(url).hasMatch()) return {};
    if (const auto match = scheme.match(url); match.hasMatch()) {
        const QString name = match.captured(1).toLower();
        static const QStringList network = {QStringLiteral("ssh"),     QStringLiteral("git+ssh"),
                                            QStringLiteral("ssh+git"), QStringLiteral("git"),
                                            QStringLiteral("http"),    QStringLiteral("https"),
                                            QStringLiteral("ftp"),     QStringLiteral("ftps")};
        if (!network.contains(name)) return {};
        return decoded(hostOf(match.captured(2))).toLower();
    }
    // scp-like "[user@]host:path": a colon before any slash. "[host:port]:path" too.
    qsizetype colon = url.indexOf(QLatin1Char(':'));
    if (url.startsWith(QLatin1Char('['))) {
        const qsizetype close = url.indexOf(QLatin1Char(']'));
        if (close < 0) return {};
        colon = url.indexOf(QLatin1Char(':'), close);
        if (colon < 0) return {};
        // "[user@host:port]" has one colon; an IPv6 address, with a zone or not, more.
        const QString inside = url.mid(1, close - 1);
        const QString host = inside.mid(inside.lastIndexOf(QLatin1Char('@')) + 1);
        return (host.count(QLatin1Char(':')) >= 2 ? host : hostOf(inside)).toLower();
    }
    const qsizetype slash = url.indexOf(QLatin1Char('/'));
    if (colon <= 0 || (slash >= 0 && slash < colon)) return {};
    return hostOf(url.left(colon)).toLower();
}

void GitOrigin::setHostsFileForTesting(std::optional<QString> path) {
    QMutexLocker lock(&hostsFileLock);
    replacementHostsFile = std::move(path);
}

bool GitOrigin::isThisComputer(const QHostAddress& address, const ThisComputer& computer) {
    const QHostAddress own = plain(address);
    if (isLoopback(own)) return true;
    return std::any_of(computer.addresses.cbegin(), computer.addresses.cend(),
                       [&](const QHostAddress& a) { return plain(a) == own; });
}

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

std::optional<QString> GitOrigin::sshDestination(const QString& output) {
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

QStringList GitOrigin::sshConfigOptions(const QString& command) {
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
    return GitOrigin::sshDestination(Shell::run(ssh, options, GitOrigin::sshTimeLimit.seconds()).output);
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
                   GitOrigin::sshTimeLimit.seconds(), GitCall::searchEnvironment(root));
    if (result.ok) return result.output.trimmed();
    return std::nullopt;
}

} // namespace

constinit TimeLimit GitOrigin::sshTimeLimit(10);

GitOrigin::Lookup GitOrigin::Lookup::system(const QString& repository) {
    Lookup lookup;
    lookup.sshHost = [repository](const QString& host) -> std::optional<QString> {
        const QString ssh = QStandardPaths::findExecutable(QStringLiteral("ssh"));
        if (ssh.isEmpty()) return host;
        const auto command = sshCommand(repository);
        if (!command) return std::nullopt;
        const QStringList options = sshConfigOptions(*command);
        // ssh reads the config of the account's home; where HOME names another
        // folder, its config may hold the alias too. A -F of the command
        // replaces both.
        const QString home = PathUtil::home();
        const passwd* account = ::getpwuid(::geteuid());
        const QString config = home + QStringLiteral("/.ssh/config");
        if (!options.contains(QStringLiteral("-F")) && account &&
            PathUtil::decodeName(account->pw_dir) != home && QFileInfo(config).isFile()) {
            const auto name = sshHostName(ssh, QStringList{QStringLiteral("-F"), config} + options, host);
            if (!name || *name != host) return name;
        }
        return sshHostName(ssh, options, host);
    };
    lookup.addresses = [](const QString& host) {
        QList<QHostAddress> out;
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        if (::getaddrinfo(host.toUtf8().constData(), nullptr, &hints, &found) != 0) return out;
        for (const addrinfo* a = found; a; a = a->ai_next)
            out << QHostAddress(a->ai_addr);
        ::freeaddrinfo(found);
        return out;
    };
    return lookup;
}

GitOrigin::Place GitOrigin::where(const QString& url, const ThisComputer& computer, const Lookup& lookup) {
    const QString written = networkHost(url);
    if (written.isEmpty()) return Place::thisComputer;
    QStringList hosts{written};
    if (lookup.sshHost && viaSsh(url)) {
        const auto alias = lookup.sshHost(written);
        if (!alias) return Place::unknown;
        if (!alias->isEmpty()) hosts << *alias;
    }
    bool unsure = false;
    for (QString host : std::as_const(hosts)) {
        // A zone ("%eth0") says which link an address is on, not which machine;
        // a "%" that is no escape says nothing.
        const bool hasPercent = host.contains(QLatin1Char('%'));
        host = host.section(QLatin1Char('%'), 0, 0);
        if (host.endsWith(QLatin1Char('.'))) host.chop(1);
        if (host.isEmpty() || host == QLatin1String("localhost") ||
            host.endsWith(QLatin1String(".localhost")))
            return Place::thisComputer;
        if (computer.names.contains(host)) return Place::thisComputer;
        if (host.endsWith(QLatin1String(".local")) && computer.names.contains(host.chopped(6)))
            return Place::thisComputer;
        if (const auto address = literalAddress(host)) {
            if (isThisComputer(*address, computer)) return Place::thisComputer;
            if (hasPercent || address->isLinkLocal()) unsure = true;
            continue;
        }
        if (hasPercent) unsure = true;
        if (lookup.addresses) {
            const QList<QHostAddress> addresses = lookup.addresses(host);
            if (std::any_of(addresses.cbegin(), addresses.cend(),
                            [&](const QHostAddress& a) { return isThisComputer(a, computer); }))
                return Place::thisComputer;
        }
    }
    return unsure ? Place::unknown : Place::elsewhere;
}

bool GitOrigin::isElsewhere(const QString& url, const ThisComputer& computer, const Lookup& lookup) {
    return where(url, computer, lookup) == Place::elsewhere;
}
