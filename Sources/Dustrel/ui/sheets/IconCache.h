#pragma once

#include "model/Models.h"

#include <QHash>
#include <QIcon>
#include <optional>

// Application, file-type and special-folder icons, cached by key for the life of
// the process. File icons come from the MIME database and the icon theme shipped
// in the resources, so they show on every platform plugin (offscreen included).
class IconCache {
public:
    static IconCache& shared();

    std::optional<QIcon> appIcon(const Brand& brand);
    QIcon fileIcon(const QString& path);
    std::optional<QIcon> specialFolderIcon(const QString& path);

    QHash<QString, std::optional<QIcon>> apps;    // by joined bundle ids
    QHash<QString, std::optional<QIcon>> folders; // by path
};
