/*
 * Turns a CleanupEntry into the words, symbols and colour tones of its row, without painting
 * anything. The functions keep no state between calls and need no order; their answers depend on
 * which optional fields (label, detail, verdict, dates) are set. The title, its font and the
 * second line test the same fields, so a change to one condition has to be matched in the others,
 * or a path could appear twice or in the wrong font.
 */
#include "ui/detail/EntryLineText.h"

#include "model/Bytes.h"
#include "model/Localization.h"
#include "model/PathUtil.h"

namespace {
// Tests the stored path before it is abbreviated: "/data/a" passes, while "~/a", a bare name and
// an empty string don't.
bool isFilePath(const QString& path) {
    return path.startsWith(QLatin1Char('/'));
}

// Either a verdict or a detail is enough to count as judged; tags and the reason play no part.
bool unjudged(const CleanupEntry& e) {
    return !e.verdict && !e.detail;
}
} // namespace

QString EntryLineText::title(const CleanupEntry& e) {
    if (unjudged(e) && isFilePath(e.path)) return PathUtil::abbreviate(e.path);
    return e.label ? *e.label : PathUtil::abbreviate(e.path);
}

bool EntryLineText::titleIsMonospaced(const CleanupEntry& e) {
    return !e.label || unjudged(e);
}

// The detail wins over the path. A file path is added only under a judged label, because without a
// label or a verdict title() already shows it: label "Cache" with a verdict gives "Cache" above
// the path, without one just the path.
std::optional<EntryLineText::SecondLine> EntryLineText::secondLine(const CleanupEntry& e) {
    if (e.detail) return SecondLine{*e.detail, false};
    if (e.label && e.verdict && isFilePath(e.path)) return SecondLine{PathUtil::abbreviate(e.path), true};
    return std::nullopt;
}

QString EntryLineText::tooltip(const CleanupEntry& e) {
    if (isFilePath(e.path)) return e.path;
    return e.label.value_or(e.path);
}

bool EntryLineText::isRevealable(const CleanupEntry& e) {
    return isFilePath(e.path);
}

DetailTone EntryLineText::tagTone(const QString& tag) {
    // The match is case-sensitive, so "unused" would get the secondary tone. A new tag has to be
    // added to one of these sets with its exact untranslated text to get a colour of its own.
    static const QSet<QString> review{QStringLiteral("Unused"),
                                      QStringLiteral("Dangling"),
                                      QStringLiteral("Runtime missing"),
                                      QStringLiteral("Project deleted"),
                                      QStringLiteral("No emulator uses it"),
                                      QStringLiteral("Never booted"),
                                      QStringLiteral("Stopped")};
    static const QSet<QString> blue{QStringLiteral("Running"),
                                    QStringLiteral("In use"),
                                    QStringLiteral("Used by a container"),
                                    QStringLiteral("Your work"),
                                    QStringLiteral("Your media"),
                                    QStringLiteral("Committed to git"),
                                    QStringLiteral("May hold data you can't regenerate"),
                                    QStringLiteral("Managed by git")};
    static const QSet<QString> safe{QStringLiteral("Fully pushed"),
                                    QStringLiteral("Leftover"),
                                    QStringLiteral("Ignored by git: not source"),
                                    QStringLiteral("Generated"),
                                    QStringLiteral("Rebuilt from source"),
                                    QStringLiteral("Usually safe"),
                                    QStringLiteral("Usually safe once installed"),
                                    QStringLiteral("Usually re-downloadable"),
                                    QStringLiteral("In a generated-output folder")};
    if (review.contains(tag)) return DetailTone::review;
    if (blue.contains(tag)) return DetailTone::blue;
    if (safe.contains(tag)) return DetailTone::safe;
    return DetailTone::secondary;
}

// An entry without a verdict compares unequal to review and so gets the primary tone.
DetailTone EntryLineText::reasonTone(const CleanupEntry& e) {
    return e.verdict == Verdict::review ? DetailTone::review : DetailTone::primary;
}

QString EntryLineText::verdictSymbol(const std::optional<Verdict>& verdict) {
    if (!verdict) return {};
    switch (*verdict) {
    case Verdict::safe:
        return QStringLiteral("checkmark.circle.fill");
    case Verdict::review:
        return QStringLiteral("exclamationmark.circle.fill");
    case Verdict::keep:
        return QStringLiteral("lock.circle.fill");
    }
    // Reached only by a value outside the three cases; with no default label, compilers can warn
    // when a new verdict isn't handled.
    return {};
}

DetailTone EntryLineText::verdictTone(const std::optional<Verdict>& verdict) {
    if (!verdict) return DetailTone::secondary;
    switch (*verdict) {
    case Verdict::safe:
        return DetailTone::safe;
    case Verdict::review:
        return DetailTone::review;
    case Verdict::keep:
        return DetailTone::blue;
    }
    return DetailTone::secondary;
}

QString EntryLineText::sectionTitle(const std::optional<Verdict>& verdict) {
    if (!verdict) return QStringLiteral("Not recognised: look before deleting");
    return VerdictInfo::label(*verdict);
}

// The count is widened to the 64 bits that %lld stands for, and the size goes in as ready text for
// %@.
QString EntryLineText::sectionCounts(int count, qint64 bytes) {
    return translatedFormat(QStringLiteral("· %lld · %@"), {qint64(count), Bytes::format(bytes)});
}

// The last use takes precedence: an entry with both dates gets the label, and one with just a
// creation date gets the dash.
EntryLineText::Age EntryLineText::age(const CleanupEntry& e) {
    if (e.lastUsed) return Age::label;
    if (e.created) return Age::dash;
    return Age::none;
}
