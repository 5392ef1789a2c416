#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Starts one child program in its own process group and collects its standard
// output, with a hard bound on how long the caller waits.
namespace ProcessRunner {

struct Outcome {
    bool started = false;
    QString launchError;         // why the start failed, when !started
    bool exitedWithZero = false; // exited normally with status 0, not stopped by the time-out
    bool timedOut = false;       // the time-out passed before the output and the child ended
    QByteArray output;           // standard output as read
    int exitCode = -1;           // the exit status, -1 when the child did not exit normally
};

struct Options {
    double grace = 1.0;       // seconds between SIGTERM and SIGKILL at the time-out
    bool mergeErrors = false; // standard error goes into the same pipe as standard output
    bool newSession = false;  // the child leads a new session: no terminal to prompt on
    // Once the child has exited, reading stops after this many seconds even if a
    // process it left behind still holds the pipe; negative: wait for the time-out.
    double afterExit = -1;
};

// Runs `executable` (a path; not searched on PATH) with `arguments`. Standard
// input and standard error are the null device; environment and working folder
// are the caller's. When `timeout` seconds pass, the child's process group is
// sent SIGTERM and, `grace` seconds later, SIGKILL; reading stops then even if a
// process outside the group still holds the pipe. The child is always reaped.
Outcome run(const QString& executable, const QStringList& arguments, double timeout, double grace = 1.0);
Outcome run(const QString& executable, const QStringList& arguments, double timeout, const Options& options);

} // namespace ProcessRunner
