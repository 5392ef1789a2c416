#include "ui/dashboard/RowFacts.h"

#include "app/AgeLabel.h"
#include "model/Bytes.h"
#include "model/Localization.h"
#include "ui/kit/ViewTheme.h"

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
    if (idleBytes < item.size || item.entries.size() >= 2) {
        out.idleFigure = Bytes::format(idleBytes);
        out.idleText = translatedFormat(QStringLiteral("%@ untouched %@"), {out.idleFigure, threshold});
    } else
        out.idleText = translatedFormat(QStringLiteral("Untouched %@"), {threshold});
    return out;
}

QString RowFacts::fitIdleText(const Facts& facts, qreal width, const QFontMetricsF& metrics) {
    const QString& text = facts.idleText;
    if (metrics.horizontalAdvance(text) <= width) return text;
    const qsizetype figureAt = facts.idleFigure.isEmpty() ? 0 : text.indexOf(facts.idleFigure);
    const qsizetype thresholdAt = facts.idleThreshold.isEmpty() ? -1 : text.lastIndexOf(facts.idleThreshold);
    const qsizetype headEnd = figureAt < 0 ? -1 : figureAt + facts.idleFigure.size();
    if (headEnd >= 0 && thresholdAt >= headEnd) {
        const QString head = text.left(headEnd).trimmed();
        const QString middle = text.mid(headEnd, thresholdAt - headEnd).trimmed();
        const QString tail = text.mid(thresholdAt);
        const QString space = QStringLiteral(" ");
        const auto joined = [&](const QString& mid) {
            QStringList parts{head, mid, tail};
            parts.removeAll(QString());
            return parts.join(space);
        };
        const qreal room = width - metrics.horizontalAdvance(joined(QString())) -
                           (head.isEmpty() ? 1 : 2) * metrics.horizontalAdvance(space);
        const QString shortened = metrics.elidedText(middle, Qt::ElideRight, std::max<qreal>(0, room));
        const QString line = joined(shortened.isEmpty() ? QStringLiteral("…") : shortened);
        if (metrics.horizontalAdvance(line) <= width) return line;
    }
    return metrics.elidedText(text, Qt::ElideRight, width);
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
