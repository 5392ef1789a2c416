/*
 * Builds a standalone window around one read-only text view and fills it once, in the constructor.
 * The arrows are restyled after the text is set, because the restyling searches the document's
 * content. open() creates the window without a parent, centres it before showing it, and leaves
 * its deletion to the close event.
 */
#include "ui/dashboard/ScriptPreview.h"

#include "ui/kit/ViewTheme.h"
#include "ui/kit/WindowKeys.h"

#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

ScriptPreview::ScriptPreview(const QString& script, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::WindowMaximizeButtonHint) {
    setWindowTitle(QStringLiteral("cleanup.sh"));
    // Closing destroys the object, so a pointer returned by open() must not be used after that.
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
    drawArrowsInTheInterfaceFont(view->document());
    layout->addWidget(view);
    resize(760, 560);
    WindowKeys::closeOnEscape(this);
}

void ScriptPreview::drawArrowsInTheInterfaceFont(QTextDocument* document) {
    // The monospaced font's "→" is missing or a small placeholder; the arrow is drawn as the
    // rest of the window draws it, in the interface font at the text's size. Only the look
    // changes: the text stays as written.
    QTextCharFormat arrow;
    arrow.setFontFamilies(QStringList{ViewTheme::font(12).family()});
    const QString mark(QChar(0x2192));
    // Each search resumes behind the previous match and a null cursor ends the loop. Merging sets
    // only the font family, so the other character properties stay.
    for (QTextCursor at = document->find(mark); !at.isNull(); at = document->find(mark, at))
        at.mergeCharFormat(arrow);
}

ScriptPreview* ScriptPreview::open(const QString& script) {
    auto* window = new ScriptPreview(script);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), window->size());
        // Centres on the area left free by panels: a 760 by 560 window in an area of 1920 by 1040
        // at the origin lands at (580, 240).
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
