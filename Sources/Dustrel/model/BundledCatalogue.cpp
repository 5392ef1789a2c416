#include "model/BundledCatalogue.h"

#include <QDir>
#include <QFileInfo>

// The resources live in a static library; naming their initialiser makes the
// linker keep them and registers them before the first lookup.
static void registerResources() {
    Q_INIT_RESOURCE(resources);
}

QString BundledCatalogue::executablePath() {
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

std::optional<QString> BundledCatalogue::find(const QString& resource, const QString& executable) {
    static const bool registered = (registerResources(), true);
    Q_UNUSED(registered);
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
