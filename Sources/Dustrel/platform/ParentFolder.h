#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <variant>

// The folder that holds a path's last name, held open, so that what is done to
// the name is done in that very folder whatever happens to the way to it
// afterwards. Below the home folder each folder on the way is opened without
// following a link: a folder swapped for a link after the path was chosen is
// refused, not followed. The home folder and what lies above it are reached as
// the system resolves them.
class ParentFolder {
public:
    // The parent of an absolute path (not "/"), or why it cannot be opened.
    static std::variant<ParentFolder, QString> open(const QString& path, const QString& home);

    ParentFolder(ParentFolder&& other) noexcept;
    ParentFolder& operator=(ParentFolder&&) = delete;
    ParentFolder(const ParentFolder&) = delete;
    ~ParentFolder();

    int fd() const { return folder; }               // an O_PATH descriptor of the folder
    const QByteArray& name() const { return last; } // the last name, as bytes
    // The path of the named entry with the held folder as the system finds it
    // now (every link on its way resolved), or nothing when that can't be read.
    std::optional<QString> resolvedPath() const;

private:
    ParentFolder(int fd, QByteArray name) : folder(fd), last(std::move(name)) {}
    int folder = -1;
    QByteArray last;
};
