#pragma once

#include <QHostAddress>
#include <QList>
#include <QString>
#include <QStringList>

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

// The host of an address that git reaches over the network (ssh, git, http and
// ftp addresses, scp-like "host:path"), lower case, percent escapes decoded;
// empty for every other address.
QString networkHost(const QString& url);

// Whether origin at `url` is on another machine, reached over the network.
bool isElsewhere(const QString& url, const ThisComputer& computer);

} // namespace GitOrigin
