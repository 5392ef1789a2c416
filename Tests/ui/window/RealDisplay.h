#pragma once

// An X server of the test's own (Xvfb) with a window manager (openbox) on it,
// started before the QApplication so that Qt runs on it (xcb) and the windows
// are placed, framed and sized by a window manager as on a desktop.
// Both end with the object, or with the test process.

#include <QByteArray>
#include <QSize>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryFile>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

class RealDisplay {
public:
    RealDisplay() = default;
    RealDisplay(const RealDisplay&) = delete;
    RealDisplay& operator=(const RealDisplay&) = delete;
    ~RealDisplay() {
        for (pid_t pid : {manager, server})
            if (pid > 0) {
                ::kill(pid, SIGTERM);
                ::waitpid(pid, nullptr, 0);
            }
    }

    // Starts the server with one screen of `size` and the window manager on
    // it, and points DISPLAY and QT_QPA_PLATFORM at it. A `panel` keeps that
    // many pixels at the bottom of the screen from windows, as a desktop's
    // panel does. False, with the reason in `missing`, when a program is not
    // installed or does not start.
    bool start(QSize size = QSize(1600, 1000), int panel = 0) {
        for (const char* tool : {"Xvfb", "openbox", "xprop"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
                missing = QStringLiteral("%1 is not installed").arg(QLatin1String(tool));
                return false;
            }
        int fds[2];
        if (::pipe(fds) != 0) return fail("no pipe");
        const QByteArray fd = QByteArray::number(fds[1]);
        const QByteArray screen =
            QByteArray::number(size.width()) + 'x' + QByteArray::number(size.height()) + "x24";
        server = spawn({"Xvfb", "-displayfd", fd.constData(), "-screen", "0", screen.constData(), "-nolisten",
                        "tcp", "-noreset"},
                       fds[0]);
        ::close(fds[1]);
        // The server writes its display number on the descriptor once it listens.
        QByteArray number;
        pollfd wait{fds[0], POLLIN, 0};
        while (!number.contains('\n') && ::poll(&wait, 1, 30'000) > 0) {
            char buffer[32];
            const ssize_t got = ::read(fds[0], buffer, sizeof buffer);
            if (got <= 0) break;
            number.append(buffer, got);
        }
        ::close(fds[0]);
        if (!number.contains('\n')) return fail("Xvfb did not start");
        name = ":" + number.trimmed();
        ::setenv("DISPLAY", name.constData(), 1);
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        ::unsetenv("WAYLAND_DISPLAY");

        if (panel > 0) {
            // The manager's own margins: the screen's work area shrinks as for a panel's strut.
            if (!config.open()) return fail("no configuration file");
            config.write("<?xml version=\"1.0\"?>\n"
                         "<openbox_config xmlns=\"http://openbox.org/3.4/rc\"><margins><bottom>" +
                         QByteArray::number(panel) + "</bottom></margins></openbox_config>\n");
            config.close();
        }
        const QByteArray configPath = QFile::encodeName(config.fileName());
        manager = panel > 0 ? spawn({"openbox", "--sm-disable", "--config-file", configPath.constData()}, -1)
                            : spawn({"openbox", "--sm-disable"}, -1);
        // The manager announces itself on the root window once it manages it.
        const QByteArray probe = "xprop -display " + name + " -root _NET_SUPPORTING_WM_CHECK 2>/dev/null";
        for (int i = 0; i < 150; ++i) {
            if (FILE* out = ::popen(probe.constData(), "r")) {
                char line[256] = {};
                const bool read = std::fgets(line, sizeof line, out) != nullptr;
                ::pclose(out);
                if (read && QByteArray(line).contains("window id")) return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return fail("openbox did not start");
    }

    QByteArray name;
    QString missing;

private:
    bool fail(const char* why) {
        missing = QString::fromLatin1(why);
        return false;
    }

    static pid_t spawn(std::initializer_list<const char*> args, int closeInChild) {
        const pid_t pid = ::fork();
        if (pid != 0) return pid;
        // The child goes with the test, even when the test dies.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (closeInChild >= 0) ::close(closeInChild);
        std::vector<char*> argv;
        for (const char* a : args)
            argv.push_back(const_cast<char*>(a));
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }

    pid_t server = -1;
    pid_t manager = -1;
    QTemporaryFile config;
};
