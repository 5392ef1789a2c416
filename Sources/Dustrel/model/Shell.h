#pragma once

#include <QString>
#include <QStringList>

// Quoting for zsh, running a child program with a time-out, the tool search path.
namespace Shell {

struct RunResult {
    bool ok = false;
    QString output;
};

// One shell word in double quotes; the home prefix is written "$HOME".
QString quote(const QString& path);

// Runs `executable` with `arguments`, standard input the null device, standard
// error discarded; blocks until the child ends or `timeout` seconds pass.
RunResult run(const QString& executable, const QStringList& arguments, double timeout);

// The tool folders joined by ":", computed once.
QString toolPath();

} // namespace Shell
