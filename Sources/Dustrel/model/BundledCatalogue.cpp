#include "model/BundledCatalogue.h"

#include <QDir>
#include <QFileInfo>

QString BundledCatalogue::executablePath() {
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

std::optional<QString> BundledCatalogue::find(const QString& resource, const QString& executable) {
    if (!resource.isEmpty() && QFileInfo::exists(resource)) return resource;
    if (executable.isEmpty()) return std::nullopt;
    QDir folder = QFileInfo(executable).absoluteDir();
    for (int attempt = 0; attempt < 6; ++attempt) {
        const QString candidate = folder.absoluteFilePath(QStringLiteral("Resources/rules.json"));
        if (QFileInfo::exists(candidate)) return candidate;
        if (!folder.cdUp()) break;
    }
    return std::nullopt;
}
