#include "ui/kit/ViewResources.h"

#include <QFile>
#include <QFontDatabase>
#include <QResource>

// Q_INIT_RESOURCE must stand outside every namespace.
static void initViewKitResources() {
    Q_INIT_RESOURCE(viewkit);
}

namespace {
struct Loaded {
    QString family;
    Loaded() {
        initViewKitResources();
        // Registered from the bytes themselves: from a file name the font database
        // reads the resource into memory, and every face opened on it reads its own
        // copy again. Uncompressed, the bytes are the program's own, not copied at all.
        const QResource resource(QStringLiteral(":/fonts/MaterialIcons-Regular.ttf"));
        const QByteArray bytes =
            resource.compressionAlgorithm() == QResource::NoCompression
                ? QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data()), resource.size())
                : resource.uncompressedData();
        const int id = QFontDatabase::addApplicationFontFromData(bytes);
        if (id >= 0) family = QFontDatabase::applicationFontFamilies(id).value(0);
    }
};

const Loaded& loaded() {
    static const Loaded once;
    return once;
}
} // namespace

void ViewResources::load() {
    loaded();
}

QString ViewResources::symbolFamily() {
    return loaded().family;
}

QString ViewResources::shippedIconPath(const QString& iconName) {
    load();
    for (const char* context : {"mimetypes", "places"}) {
        const QString path =
            QStringLiteral(":/icons/dustrel/64x64/%1/%2.png").arg(QLatin1String(context), iconName);
        if (QFile::exists(path)) return path;
    }
    return {};
}
