#pragma once

#include <QWidget>

class QPlainTextEdit;
class QTextDocument;

// A plain window that shows a cleanup script as it was when the window opened:
// read-only monospaced text in a scrolling view, titled "cleanup.sh".
class ScriptPreview : public QWidget {
    Q_OBJECT
public:
    explicit ScriptPreview(const QString& script, QWidget* parent = nullptr);
    // Opens a new window in the middle of the screen and brings it to the front;
    // every call opens another one, and each closes on its own.
    static ScriptPreview* open(const QString& script);
    QString text() const;
    QPlainTextEdit* textView() const { return view; }

private:
    static void drawArrowsInTheInterfaceFont(QTextDocument* document);

    QPlainTextEdit* view;
};
