#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// The mount points this process sees (/proc/self/mountinfo), read before
// anything is removed or moved to the Trash. rm and find tell file systems apart
// by device number only, and a folder mounted from the same disk has the same
// one: a path with a mount point at or below it is left alone.
class MountTable {
public:
    // The table as it is now; nothing when it cannot be read.
    static std::optional<MountTable> read();
    // The mount points of a mountinfo text, as bytes, with its escapes undone.
    static MountTable parse(const QByteArray& text);

    const QList<QByteArray>& mountPoints() const { return points; }
    // The first mount point at `path` or below it; `path` is absolute bytes with
    // its folders resolved.
    std::optional<QByteArray> mountAtOrBelow(const QByteArray& path) const;

    // The question every removal asks first: nothing when `path` may go, or why
    // it is left alone (a mount at or below it, or a table that cannot be read).
    // The path's folders are resolved, its last name is not (a link goes alone).
    static std::optional<QString> refusal(const QString& path);
    // The same against a table read once for several paths.
    static std::optional<QString> refusal(const std::optional<MountTable>& table, const QString& path);
    // The part of the question that needs no path: why nothing may go while the
    // table could not be read (with /proc hidden, say).
    static std::optional<QString> unreadable(const std::optional<MountTable>& table);

    // The same question for zsh text, which may run long after it was written:
    // the definitions of functions; one reads the table when it runs, and the
    // words that put it in front of a command. The command runs only when no
    // absolute path among its arguments has a mount point at or below it, and
    // no folder on the way to one below home is a link.
    static QString shellFunction();
    static QString shellGuard();

    // Reads `file` in place of /proc/self/mountinfo, here and in shellFunction()
    // (for tests); nothing restores the real table.
    static void setSourceForTesting(std::optional<QString> file);

private:
    QList<QByteArray> points;
};
