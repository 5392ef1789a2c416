/*
 * Asks the disk about paths by their encoded names and keeps no state between calls; kind judges
 * the path unfollowed, while exists and isFolder see through a link, so a dangling one does not
 * exist for them.
 */
#include "inspectors/FolderListing.h"

#include "model/PathUtil.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

FolderListing::Kind FolderListing::kind(const QString& path) {
    struct statx st;
    // AT_NO_AUTOMOUNT keeps the look itself from mounting anything. ENOTDIR means a parent is no
    // folder, so nothing can be there; another failure, such as EACCES, leaves the answer open.
    if (statx(AT_FDCWD, PathUtil::encodeName(path).constData(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT,
              STATX_TYPE, &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? Kind::missing : Kind::unknown;
    if (S_ISLNK(st.stx_mode)) return Kind::link;
    // A bind mount of a folder on the same disk is a mount root too.
    if ((st.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) && (st.stx_attributes & STATX_ATTR_MOUNT_ROOT))
        return Kind::mountPoint;
    // Whatever is not a folder counts as a file, sockets and devices included.
    return S_ISDIR(st.stx_mode) ? Kind::folder : Kind::file;
}

QStringList FolderListing::names(const QString& folder) {
    QStringList names;
    DIR* dir = opendir(PathUtil::encodeName(folder).constData());
    if (!dir) return names;
    while (const dirent* d = readdir(dir)) {
        const char* n = d->d_name;
        if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0))) continue;
        names.append(PathUtil::decodeName(n));
    }
    closedir(dir);
    return names;
}

bool FolderListing::exists(const QString& path) {
    struct stat st;
    return stat(PathUtil::encodeName(path).constData(), &st) == 0;
}

bool FolderListing::isFolder(const QString& path) {
    struct stat st;
    return stat(PathUtil::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}
