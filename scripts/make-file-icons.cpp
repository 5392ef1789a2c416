// Draws the small freedesktop icon set shipped in Resources/icons/dustrel: a
// page with a type glyph for file types, a folder with a glyph for places.
// Run it again only to change the pictures:
//   g++ -std=c++20 -fPIC scripts/make-file-icons.cpp -o /tmp/make-file-icons \
//       $(pkg-config --cflags --libs Qt6Gui)
//   QT_QPA_PLATFORM=offscreen /tmp/make-file-icons Resources
#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace {
// The drawing code uses fixed coordinates for a 64 by 64 square and the output path names 64x64,
// so a new value here needs both changed too.
constexpr int side = 64;

// The folder string does two jobs: it names the output directory and picks the painter, where
// "places" gives a folder and anything else a page.
struct Picture {
    const char* name;
    const char* folder; // mimetypes or places
    char16_t glyph;     // 0: none
    // Laid out as 0xAARRGGBB, with the alpha kept when drawing, so a page glyph needs the leading
    // FF to be opaque. Only drawPage reads it; folder glyphs are white.
    QRgb tint;
};

// Names as the MIME database and the desktop's special folders give them.
const Picture pictures[] = {
    {"application-x-generic", "mimetypes", 0, 0xFF9CA3AF},
    {"text-x-generic", "mimetypes", 0xe26c, 0xFF6B7280},
    {"image-x-generic", "mimetypes", 0xe3f4, 0xFF22A6E0},
    {"video-x-generic", "mimetypes", 0xe02c, 0xFFF97316},
    {"audio-x-generic", "mimetypes", 0xe405, 0xFFEC4899},
    {"application-x-archive", "mimetypes", 0xeb2c, 0xFFB45309},
    {"package-x-generic", "mimetypes", 0xe1a1, 0xFF7C6FF0},
    {"application-x-executable", "mimetypes", 0xeb8e, 0xFF111111},
    {"application-x-cd-image", "mimetypes", 0xe019, 0xFF4B5563},
    {"folder", "places", 0, 0},
    {"user-desktop", "places", 0xe30c, 0},
    {"folder-documents", "places", 0xe873, 0},
    {"folder-download", "places", 0xf090, 0},
    {"folder-pictures", "places", 0xe3f4, 0},
    {"folder-videos", "places", 0xe02c, 0},
    {"folder-music", "places", 0xe405, 0},
    {"folder-publicshare", "places", 0xe80d, 0},
};

// Sizes the font in pixels from the box height, so the result does not depend on screen DPI. It
// leaves its font and pen set on the painter, which is harmless because both callers draw the
// glyph last.
void drawGlyph(QPainter& p, const QString& family, char16_t glyph, const QRectF& box, QColor color) {
    QFont font(family);
    font.setPixelSize(int(box.height()));
    p.setFont(font);
    p.setPen(color);
    p.drawText(box, Qt::AlignCenter, QString(QChar(glyph)));
}

void drawPage(QPainter& p, const Picture& picture, const QString& family) {
    // The page spans x 12 to 52 and y 4 to 60, so the cut runs from (38, 4) to (52, 18).
    const qreal fold = 14;
    QPainterPath page;
    page.moveTo(12, 4);
    page.lineTo(52 - fold, 4);
    page.lineTo(52, 4 + fold);
    page.lineTo(52, 60);
    page.lineTo(12, 60);
    page.closeSubpath();
    p.setPen(QPen(QColor(0, 0, 0, 60), 1.5));
    p.setBrush(QColor(0xFA, 0xFA, 0xFA));
    p.drawPath(page);
    QPainterPath corner;
    corner.moveTo(52 - fold, 4);
    corner.lineTo(52 - fold, 4 + fold);
    corner.lineTo(52, 4 + fold);
    corner.closeSubpath();
    p.setBrush(QColor(0xE5, 0xE7, 0xEB));
    p.drawPath(corner);
    // The box is centred at (32, 36), four units below the middle of the page, and its top at 22
    // clears the fold, which ends at 18.
    if (picture.glyph)
        drawGlyph(p, family, picture.glyph, QRectF(18, 22, 28, 28), QColor::fromRgba(picture.tint));
}

void drawFolder(QPainter& p, const Picture& picture, const QString& family) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x3B, 0x82, 0xF6));
    p.drawRoundedRect(QRectF(4, 10, 26, 12), 3, 3);
    p.setBrush(QColor(0x60, 0xA5, 0xFA));
    // Drawn after the tab to cover its lower part: the tab spans y 10 to 22, and only 10 to 16
    // stays visible.
    p.drawRoundedRect(QRectF(4, 16, 56, 40), 5, 5);
    if (picture.glyph)
        drawGlyph(p, family, picture.glyph, QRectF(20, 24, 24, 24), QColor(255, 255, 255, 230));
}
} // namespace

int main(int argc, char** argv) {
    // Must exist before fonts are loaded or text is painted. It also removes Qt's own options from
    // argc and argv, so the check below sees what remains.
    QGuiApplication app(argc, argv);
    if (argc < 2) return 2;
    const QString resources = QString::fromLocal8Bit(argv[1]);
    const int id = QFontDatabase::addApplicationFont(resources + "/fonts/MaterialIcons-Regular.ttf");
    if (id < 0) return 1;
    const QString family = QFontDatabase::applicationFontFamilies(id).value(0);
    for (const Picture& picture : pictures) {
        QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
        // A new QImage has uninitialised pixels, so the background must be cleared.
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        if (QByteArray(picture.folder) == "places")
            drawFolder(p, picture, family);
        else
            drawPage(p, picture, family);
        // Finishes painting before the image is saved, as the painter itself lives until the end
        // of the loop body.
        p.end();
        const QString dir = resources + "/icons/dustrel/64x64/" + picture.folder;
        QDir().mkpath(dir);
        // The suffix selects the PNG format. A failure stops the run but leaves the pictures
        // already written.
        if (!image.save(dir + "/" + picture.name + ".png")) return 1;
    }
    return 0;
}
