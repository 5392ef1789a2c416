#pragma once

#include "model/Models.h"

#include <QColor>
#include <QFontMetricsF>
#include <QStringList>
#include <optional>

// What a recommendation row shows beside the item's title: its facts line, its
// size texts and whether it can be selected.
namespace RowFacts {

enum class Tone { agent, blue, review };

struct FactChip {
    QString text;
    Tone tone;
    friend bool operator==(const FactChip&, const FactChip&) = default;
};

// The facts line: chips for a project, or the idle wording for anything else.
struct Facts {
    QList<FactChip> chips;
    QString idleText;      // shown after a clock symbol; empty: none
    QString idleFigure;    // the idle bytes as written in idleText; empty when it names none
    QString idleThreshold; // the idle age as written in idleText
    bool isEmpty() const { return chips.isEmpty() && idleText.isEmpty(); }
};

// `idleBytes` is the model's idle share of the item; projects never use it.
Facts facts(const CleanupItem& item, qint64 idleBytes, qint64 idleDays);

// The idle wording in `width`: one line when it fits, else wrapped onto more (two at a
// row's width), broken between words and never inside the figure or the threshold, so
// the figure, "untouched" and the threshold stay whole. A line is cut at its end only
// when a single one of them is wider than `width`.
QStringList idleLines(const Facts& facts, qreal width, const QFontMetricsF& metrics);

// The hint in `width`: whole when it fits; a list ("~/Downloads/*.deb, *.rpm, …")
// keeps its leading entries, which name the most likely ones first, and ends in
// ", …"; any other text is cut in the middle, so a path keeps both of its ends.
QString hintText(const QString& hint, qreal width, const QFontMetricsF& metrics);

// An item smaller than one byte has nothing to free: it shows a dash and cannot
// be selected (one test for both, so a negative size after corrections is never
// selectable while it shows a dash).
bool hasSize(const CleanupItem& item);
QString sizeText(const CleanupItem& item);
// "of <project size>" under a project's age; none without a measured project size.
std::optional<QString> projectSizeText(const CleanupItem& item);
// The agents shown as dots after the title: the first two of the project's facts.
QStringList agentDots(const CleanupItem& item);

QColor color(Tone tone);

} // namespace RowFacts
