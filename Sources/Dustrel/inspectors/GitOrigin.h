#pragma once

#include <QHostAddress>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// Where origin's address leads, read as git reads it. A shrunk history comes
// back only from a full copy on another machine: a path, a file:// address, a
// bundle, a remote helper or a host that names this machine lead to a copy that
// may share this repository's objects, be shallow itself or go with the disk.
namespace GitOrigin {

// The names and addresses this machine answers to.
struct ThisComputer {
    QStringList names; // lower case
    QList<QHostAddress> addresses;
    static ThisComputer current();
};

// The hosts file ThisComputer::current() reads its names from ("/etc/hosts");
// tests name another file, std::nullopt restores it.
void setHostsFileForTesting(std::optional<QString> path);

// What the system makes of a host name: the host ssh connects to for it (an
// alias of the user's ssh config resolved; std::nullopt when ssh cannot say),
// and the addresses the resolver gives. Either may be empty; then nothing is
// looked up.
struct Lookup {
    std::function<std::optional<QString>(const QString& host)> sshHost;
    std::function<QList<QHostAddress>(const QString& host)> addresses;
    // ssh's own answer (SshLookup, for the ssh command git uses for
    // `repository`) and the system resolver.
    static Lookup system(const QString& repository = QString());
};

// The host of an address that git reaches over the network (ssh, git, http and
// ftp addresses, scp-like "host:path"), lower case, percent escapes decoded as
// git decodes them (a "%" that is no escape stays);
// empty for every other address.
QString networkHost(const QString& url);

// Whether the address is one of this machine's, a loopback address, or the
// IPv4-mapped form of either.
bool isThisComputer(const QHostAddress& address, const ThisComputer& computer);

enum class Place { elsewhere, thisComputer, unknown };

// Where origin at `url` is. On another machine, reached over the network: its
// host, and for ssh the host an alias stands for, is no name of this machine,
// with ".local" or without, nor an address of it, written with a zone or not,
// nor a name the resolver gives one of its addresses for. Unknown where ssh
// cannot say where an alias leads, and for a link-local or zoned address or a
// "%" that is no escape: none of them names one machine.
Place where(const QString& url, const ThisComputer& computer, const Lookup& lookup = {});
bool isElsewhere(const QString& url, const ThisComputer& computer, const Lookup& lookup = {});

} // namespace GitOrigin
