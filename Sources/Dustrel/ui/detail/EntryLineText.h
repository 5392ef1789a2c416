#pragma once

#include "model/Models.h"
#include "ui/detail/DetailTone.h"

// What one entry row of the detail sheet says and in which colours, and the
// verdict marks shared by rows, group headers and the advice summary.
namespace EntryLineText {
// The label, or the "~" path; a bare path when the entry carries no judgement.
QString title(const CleanupEntry& entry);
bool titleIsMonospaced(const CleanupEntry& entry);

struct SecondLine {
    QString text;
    bool isPath = false; // a path (monospaced, smaller) rather than a detail
};
std::optional<SecondLine> secondLine(const CleanupEntry& entry);

// The tooltip of the text column.
QString tooltip(const CleanupEntry& entry);
// Only file system paths can be shown in the file manager.
bool isRevealable(const CleanupEntry& entry);

// The colour of a tag's chip, by the untranslated tag compared exactly.
DetailTone tagTone(const QString& tag);
// The reason's colour: review for review entries, else the primary colour (at 0.75).
DetailTone reasonTone(const CleanupEntry& entry);

// The verdict mark: symbol (none for no verdict) and colour.
QString verdictSymbol(const std::optional<Verdict>& verdict);
DetailTone verdictTone(const std::optional<Verdict>& verdict);
// A group header's text (before upper-casing): the verdict's label, or the
// fixed text for entries without one.
QString sectionTitle(const std::optional<Verdict>& verdict);
// "· 3 · 1.2 GB" after a group header's title.
QString sectionCounts(int count, qint64 bytes);

// What the age column holds.
enum class Age { none, label, dash };
Age age(const CleanupEntry& entry);
} // namespace EntryLineText
