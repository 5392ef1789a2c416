/*
 * Draws widgets without showing a window, saves the pictures as PNG files and turns the outcome
 * into an exit code. The modes that draw views hand them to render, which sizes, settles and
 * captures them; the icon mode paints straight into images. A failed write does not stop a mode:
 * saveFile sets the shared flag writeFailed, and finished reads it after flushing standard output,
 * so finished has to come last. The snapshot mode fills one AppModel through SnapshotPlan and
 * draws several views from it, so the order of its model steps decides what each picture shows.
 */
#include "ui/cli/RenderModes.h"

#include "app/AppModel.h"
#include "model/Catalog.h"
#include "model/Localization.h"
#include "model/PathUtil.h"
#include "ui/cli/OutputFile.h"
#include "ui/cli/DumpReport.h"
#include "ui/cli/SnapshotPlan.h"
#include "ui/dashboard/DiskLegend.h"
#include "ui/dashboard/MainView.h"
#include "ui/detail/DetailSheet.h"
#include "ui/kit/BrandIcon.h"
#include "ui/kit/IconCache.h"
#include "ui/kit/ViewTheme.h"
#include "ui/treemap/PreviewList.h"
#include "ui/window/AccessView.h"

#include <QBuffer>
#include <QEventLoop>
#include <QImage>
#include <QLayout>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>
#include <cerrno>
#include <cstdio>
#include <memory>

namespace {

// Lines name ids and paths as typed: their bytes go out unchanged.
void printLine(const QString& line) {
    const QByteArray bytes = PathUtil::encodeName(line);
    // The result is not checked here; a line that could not be written is reported by
    // flushStandardOutput in finished.
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fputc('\n', stdout);
}

// A frame that paints a background colour edge to edge under its one child.
class Backdrop : public QWidget {
public:
    // The layout makes `child` a child of this frame, so views passed in with `new` are deleted
    // with it.
    Backdrop(QWidget* child, const DynamicColor& color) : color(color) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(child);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), ViewTheme::color(color)); }

private:
    // Kept unresolved and looked up at each paint, so a repaint after setAppearance takes the new
    // appearance.
    DynamicColor color;
};

// Whether a file or a line could not be written; the mode then exits with 1.
bool writeFailed = false;

void saveFile(const QString& path, const QByteArray& bytes) {
    if (OutputFile::write(path, bytes)) return;
    // Read errno before any other call can change it. The mode then goes on with its remaining
    // files, and the failure surfaces in the exit code.
    const QString reason = qt_error_string(errno);
    writeFailed = true;
    // The path goes in as its own bytes, so a name that is not UTF-8 is reported as it is on disk.
    const QByteArray message = "dustrel: cannot write " + PathUtil::encodeName(path) + ": " + reason.toUtf8() + '\n';
    std::fwrite(message.constData(), 1, size_t(message.size()), stderr);
}

void savePicture(const QImage& picture, const QString& path) {
    QByteArray png;
    // Encoded in memory first, so that the picture reaches the disk through the same replacing
    // write as the other files.
    QBuffer buffer(&png);
    if (!picture.isNull() && buffer.open(QIODevice::WriteOnly)) picture.save(&buffer, "PNG");
    saveFile(path, png);
}

// The exit code of a mode: 1 when something it writes, its printed lines
// included, did not reach its place.
int finished() {
    if (!OutputFile::flushStandardOutput()) writeFailed = true;
    return writeFailed ? 1 : 0;
}

// The handler that was in place before keepStandardErrorOwn; messages that are not dropped go on
// to it.
QtMessageHandler otherMessages = nullptr;

// Notes of the offscreen platform that say nothing about the pictures: it
// cannot pass a window's size hints on (each time a view's least size
// changes; no window is ever shown here), and the session has no runtime
// folder (it needs none).
void dropPlatformNotes(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    // Matched by how the text starts, so a note with another wording passes through.
    if (message.startsWith(QLatin1String("This plugin does not support propagateSizeHints()")) ||
        message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
        return;
    if (otherMessages) otherMessages(type, context, message);
}

void capture(QWidget* view, const QString& path) {
    savePicture(view->grab().toImage(), path);
}

// Style and layout are brought up to date first, since the hints depend on both. With no valid
// hint the result is an empty size, for which snapshotDiskLegend draws nothing.
QSize fittingSize(QWidget* view) {
    view->ensurePolished();
    if (view->layout()) view->layout()->activate();
    const QSize hint = view->sizeHint().expandedTo(view->minimumSizeHint());
    return hint.isValid() ? hint : QSize();
}

} // namespace

// Has to run before main creates DisplayOpening, which saves this handler, puts it back and
// replays the held messages through it.
void RenderModes::keepStandardErrorOwn() {
    otherMessages = qInstallMessageHandler(dropPlatformNotes);
}

