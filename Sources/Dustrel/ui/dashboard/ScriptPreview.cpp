#include "ui/dashboard/ScriptPreview.h"

#include "ui/kit/ViewTheme.h"
#include "ui/kit/WindowKeys.h"

#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScreen>
#include <QVBoxLayout>

ScriptPreview::ScriptPreview(const QString& script, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::WindowMaximizeButtonHint) {
    setWindowTitle(QStringLiteral("cleanup.sh"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    view = new QPlainTextEdit(this);
    view->setReadOnly(true);
    view->setFrameShape(QFrame::NoFrame);
    view->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setFont(ViewTheme::monospacedFont(12));
    view->document()->setDocumentMargin(12);
    view->setPlainText(script);
    layout->addWidget(view);
    resize(760, 560);
    WindowKeys::closeOnEscape(this);
}

ScriptPreview* ScriptPreview::open(const QString& script) {
    auto* window = new ScriptPreview(script);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), window->size());
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

QString ScriptPreview::text() const {
    return view->toPlainText();
}
