#pragma once

#include <QStringList>
#include <optional>

// The process entry's command-line modes. The text modes need nothing but
// dustrel_core; the rendering modes and the window need the window system and
// are run by the windowed entry (main.cpp) once it has made one.
namespace DustrelApp {

// What the command line asks for, in the order the modes are tried.
enum class Mode { dump, diskLegend, exportIcons, snapshot, checkRules, window };

struct Launch {
    Mode mode = Mode::window;
    // The operand of the mode's flag: the picture, the folder or the catalogue
    // file (none for --dump, the window and --check-rules given last).
    std::optional<QString> operand;
    friend bool operator==(const Launch&, const Launch&) = default;
};

// Picks the mode by the arguments (argument 0 included): --dump wherever it
// stands, then --snapshot-disk-legend, --export-icons and --snapshot when an
// argument follows their first occurrence, then --check-rules, else the window.
Launch launch(const QStringList& arguments);

// Whether the mode needs a GUI application object (the rendering modes and the window).
bool needsWindowSystem(Mode mode);

// Why a rendering mode cannot run as asked: an empty operand names no file or
// folder (it would write into the working folder or "/"). Nothing when it can.
std::optional<QString> refusal(const Launch& launch);

// Runs a text mode and returns its exit code; nothing for the other modes.
std::optional<int> dispatch(const QStringList& arguments);

// The operand of the first occurrence of `flag`, or nothing when the flag is
// absent or the last argument.
std::optional<QString> operandOf(const QStringList& arguments, const QString& flag);

// `--dump`: scans the home folder and prints the report. Exit code 0, or 1
// when the report could not be written.
int dump();

// `--check-rules [file]`: validates a catalogue file or the active catalogue.
// Exit code 0, 1 (warnings, or the report could not be written) or 2
// (unreadable or undecodable).
int checkRules(const std::optional<QString>& file);

} // namespace DustrelApp
