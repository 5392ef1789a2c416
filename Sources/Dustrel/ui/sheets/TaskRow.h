#pragma once

#include "app/CleanupSession.h"

#include <QWidget>

class BrandIcon;
class ElidedLabel;
class QLabel;
class QTextEdit;
class Spinner;
class SymbolView;

// One task of a cleanup session: the item, its size and status, and on a click
// the tail of its command output.
class TaskRow : public QWidget {
    Q_OBJECT
public:
    explicit TaskRow(const CleanupTask& task, QWidget* parent = nullptr);
    void setTask(const CleanupTask& task);
    const CleanupTask& task() const { return current; }
    bool isExpanded() const { return expanded; }
    // The output box is visible (expanded and there is output).
    bool showsOutput() const;
    // The output box's text as it shows it.
    QTextEdit* outputView() const { return output; }
    // What the row shows: the subtitle, the status symbol (empty with a spinner) and its tooltip.
    QString subtitleText() const;
    QString markSymbol() const;
    QString markTooltip() const;

signals:
    void expandedChanged();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void refresh();

    CleanupTask current;
    bool expanded = false;
    BrandIcon* icon;
    ElidedLabel* title;
    ElidedLabel* subtitle;
    QLabel* size;
    SymbolView* mark;
    Spinner* spinner;
    QWidget* outputBox;
    QTextEdit* output;
};
