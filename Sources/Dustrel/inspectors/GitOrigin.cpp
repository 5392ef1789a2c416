#include "inspectors/GitOrigin.h"

#include "model/PathUtil.h"
#include "model/RegularFile.h"
#include "model/Shell.h"

#include <QFileInfo>
#include <QMutex>
#include <QNetworkInterface>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>
#include <algorithm>
#include <arpa/inet.h>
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
        return QUrl::fromPercentEncoding(hostOf(match.captured(2)).toUtf8()).toLower();
    }
    // scp-like "[user@]host:path": a colon before any slash. "[host:port]:path" too.
    qsizetype colon = url.indexOf(QLatin1Char(':'));
    if (url.startsWith(QLatin1Char('['))) {
        const qsizetype close = url.indexOf(QLatin1Char(']'));
        if (close < 0) return {};
        colon = url.indexOf(QLatin1Char(':'), close);
        if (colon < 0) return {};
        const QString inside = url.mid(1, close - 1);
        return (literalAddress(inside) ? inside : hostOf(inside)).toLower();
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

// The "hostname" ssh -G prints for `host` with these options.
QString sshHostName(const QString& ssh, QStringList options, const QString& host) {
    options << QStringLiteral("-G") << QStringLiteral("--") << host;
    const auto result = Shell::run(ssh, options, 10);
    for (const QString& line : result.output.split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("hostname "))) return line.mid(9).trimmed().toLower();
    return {};
}

} // namespace

GitOrigin::Lookup GitOrigin::Lookup::system() {
    Lookup lookup;
    lookup.sshHost = [](const QString& host) {
        const QString ssh = QStandardPaths::findExecutable(QStringLiteral("ssh"));
        if (ssh.isEmpty()) return QString();
        // ssh reads the config of the account's home; where HOME names another
        // folder, its config may hold the alias too.
        const QString home = PathUtil::home();
        const passwd* account = ::getpwuid(::geteuid());
        const QString config = home + QStringLiteral("/.ssh/config");
        if (account && PathUtil::decodeName(account->pw_dir) != home && QFileInfo(config).isFile()) {
            const QString name = sshHostName(ssh, {QStringLiteral("-F"), config}, host);
            if (!name.isEmpty() && name != host) return name;
        }
        return sshHostName(ssh, {}, host);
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

bool GitOrigin::isElsewhere(const QString& url, const ThisComputer& computer, const Lookup& lookup) {
    const QString written = networkHost(url);
    if (written.isEmpty()) return false;
    QStringList hosts{written};
    if (lookup.sshHost && viaSsh(url))
        if (const QString alias = lookup.sshHost(written); !alias.isEmpty()) hosts << alias;
    for (QString host : std::as_const(hosts)) {
        // A zone ("%eth0") says which link an address is on, not which machine.
        host = host.section(QLatin1Char('%'), 0, 0);
        if (host.endsWith(QLatin1Char('.'))) host.chop(1);
        if (host.isEmpty() || host == QLatin1String("localhost") ||
            host.endsWith(QLatin1String(".localhost")))
            return false;
        if (computer.names.contains(host)) return false;
        if (host.endsWith(QLatin1String(".local")) && computer.names.contains(host.chopped(6))) return false;
        if (const auto address = literalAddress(host)) {
            if (isThisComputer(*address, computer)) return false;
            continue;
        }
        if (lookup.addresses) {
            const QList<QHostAddress> addresses = lookup.addresses(host);
            if (std::any_of(addresses.cbegin(), addresses.cend(),
                            [&](const QHostAddress& a) { return isThisComputer(a, computer); }))
                return false;
        }
    }
    return true;
}
