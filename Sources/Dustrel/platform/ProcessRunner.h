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
    // The child's group is ended by endChildren() when the program ends, and no
    // such child starts after that. Without it the child runs to its end.
    bool endsWithProgram = false;
    // Changes to the inherited environment, in order: "NAME=value" sets a
    // variable, "NAME" removes it.
    QStringList environment;
};

// Runs `executable` (a path; not searched on PATH) with `arguments`. Standard
// input and standard error are the null device; the working folder is the
// caller's, and so is the environment, with the changes the options name. When `timeout` seconds pass, the
// child's process group is sent SIGTERM and, `grace` seconds later, SIGKILL; reading stops then even if a
// process outside the group still holds the pipe. The child is always reaped.
Outcome run(const QString& executable, const QStringList& arguments, double timeout, double grace = 1.0);
Outcome run(const QString& executable, const QStringList& arguments, double timeout, const Options& options);

// Every child's process group is known from its start until run() returns. At
// the program's end this sends SIGTERM to each group whose child was started
// with `endsWithProgram`, SIGKILL to those still there `grace` seconds later,
// and waits (briefly) until their runs have returned, so that no such child
// outlives the program and no caller stays blocked on one. Such children are
// refused from then on (run() reports that the program is ending).
void endChildren(double grace = 1.0);
// Lets such children start again after endChildren() (for tests).
void allowChildrenForTesting();

} // namespace ProcessRunner
