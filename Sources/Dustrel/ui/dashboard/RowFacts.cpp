/*
 * Turns a cleanup item into the texts and colours of one list row, without holding any state.
 * facts() builds the chips or the idle wording and also records which substrings of that wording
 * are the figure and the threshold. idleLines() later needs those substrings to find the spaces at
 * which it must not wrap, so the three strings have to stay consistent with each other. The other
 * functions derive the size texts, the agents and a shortened hint straight from their arguments.
 */
#include "ui/dashboard/RowFacts.h"

#include "app/AgeLabel.h"
#include "model/Bytes.h"
#include "model/Localization.h"
#include "ui/kit/ViewTheme.h"

#include <algorithm>

// A project returns before the idle figures are looked at, so it gets chips or nothing; an item
// marked as a project but without project data gives empty facts.
RowFacts::Facts RowFacts::facts(const CleanupItem& item, qint64 idleBytes, qint64 idleDays) {
    Facts out;
    if (item.isProject) {
        if (!item.project) return out;
        const ProjectInfo& p = *item.project;
        const Verdict verdict = p.verdict();
        if (verdict == Verdict::safe)
            out.chips.append({translated(QStringLiteral("AI prototype")), Tone::agent});
        if (verdict == Verdict::review)
            out.chips.append({translated(QStringLiteral("Maintained")), Tone::blue});
        // Without git's answers a missing remote or a zero count is no fact.
        if (!p.gitKnown()) return out;
        if (p.isGit && !p.remote) out.chips.append({translated(QStringLiteral("Local only")), Tone::review});
        if (p.uncommitted >= 1)
            out.chips.append({translatedFormat(QStringLiteral("%lld uncommitted"), {qint64(p.uncommitted)}),
                              Tone::review});
        return out;
    }
    if (idleBytes <= 0) return out;
    // The wording names the threshold, not the entries' measured ages.
    const QString threshold = IdleLabel::text(idleDays);
    out.idleThreshold = threshold;
    // The figure is named when only part of the item is idle or when it has several entries. With
    // one entry of 100 bytes, 40 idle bytes give the wording with a figure, while 100 idle bytes
    // give the plain "Untouched" form and leave idleFigure empty.
    if (idleBytes < item.size || item.entries.size() >= 2) {
        out.idleFigure = Bytes::format(idleBytes);
        out.idleText = translatedFormat(QStringLiteral("%@ untouched %@"), {out.idleFigure, threshold});
    } else
        out.idleText = translatedFormat(QStringLiteral("Untouched %@"), {threshold});
    return out;
}

namespace {

// The wording's words; the figure and the threshold count as one word each.
QStringList idleWords(const RowFacts::Facts& facts) {
    const QString& text = facts.idleText;
    // One flag per character of the text. An empty part yields -1, which skips the marking loop,
    // and so does a part that a translation does not contain verbatim.
    QList<bool> bound(text.size(), false); // a space that must not break
    for (const QString& part : {facts.idleFigure, facts.idleThreshold}) {
        const qsizetype at = part.isEmpty() ? -1 : text.indexOf(part);
        for (qsizetype i = at; i >= 0 && i < at + part.size(); ++i)
            bound[i] = true;
    }
    QStringList words;
    QString word;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A marked space falls through to the other branch and stays inside its word: "3 GB
        // untouched 90 days" with figure "3 GB" and threshold "90 days" gives three words, not
        // five.
        if (text[i].isSpace() && !bound[i]) {
            if (!word.isEmpty()) words.append(word);
            word.clear();
        } else {
            word.append(text[i]);
        }
    }
    if (!word.isEmpty()) words.append(word);
    return words;
}

} // namespace

QStringList RowFacts::idleLines(const Facts& facts, qreal width, const QFontMetricsF& metrics) {
    const QString& text = facts.idleText;
    if (text.isEmpty()) return {};
    if (metrics.horizontalAdvance(text) <= width) return {text};
    // Greedy wrapping: each line takes as many words as fit, and at least one.
    const QString space = QStringLiteral(" ");
    QStringList lines;
    for (const QString& word : idleWords(facts)) {
        const QString joined = lines.isEmpty() ? QString() : lines.last() + space + word;
        if (!lines.isEmpty() && metrics.horizontalAdvance(joined) <= width)
            lines.last() = joined;
        else
            lines.append(word);
    }
    // Joined lines were measured before they were accepted, so a line that is still too wide here
    // holds a single word.
    for (QString& line : lines)
        if (metrics.horizontalAdvance(line) > width) line = metrics.elidedText(line, Qt::ElideRight, width);
    return lines;
}

bool RowFacts::hasSize(const CleanupItem& item) {
    return item.size >= 1;
}

QString RowFacts::sizeText(const CleanupItem& item) {
    return hasSize(item) ? Bytes::format(item.size) : QStringLiteral("—");
}

std::optional<QString> RowFacts::projectSizeText(const CleanupItem& item) {
    if (!item.isProject || !item.projectSize) return std::nullopt;
    return translatedFormat(QStringLiteral("of %@"), {Bytes::format(*item.projectSize)});
}

QStringList RowFacts::agentDots(const CleanupItem& item) {
    if (!item.project) return {};
    // mid() clamps to the list's length, so a shorter or empty list comes back whole.
    return item.project->aiTools.mid(0, 2);
}

QColor RowFacts::color(Tone tone) {
    switch (tone) {
    case Tone::agent:
        return ViewTheme::color(Color{0xEC4899});
    case Tone::blue:
        return ViewTheme::systemBlue();
    case Tone::review:
        break;
    }
    return ViewTheme::color(Theme::review());
}

QString RowFacts::hintText(const QString& hint, qreal width, const QFontMetricsF& metrics) {
    if (metrics.horizontalAdvance(hint) <= width) return hint;
    // A list of file patterns gives up patterns from its end: a cut in its
    // middle would take out the patterns named first.
    const QString separator = QStringLiteral(", ");
    const QStringList patterns = hint.split(separator);
    const bool isPatternList =
        patterns.size() > 1 && std::all_of(patterns.begin(), patterns.end(),
                                           [](const QString& p) { return p.contains(QLatin1Char('*')); });
    // The full list is known not to fit, so the search starts one pattern short: "*.deb, *.rpm,
    // *.iso" is tried as "*.deb, *.rpm, …" and then as "*.deb, …". If even that is too wide, the
    // middle cut below applies.
    if (isPatternList)
        for (qsizetype kept = patterns.size() - 1; kept >= 1; --kept) {
            const QString text = patterns.first(kept).join(separator) + separator + QStringLiteral("…");
            if (metrics.horizontalAdvance(text) <= width) return text;
        }
    return metrics.elidedText(hint, Qt::ElideMiddle, width);
}
