#pragma once

#include "model/Models.h"

#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

// The gate every catalogue passes: which paths may be cleaned and which tool
// commands may run. Each check returns nothing to allow and a reason to refuse.
namespace RulesPolicy {

// Folders below home that may never be named as such ("" is home itself).
const QSet<QString>& protectedHomePaths();
// Folders below home that may be neither named nor reached into, in order.
const QStringList& privateHomePrefixes();
// Folders outside home below which a path may lie, each with its trailing "/".
const QStringList& systemRoots();
// Programs a command's `tool` may name.
const QSet<QString>& allowedTools();
// The allow-list of simple commands, as written.
const QStringList& commandTemplates();
// The same patterns, anchored at both ends, compiled once.
const QList<QRegularExpression>& compiled();

// Whether the text holds a C0 or C1 control character or DEL. No catalogue
// path or command may: the kernel ends an argument at a NUL, and a line end or
// an escape sequence makes a line read as something else.
bool hasControlCharacter(const QString& text);
bool isControlCharacter(QChar c);
// The text with each control character and line or paragraph separator
// written \uXXXX, for a message to show.
QString visibleControls(const QString& text);

// `path` is "~", "~/…" or absolute, "$USER" already replaced.
std::optional<QString> checkPath(const QString& path);

// A path that a catalogue glob matched on disk, below `home` (the home the
// glob was expanded in). The glob itself passed checkPath, but a name it
// matches may still be private (~/.kube/conf* matches ~/.kube/config).
std::optional<QString> checkExpandedPath(const QString& path, const QString& home);

// The simple commands of a line, trimmed, or nothing when it uses shell syntax
// beyond plain words, quotes, ";", "&&" and " >&2".
std::optional<QStringList> segments(const QString& line);

// A command with an allowed tool and lines of allow-listed commands on allowed
// paths; no control character anywhere; a manual step only tells the user.
std::optional<QString> checkCommand(const ToolCommand& command);

// Whether a line only prints messages and ends with a status: what a manual
// step may be, the one kind of command that is shown and never run.
bool onlyTellsTheUser(const QString& line);

} // namespace RulesPolicy
