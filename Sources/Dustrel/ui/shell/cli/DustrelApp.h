#pragma once

#include <QStringList>
#include <optional>

// The process entry's command-line modes. Each mode runs to its end and returns
// the exit code; the text modes need nothing but dustrel_core.
namespace DustrelApp {

// Picks the mode by the arguments (argument 0 included). Returns the exit code
// of the mode that ran, or nothing when the window should start.
std::optional<int> dispatch(const QStringList& arguments);

// The operand of the first occurrence of `flag`, or nothing when the flag is
// absent or the last argument.
std::optional<QString> operandOf(const QStringList& arguments, const QString& flag);

// Whether a developer rendering mode applies (its flag followed by an operand).
// Those modes need the window system and are not run by dispatch().
bool rendersView(const QStringList& arguments);

// `--dump`: scans the home folder and prints the report. Exit code 0.
int dump();

// `--check-rules [file]`: validates a catalogue file or the active catalogue.
// Exit code 0, 1 (warnings) or 2 (unreadable or undecodable).
int checkRules(const std::optional<QString>& file);

} // namespace DustrelApp