// A nested event loop that a one-shot timer ends: 0.4 seconds become 400 ms, and fractions of a
// millisecond are cut off. Timers, animations and repaints run meanwhile.
void RenderModes::settle(double seconds) {
    QEventLoop loop;
    QTimer::singleShot(int(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
}

void RenderModes::render(QWidget* view, QSize size, double settleSeconds, const QString& path) {
    // Shown to nobody: the view gets its show events and layout as in a window.
    view->setAttribute(Qt::WA_DontShowOnScreen);
    // The size is set before show, so the first layout already works with the final one.
    view->resize(size);
    view->show();
    if (view->layout()) view->layout()->activate();
    settle(settleSeconds);
    capture(view, path);
}

int RenderModes::snapshotDiskLegend(const QString& picture) {
    const QList<DiskBarPart> parts = {
        {5, translated(QStringLiteral("Free")),
         translated(QStringLiteral("Available right now on this disk.")), ViewTheme::color(Theme::free()),
         161'000'000'000},
        {4, translated(QStringLiteral("Selected for cleanup")),
         translated(QStringLiteral("Freed when you click Clean up.")), ViewTheme::color(Theme::safe()),
         29'300'000'000},
        {2, translated(QStringLiteral("Needs review")),
         translated(
             QStringLiteral("Could be reclaimed (simulators, Docker, AI models, old projects…) once you've "
                            "checked the details.")),
         ViewTheme::color(Theme::review().withOpacity(0.75)), 350'000'000'000},
        {1, translated(QStringLiteral("Your files")),
         translated(
             QStringLiteral("Projects, documents, photos and everything Dustrel doesn't recommend removing. "
                            "Kept as is.")),
         ViewTheme::color(Color{0x7C6FF0}, 0.55), 226'000'000'000},
        {0, translated(QStringLiteral("System & apps")),
         translated(QStringLiteral(
             "Linux, your applications, other users and snapshots. Dustrel never touches them.")),
         ViewTheme::color(Theme::system()), 228'000'000'000},
    };
    // The last argument is the hovered segment, as in DiskBar: id 2 is the "Needs review" part.
    auto view = std::make_unique<Backdrop>(new DiskLegend(parts, 994'000'000'000, 2), Theme::card());
    const QSize size = fittingSize(view.get());
    if (!size.isEmpty()) render(view.get(), size, 0.4, picture);
    return finished();
}

int RenderModes::exportIcons(const QString& folder) {
    OutputFile::makeFolders(folder);
    const auto& brands = Brands::byKey();
    for (const QString& key : SnapshotPlan::brandKeys()) {
        const Brand& brand = brands[key];
        QImage image(QSize(128, 128), QImage::Format_ARGB32_Premultiplied);
        if (image.isNull()) continue;
        // At ratio 2 the 128 pixel image measures 64 units a side, which is why the icon is
        // painted into a 64 × 64 rectangle.
        image.setDevicePixelRatio(2);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        BrandIcon::paint(painter, QRectF(0, 0, 64, 64), brand);
        // The painter must let go of the image before it is saved.
        painter.end();
        savePicture(image, SnapshotPlan::iconFile(folder, key));
        printLine(DumpReport::escaped(key) + QLatin1Char(' ') +
                  SnapshotPlan::iconKind(brand, IconCache::shared().appIcon(brand).has_value()));
    }
    return finished();
}

int RenderModes::snapshot(const QString& picture, const QStringList& arguments) {
    const SnapshotPlan::Options options = SnapshotPlan::Options::parse(arguments);
    // Declared before the views, which hold a pointer to it, so that it is destroyed after them.
    AppModel model;

    // This view needs no scan, and the other options have no effect beside --access.
    if (options.access) {
        Backdrop view(new AccessView(&model), Theme::window());
        render(&view, QSize(1100, 760), 1.0, picture);
        return finished();
    }

    SnapshotPlan::scanInto(model);
    if (options.cleanup) model.setColorMode(ColorMode::cleanup);
    if (options.open) SnapshotPlan::openFolder(model, *options.open);
    if (options.details) {
        for (const QString& id : SnapshotPlan::detailIDs(*options.details)) {
            QStringList lines;
            const auto item = SnapshotPlan::inspectForDetails(model, id, lines);
            for (const QString& line : lines)
                printLine(line);
            // Sends the lines out before the slower rendering of the sheet starts.
            std::fflush(stdout);
            // An unknown id costs its "missing" line but no picture, and the next id is still
            // handled.
            if (!item) continue;
            DetailSheet sheet(&model, *item);
            render(&sheet, QSize(780, 680), 0.8, SnapshotPlan::detailFile(picture, id));
        }
    }
    if (options.highlight)
        model.setHighlight(QStringLiteral("card-safe"), model.safeItems(),
                           Theme::safe().resolve(ViewTheme::appearance()));
    if (options.projects) {
        model.setShowProjects(true);
        model.selectIdleProjects(365);
    }

    const Appearance before = ViewTheme::appearance();
    // Set after the detail sheets are drawn and before the dashboard is built, so it applies to
    // the dashboard pictures.
    if (options.dark) ViewTheme::setAppearance(Appearance::dark);
    auto dashboard = std::make_unique<Backdrop>(new MainView(&model), Theme::window());
    render(dashboard.get(), QSize(1320, 900), 1.0, picture);

    // Written after the options above have changed the selection, which scanInto had set to the
    // safe items.
    saveFile(SnapshotPlan::scriptFile(picture), model.script().toUtf8());

    if (options.both) {
        SnapshotPlan::gatherProjectFacts(model);
        model.setShowProjects(true);
        // The dashboard is still alive and shown off screen, so it only needs time to follow the
        // model before a second capture.
        settle(1.0);
        capture(dashboard.get(), SnapshotPlan::projectsFile(picture));
    }
    ViewTheme::setAppearance(before);

    if (options.highlight) {
        // The dashboard is destroyed first, so it no longer reacts to the model while the popover
        // settles.
        dashboard.reset();
        Backdrop popover(new PreviewList(&model, translated(QStringLiteral("Safe to remove")),
                                         model.safeItems(), ViewTheme::color(Theme::safe())),
                         Theme::card());
        render(&popover, QSize(440, 540), 0.5, SnapshotPlan::popoverFile(picture));
    }
    return finished();
}
