#pragma once

#include <QString>

// Helpers that build fixtures for the inspector tests.
namespace Fixture {

struct Result {
    int status = -1; // 0 on success, else 1
    QString output;  // standard output and standard error together
};

// Runs a zsh script in `dir` (for setting up repositories and fake tools).
Result zsh(const QString& dir, const QString& script);
// Writes `bytes` bytes of data at path, creating its folders.
void write(const QString& path, qint64 bytes, const QByteArray& fill = "x");
// Writes text at path, creating its folders.
void writeText(const QString& path, const QString& text);
// An executable script at path.
void writeScript(const QString& path, const QString& text);
// Points git at a config of its own under `dir`: a fixed author and "main" as
// the first branch, no system config, and an ssh command that reaches an
// "ssh://host/path" address's folder on this machine; beside it `dropping-ssh`,
// which drops one connection of those it counts.
void useTestGitConfig(const QString& dir);
// Lifts the inspectors' time limits on git for the rest of the program: on a
// busy machine a row that checks what git tells would otherwise race them.
// A row that checks a limit sets it itself, and lifts it again.
void liftTimeLimits();

} // namespace Fixture
