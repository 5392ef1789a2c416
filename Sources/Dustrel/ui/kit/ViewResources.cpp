#include "ui/kit/ViewResources.h"

#include <QFile>
#include <QFontDatabase>

// Q_INIT_RESOURCE must stand outside every namespace.
static void initViewKitResources() {
    Q_INIT_RESOURCE(viewkit);
}

namespace {
struct Loaded {
    QString family;
    Loaded() {
        initViewKitResources();
        const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/MaterialIcons-Regular.ttf"));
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
