#pragma once

#include "model/Models.h"

#include <QHash>
#include <optional>
#include <utility>

// The git probe behind a project's facts, kept apart from running it so the
// script and the reading of its output can be checked on their own.
namespace GitProbe {

// One "K=value" line of a git script: key and value, or nothing when either is empty.
std::optional<std::pair<QString, QString>> fact(const QString& line);
// Every usable line of the output; a later key replaces an earlier one.
QHash<QString, QString> facts(const QString& output);
// Seconds since 1970 (possibly fractional) as a date.
OptDate secondsDate(const QString& text);
// A remote address without the user name or token an https address may carry.
QString withoutCredentials(const QString& url);

// The zsh function `fact KEY VALUE` that the git scripts print their facts
// with: one "KEY=VALUE" line, line breaks removed from the value.
QString factFunction();
// The probe script run in the project root.
QString script(const QString& root);
// The fields of a git project read from the probe's output.
void apply(ProjectInfo& info, const QHash<QString, QString>& facts);
// The coding agents whose marker files exist in the root or whose path fragment it contains.
QStringList agentTools(const QString& root, const QList<AIMarker>& markers,
                       const QList<AILocation>& locations);

} // namespace GitProbe
