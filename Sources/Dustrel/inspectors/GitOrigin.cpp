#include "inspectors/GitOrigin.h"

#include "model/RegularFile.h"

#include <QNetworkInterface>
#include <QRegularExpression>
#include <QUrl>
#include <arpa/inet.h>
#include <unistd.h>

namespace {

// The host of an authority "user@host:port" or "user@[v6]:port".
QString hostOf(QString authority) {
    authority = authority.mid(authority.lastIndexOf(QLatin1Char('@')) + 1);
    if (authority.startsWith(QLatin1Char('['))) {
        const qsizetype end = authority.indexOf(QLatin1Char(']'));
        return end < 0 ? QString() : authority.mid(1, end - 1);
    }
    return authority.left(authority.indexOf(QLatin1Char(':')));
}

bool isLoopback(const QHostAddress& address) {
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    if (isV4) return (v4 >> 24) == 127 || (v4 >> 24) == 0;
    return address.isLoopback() || address == QHostAddress(QHostAddress::AnyIPv6);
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
    if (const auto text =
            RegularFile::read(QStringLiteral("/etc/hosts"), RegularFile::smallFileLimit).bytes) {
        static const QRegularExpression space(QStringLiteral("\\s+"));
        for (const QString& raw : QString::fromLocal8Bit(*text).split(QLatin1Char('\n'))) {
            const QStringList words = raw.section(QLatin1Char('#'), 0, 0).split(space, Qt::SkipEmptyParts);
            if (words.size() < 2) continue;
            const auto address = literalAddress(words.first());
            if (!address || !(isLoopback(*address) || computer.addresses.contains(*address))) continue;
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

bool GitOrigin::isElsewhere(const QString& url, const ThisComputer& computer) {
    QString host = networkHost(url);
    if (host.endsWith(QLatin1Char('.'))) host.chop(1);
    if (host.isEmpty()) return false;
    if (host == QLatin1String("localhost") || host.endsWith(QLatin1String(".localhost"))) return false;
    if (computer.names.contains(host)) return false;
    if (const auto address = literalAddress(host)) {
        if (isLoopback(*address)) return false;
        bool isV4 = false;
        const quint32 mapped = address->toIPv4Address(&isV4);
        if (computer.addresses.contains(*address) ||
            (isV4 && computer.addresses.contains(QHostAddress(mapped))))
            return false;
    }
    return true;
}
