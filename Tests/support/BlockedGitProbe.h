#pragma once

// A project whose `git status` never returns, and the count of the processes a
// test leaves behind: for tests that end a program (or its runner) while a git
// probe is blocked and check that nothing outlives it.

#include <QDir>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <chrono>
#include <fcntl.h>
#include <functional>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace BlockedGitProbe {

enum class Kind {
    configFifo,    // the repository's config is a FIFO that never gets data
    fsmonitorHook, // core.fsmonitor names a hook that starts a child and waits for it
};

inline bool runGit(const QString& repository, const QStringList& arguments) {
    QProcess git;
    git.start("git",
              QStringList{"-C", repository, "-c", "user.name=T", "-c", "user.email=t@example.invalid"} +
                  arguments);
    return git.waitForFinished(30'000) && git.exitStatus() == QProcess::NormalExit && git.exitCode() == 0;
}

// Waits (up to a minute) until `ready` holds.
inline bool waitFor(const std::function<bool()>& ready) {
    for (int i = 0; i < 6000; ++i) {
        if (ready()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// A repository with one commit at `root` in which git blocks as `kind` says;
// the hook and its marker live in `folder`.
class Project {
public:
    Project(const QString& root, Kind kind, const QString& folder)
        : kind(kind), marker(folder + "/hook-started"), config(QFile::encodeName(root + "/.git/config")) {
        QDir().mkpath(root);
        QFile readme(root + "/README");
        if (!readme.open(QIODevice::WriteOnly) || readme.write("hello\n") != 6) return;
        readme.close();
        if (!runGit(root, {"init", "-q"}) || !runGit(root, {"add", "README"}) ||
            !runGit(root, {"commit", "-q", "-m", "first"}))
            return;
        if (kind == Kind::fsmonitorHook) {
            const QString hook = folder + "/fsmonitor.sh";
            QFile script(hook);
            if (!script.open(QIODevice::WriteOnly)) return;
            script.write("#!/bin/sh\nsleep 600 &\n: > \"" + QFile::encodeName(marker) + "\"\nwait\n");
            script.close();
            script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            ready = runGit(root, {"config", "core.fsmonitor", hook});
        } else {
            ready = ::unlink(config.constData()) == 0 && ::mkfifo(config.constData(), 0644) == 0;
        }
    }
    Project(const Project&) = delete;
    Project& operator=(const Project&) = delete;
    ~Project() {
        if (writer >= 0) ::close(writer);
    }

    bool ready = false; // the repository was made as asked

    // Waits until a git started in the project is blocked: it holds the FIFO
    // open for reading (this object then holds the writing end and never
    // writes), or the hook has started.
    bool waitUntilBlocked() {
        return waitFor([this] {
            if (kind == Kind::fsmonitorHook) return QFile::exists(marker);
            writer = ::open(config.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            return writer >= 0;
        });
    }

private:
    Kind kind;
    QString marker;
    QByteArray config;
    int writer = -1;
};

// Makes this process the one that orphans of its descendants come to, so
// that none slips out of livingDescendants().
inline bool adoptOrphans() {
    return ::prctl(PR_SET_CHILD_SUBREAPER, 1) == 0;
}

struct ProcessStat {
    pid_t pid = 0;
    pid_t parent = 0;
    char state = '?';
};

inline ProcessStat readStat(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray line = file.readAll();
    // "pid (name) state ppid …": the name may hold blanks and parentheses.
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0) return {};
    const QList<QByteArray> rest = line.mid(close + 2).split(' ');
    if (rest.size() < 2 || rest[0].isEmpty()) return {};
    return {line.left(line.indexOf(' ')).toInt(), rest[1].toInt(), rest[0][0]};
}

// The descendants of this process that have not ended (zombies are ended).
inline QList<pid_t> livingDescendants() {
    QList<ProcessStat> all;
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (entry.toInt() > 0) all << readStat("/proc/" + entry + "/stat");
    QList<pid_t> found{::getpid()};
    for (qsizetype i = 0; i < found.size(); ++i)
        for (const ProcessStat& p : all)
            if (p.pid > 0 && p.parent == found[i] && !found.contains(p.pid)) found << p.pid;
    found.removeFirst();
    QList<pid_t> living;
    for (pid_t pid : found)
        if (const char state = readStat(QString("/proc/%1/stat").arg(pid)).state;
            state != 'Z' && state != '?')
            living << pid;
    return living;
}

// Which of `pids` are still living descendants.
inline QList<pid_t> survivors(const QList<pid_t>& pids) {
    const QList<pid_t> living = livingDescendants();
    QList<pid_t> left;
    for (pid_t pid : pids)
        if (living.contains(pid)) left << pid;
    return left;
}

// Waits for the orphans that have ended (call once nothing else waits for children).
inline void reapOrphans() {
    while (::waitpid(-1, nullptr, WNOHANG) > 0) {
    }
}

} // namespace BlockedGitProbe
