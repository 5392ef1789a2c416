/*
 * Shows a scan as it goes and keeps the numbers in step with the model. The constructor stacks one
 * centred column, from the badge down to the progress bar, and connects the model's progress
 * signal to refresh, which rewrites both counters and the path line. The badge animates on its own
 * timer and asks the model about scanning while it paints, so the scanning signal only has to
 * request a repaint. The text getters return what the last refresh stored.
 */
#include "ui/window/ScanningView.h"

#include "model/Bytes.h"
#include "model/Localization.h"
#include "model/PathUtil.h"
#include "ui/kit/SheetParts.h"
#include "ui/kit/Symbols.h"
#include "ui/kit/ViewTheme.h"
#include "ui/window/WindowText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QVBoxLayout>
#include <cmath>

namespace {

const Color driveColor{0x7C6FF0};

// The 96-point card with the drive symbol; it pulses while a scan runs and
// only while it is on screen.
class DriveBadge : public QWidget {
public:
    // The widget is larger than the card by the margin on each side: 96 + 2 * 14 = 124 points
    // square. Painting is clipped to the widget, so a smaller size would cut the shadow.
    DriveBadge(AppModel* model, QWidget* parent) : QWidget(parent), model(model) {
        setFixedSize(96 + 2 * margin, 96 + 2 * margin);
        ticker.setInterval(40);
        connect(&ticker, &QTimer::timeout, this, [this] {
            // Each tick adds 0.04 / 1.6 = 0.025, so 40 ticks of 40 ms make one pulse of 1.6
            // seconds. The fmod keeps the phase below 1.
            phase = std::fmod(phase + 0.04 / 1.6, 1.0);
            update();
        });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF card(margin, margin, 96, 96);
        // Shadow: black at 8 %, 12 blur, 4 down, drawn as fading rings.
        p.setPen(Qt::NoPen);
        // The rings overlap, so their alpha adds up towards the card: int(3.4) = 3 for each, one
        // layer at the outer edge and six near the card. The largest reaches 6 + 4 = 10 points
        // below the card, within the margin of 14.
        for (int i = 6; i >= 1; --i) {
            p.setBrush(QColor(0, 0, 0, int(255 * 0.08 / 6)));
            p.drawRoundedRect(card.translated(0, 4).adjusted(-i, -i, i, i), 22 + i, 22 + i);
        }
        p.setBrush(ViewTheme::color(Theme::card()));
        p.drawRoundedRect(card, 22, 22);

        QColor top = ViewTheme::color(driveColor);
        // The opacity follows a cosine: 1.0 at phase 0, 0.55 at a quarter and 0.1 at the half.
        // Without a scan it stays at 1.
        const double pulse = model->isScanning() ? 0.55 + 0.45 * std::cos(phase * 2 * M_PI) : 1.0;
        QLinearGradient fill(card.center().x(), card.center().y() - 20, card.center().x(),
                             card.center().y() + 20);
        fill.setColorAt(0, top.lighter(118));
        fill.setColorAt(1, top);
        // The symbol gets an image of its own because SourceIn keeps the gradient only where
        // something is already painted. Done straight on the widget, it would recolour the card as
        // well. The image is sized in device pixels to stay sharp on scaled screens.
        QImage glyph(size() * devicePixelRatioF(), QImage::Format_ARGB32_Premultiplied);
        glyph.setDevicePixelRatio(devicePixelRatioF());
        glyph.fill(Qt::transparent);
        QPainter g(&glyph);
        Symbols::paint(g, card, QStringLiteral("internaldrive.fill"), Qt::black, 40);
        g.setCompositionMode(QPainter::CompositionMode_SourceIn);
        g.fillRect(QRectF(rect()), fill);
        g.end();
        p.setOpacity(pulse);
        p.drawImage(QPointF(0, 0), glyph);
    }
    // The phase is kept while hidden, so the pulse resumes where it stopped.
    void showEvent(QShowEvent*) override { ticker.start(); }
    void hideEvent(QHideEvent*) override { ticker.stop(); }

private:
    static constexpr int margin = 14; // room for the shadow
    AppModel* model;
    QTimer ticker;
    double phase = 0;
};

// Builds a number above its caption and hands the number's label back through the reference, for
// refresh to fill later. The caption comes in untranslated.
QWidget* counter(QLabel*& value, const QString& caption, QWidget* parent) {
    auto* column = new QWidget(parent);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    value = SheetParts::label(QString(), ViewTheme::monospacedFont(22, QFont::Bold),
                              ViewTheme::primaryLabel(), column);
    value->setAlignment(Qt::AlignHCenter);
    auto* label =
        SheetParts::label(translated(caption), ViewTheme::font(11), ViewTheme::secondaryLabel(), column);
    label->setAlignment(Qt::AlignHCenter);
    layout->addWidget(value, 0, Qt::AlignHCenter);
    layout->addWidget(label, 0, Qt::AlignHCenter);
    return column;
}

} // namespace

