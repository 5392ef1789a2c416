#pragma once

#include "ui/detail/DetailOrder.h"
#include "ui/detail/EntryLine.h"

#include <QHash>
#include <QWidget>

// The detail sheet's list of entries with its verdict headers, painted from
// one layout: only the lines on screen are drawn, and a line is measured again
// only when the entries or the width change, never when a pick or the order
// changes.
class EntryList : public QWidget {
    Q_OBJECT
public:
    explicit EntryList(QWidget* parent = nullptr);

    // The item's entries and whether they can be picked; the measured heights
    // are kept while the same entries come back.
    void setEntries(const QList<CleanupEntry>& entries, bool cleansWhole);
    // What to list, in order (indices into the entries).
    void setLines(const QList<DetailOrder::Line>& lines);
    void setPicked(const QSet<QString>& pickKeys);
    void setIdleDays(qint64 days);
    void setEmptyText(const QString& text);
    // The width the list will be laid out at, measured first.
    void setExpectedWidth(int width);

    int lineCount() const { return int(lines.size()); }
    const QList<DetailOrder::Line>& shownLines() const { return lines; }
    // The rectangle of a line in this widget's coordinates.
    QRect lineRect(int line) const;
    // How many lines the last paint drew, and how many rows were ever measured.
    int paintedLines() const { return lastPainted; }
    qint64 measuredRows() const { return measured; }
    // The line whose check box has keyboard focus (-1 for none). Tab and the
    // arrow keys move it among the pickable lines, Space flips its pick.
    int currentLine() const { return current; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The focused line, so that a scroll area that brings the focus into view shows that
    // line rather than the middle of the whole list.
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

signals:
    // The user flipped the pick of the entry at this index.
    void toggled(int entry);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    bool canPickLine(int line) const;
    // The next pickable line after `line` in `step`'s direction, -1 past the end.
    int pickableFrom(int line, int step) const;
    void setCurrent(int line);
    void updateFocusPolicy();
    void measure(int width) const; // row heights and line offsets for `width`
    void place(int width) const;   // line offsets from the row heights
    int lineAt(qreal y) const;
    qreal lineHeight(int line) const;
    EntryLine lineFor(int entry) const;
    void setHovered(int line);

    QList<CleanupEntry> entries;
    bool cleansWhole = false;
    QList<DetailOrder::Line> lines;
    QSet<QString> picked;
    qint64 idleDays = 180;
    QString emptyText;
    int expectedWidth = 0;

    mutable int measuredWidth = -1;
    mutable QList<qreal> rowHeights; // per entry index, at measuredWidth
    mutable QHash<int, QList<qreal>> heightsByWidth;
    mutable int placedWidth = -1;
    mutable QList<qreal> offsets; // per line, its top; one more for the end
    mutable qint64 measured = 0;
    int hovered = -1;
    int current = -1;
    int pressed = -1;
    int lastPainted = 0;
};
