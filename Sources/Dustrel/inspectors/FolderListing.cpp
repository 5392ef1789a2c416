#include "inspectors/FolderListing.h"

#include "model/PathUtil.h"

#include <dirent.h>
#include <sys/stat.h>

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
