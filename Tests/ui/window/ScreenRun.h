#pragma once

// A test program that checks the real window on more than one screen runs
// itself again for each further screen: an X server serves one screen size and
// Qt takes its scale factor once, at start. The parent sets DUSTREL_SCREEN
// ("<width>x<height>", with "+<pixels>" for a panel at the bottom) and
// QT_SCALE_FACTOR; the program run so starts its display from them.

#include "RealDisplay.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSize>
#include <QStringList>

namespace ScreenRun {

inline constexpr char variable[] = "DUSTREL_SCREEN";

// True in a program run by `run`.
inline bool asked() {
    return !qEnvironmentVariableIsEmpty(variable);
}

// Starts `server` with the screen the parent asked for, or `otherwise`.
inline bool start(RealDisplay& server, QSize otherwise) {
    if (!asked()) return server.start(otherwise);
    const QStringList parts = qEnvironmentVariable(variable).split('+');
    const QStringList size = parts[0].split('x');
    return server.start(QSize(size.value(0).toInt(), size.value(1).toInt()), parts.value(1).toInt());
}

struct Outcome {
    bool passed = false;
    bool skipped = false; // no X server with a window manager
    QString output;
};

// Runs this program on `screen` at `scale` with the test functions `args`.
inline Outcome run(const QString& screen, const QString& scale, const QStringList& args = {}) {
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(variable, screen);
    env.insert("QT_SCALE_FACTOR", scale);
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(QCoreApplication::applicationFilePath(), args);
    Outcome outcome;
    if (!program.waitForFinished(280'000)) program.kill();
    outcome.output = QString::fromLocal8Bit(program.readAll());
    outcome.passed = program.exitStatus() == QProcess::NormalExit && program.exitCode() == 0;
    outcome.skipped = outcome.output.contains("SKIP   : ") && !outcome.output.contains("FAIL!  : ");
    return outcome;
}

} // namespace ScreenRun
