/*
 * Decides whether a git address leads to this machine or to another. The host that networkHost
 * finds in the address, and the one ssh would use for it, are each compared with the names and
 * addresses that ThisComputer::current collects, and then with what the resolver returns. A match
 * on either host settles it as this computer. The ssh and resolver steps come in through Lookup,
 * so a caller can supply its own or leave them unset. The replaced hosts file path is the one
 * changeable state shared between calls, and a mutex guards it.
 */
#include "inspectors/GitOrigin.h"

#include "inspectors/SshLookup.h"
#include "model/RegularFile.h"

#include <QMutex>
#include <QNetworkInterface>
#include <QRegularExpression>
#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <netdb.h>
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
    // The last "@" counts, so a user name may hold one: "a@b@host:22" gives "host".
    authority = authority.mid(authority.lastIndexOf(QLatin1Char('@')) + 1);
    if (authority.startsWith(QLatin1Char('['))) {
        const qsizetype end = authority.indexOf(QLatin1Char(']'));
        return end < 0 ? QString() : authority.mid(1, end - 1);
    }
    // Without a colon indexOf gives -1, and left(-1) returns the whole text.
    return authority.left(authority.indexOf(QLatin1Char(':')));
}

// The text with its percent escapes decoded as git decodes an address: a "%"
// that is no escape stays as it is.
QString decoded(const QString& text) {
    // Escapes stand for bytes, not characters: "%C3%A9" is one letter only once both bytes are
    // joined, so the text turns back into a QString at the end.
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
    // An address without a scheme can be a plain path too, but where has by then returned for
    // those, as networkHost finds no host in them.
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
    // inet_aton fills in network byte order, while QHostAddress takes the number in host order.
    if (::inet_aton(bytes.constData(), &v4) != 0) return QHostAddress(ntohl(v4.s_addr));
    in6_addr v6{};
    // inet_pton takes no zone, so "fe80::1%eth0" is no literal here; where cuts the zone off
    // first.
    if (::inet_pton(AF_INET6, bytes.constData(), &v6) == 1)
        return QHostAddress(reinterpret_cast<const quint8*>(&v6));
    return std::nullopt;
}

} // namespace

GitOrigin::ThisComputer GitOrigin::ThisComputer::current() {
    ThisComputer computer;
    // The addresses must be filled before the hosts file is read, because isThisComputer compares
    // its lines with them.
    computer.addresses = QNetworkInterface::allAddresses();
    const auto addName = [&](const QString& name) {
        // Names are kept in lower case without the final dot, the form where compares with.
        // "Box.example.org." adds "box.example.org" and "box".
        QString n = name.trimmed().toLower();
        if (n.endsWith(QLatin1Char('.'))) n.chop(1);
        if (n.isEmpty() || computer.names.contains(n)) return;
        computer.names << n;
        const QString first = n.section(QLatin1Char('.'), 0, 0);
        if (!computer.names.contains(first)) computer.names << first;
    };
    // The zeroed buffer is one byte longer than the size passed, so a name that fills it still
    // ends in a NUL.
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

// An empty result means that no network host was found, as for a local path or a file address, and
// where takes it as this computer.
QString GitOrigin::networkHost(const QString& url) {
    // git decodes the percent escapes of an address with a scheme.
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*)://([^/]*)"));
    // "transport::address" goes to a helper program.
    static const QRegularExpression helper(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*::"));
    // This must come before the scp-like reading, which would take "ext::command" for a host named
    // "ext".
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
        // The search starts at the bracket's end, past the colons of an IPv6 address.
        colon = url.indexOf(QLatin1Char(':'), close);
        if (colon < 0) return {};
        // "[user@host:port]" has one colon; an IPv6 address, with a zone or not, more.
        const QString inside = url.mid(1, close - 1);
        const QString host = inside.mid(inside.lastIndexOf(QLatin1Char('@')) + 1);
        // "[::1]:repo" has two colons inside and gives "::1"; "[me@box:22]:repo" has one and gives
        // "box".
        return (host.count(QLatin1Char(':')) >= 2 ? host : hostOf(inside)).toLower();
    }
    const qsizetype slash = url.indexOf(QLatin1Char('/'));
    // In "dir/a:b" the slash at 3 comes before the colon at 5, so it is a path without a host.
    if (colon <= 0 || (slash >= 0 && slash < colon)) return {};
    return hostOf(url.left(colon)).toLower();
}

// An empty optional brings /etc/hosts back; a ThisComputer already built keeps its names.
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

GitOrigin::Lookup GitOrigin::Lookup::system(const QString& repository) {
    Lookup lookup;
    // The repository is captured by value because the function is called after this one has
    // returned.
    lookup.sshHost = [repository](const QString& host) { return SshLookup::hostFor(host, repository); };
    lookup.addresses = [](const QString& host) {
        QList<QHostAddress> out;
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        // One socket type keeps getaddrinfo from listing an address once for each type.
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
    // The written name stays in the list beside the ssh one, and a match on either is enough.
    QStringList hosts{written};
    if (lookup.sshHost && viaSsh(url)) {
        const auto alias = lookup.sshHost(written);
        // No answer from the ssh lookup ends in unknown at once, while an empty one adds no second
        // host.
        if (!alias) return Place::unknown;
        if (!alias->isEmpty()) hosts << *alias;
    }
    // Doubt is only noted here, because a later host may still match and this computer outranks
    // unknown.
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
        // "box.local" loses its six last characters and matches the machine name "box".
        if (host.endsWith(QLatin1String(".local")) && computer.names.contains(host.chopped(6)))
            return Place::thisComputer;
        if (const auto address = literalAddress(host)) {
            if (isThisComputer(*address, computer)) return Place::thisComputer;
            // A link-local address is unique on its own link only, so one that is not ours does
            // not prove another machine.
            if (hasPercent || address->isLinkLocal()) unsure = true;
            continue;
        }
        if (hasPercent) unsure = true;
        if (lookup.addresses) {
            // This catches a name that is not in the machine's own list but resolves to one of its
            // addresses.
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