ScanningView::ScanningView(AppModel* model, QWidget* parent) : QWidget(parent), model(model) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(40, 40, 40, 40);
    layout->setSpacing(18);
    layout->addStretch(1);

    badge = new DriveBadge(model, this);
    layout->addWidget(badge, 0, Qt::AlignHCenter);

    auto* title = SheetParts::label(translated(QStringLiteral("Finding out why your computer is full…")),
                                    ViewTheme::font(20, QFont::DemiBold), ViewTheme::primaryLabel(), this);
    layout->addWidget(title, 0, Qt::AlignHCenter);

    auto* body = SheetParts::label(
        translated(QStringLiteral("Measuring your home folder and the caches dev tools leave "
                                  "behind:\nnpm, Gradle, Xcode, Android, Docker, Ollama, VS "
                                  "Code and more.")),
        ViewTheme::font(13), ViewTheme::secondaryLabel(), this);
    body->setAlignment(Qt::AlignHCenter);
    layout->addWidget(body, 0, Qt::AlignHCenter);

    auto* counters = new QWidget(this);
    auto* row = new QHBoxLayout(counters);
    row->setContentsMargins(0, 6, 0, 0);
    row->setSpacing(24);
    // These two calls set the files and bytes pointers, so they must come before the first
    // refresh.
    row->addWidget(counter(files, QStringLiteral("files"), counters));
    row->addWidget(counter(bytes, QStringLiteral("measured"), counters));
    layout->addWidget(counters, 0, Qt::AlignHCenter);

    // The line keeps its width whatever the path: sized by its text, it would
    // show a new path in the width of the one before until the layout caught up.
    path = new ElidedLabel(QString(), ViewTheme::monospacedFont(11), ViewTheme::tertiaryLabel(),
                           ElidedLabel::Cut::middle, 1, this);
    path->setObjectName(QStringLiteral("scanPath"));
    path->setAlignment(Qt::AlignHCenter);
    path->setMaximumWidth(520);
    auto* pathRow = new QHBoxLayout;
    pathRow->addStretch(1);
    // The path takes nearly all the stretch up to its maximum of 520, and the rest is split
    // between the sides: in a row of 800, about 140 each.
    pathRow->addWidget(path, 100);
    pathRow->addStretch(1);
    layout->addLayout(pathRow);

    auto* bar = new QProgressBar(this);
    // An empty range turns the bar into a busy indicator, as there is no total to measure progress
    // against.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedSize(320, 6);
    layout->addWidget(bar, 0, Qt::AlignHCenter);
    layout->addStretch(1);

    connect(model, &AppModel::progressChanged, this, &ScanningView::refresh);
    connect(model, &AppModel::isScanningChanged, badge, qOverload<>(&QWidget::update));
    // Fills the labels at once, since the scan may have reported progress before this view
    // existed.
    refresh();
}

QString ScanningView::filesText() const {
    return files->text();
}

QString ScanningView::bytesText() const {
    return bytes->text();
}

QString ScanningView::pathText() const {
    return fullPath;
}

void ScanningView::refresh() {
    const ScanProgress& progress = model->progress();
    files->setText(WindowText::fileCount(progress.files));
    bytes->setText(Bytes::format(progress.bytes));
    // Kept apart from the label, which may cut the text in the middle to fit.
    fullPath = PathUtil::abbreviate(progress.current);
    path->setText(fullPath);
}
