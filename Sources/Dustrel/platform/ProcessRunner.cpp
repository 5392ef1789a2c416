#include "platform/ProcessRunner.h"

#include "model/PathUtil.h"

#include <QDeadlineTimer>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <poll.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// A descriptor that closes itself.
struct Fd {
    int fd = -1;
    Fd() = default;
    explicit Fd(int f) : fd(f) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { reset(); }
    void reset() {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
    bool valid() const { return fd >= 0; }
};

// A descriptor that becomes readable when the child exits, so one poll() waits
// for output and exit together. Without it the loop falls back to short sleeps.
int openPidFd(pid_t pid) {
#ifdef SYS_pidfd_open
    const long fd = ::syscall(SYS_pidfd_open, pid, 0);
    if (fd >= 0) {
        ::fcntl(int(fd), F_SETFD, FD_CLOEXEC);
        return int(fd);
    }
#endif
    Q_UNUSED(pid);
    return -1;
}

bool readChunk(int fd, QByteArray& into, bool& eof) {
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            into.append(buffer, n);
            return true;
        }
        if (n == 0) {
            eof = true;
            return false;
        }
        if (errno == EINTR) continue;
        if (errno == EAGAIN) return false;
        eof = true; // an unreadable pipe counts as ended
        return false;
    }
}

// Takes what is already in the pipe without waiting; bounded so that a writer
// that never stops cannot keep the caller here.
void drainAvailable(int fd, QByteArray& into) {
    bool eof = false;
    for (int i = 0; i < 64 && !eof; ++i) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 0) <= 0 || !(p.revents & (POLLIN | POLLHUP))) return;
        if (!readChunk(fd, into, eof)) return;
    }
}

// The caller's environment with `changes` made, as the strings a child is given.
std::vector<QByteArray> childEnvironment(const QStringList& changes) {
    std::vector<QByteArray> out;
    for (char** entry = environ; *entry; ++entry)
        out.emplace_back(*entry);
    for (const QString& change : changes) {
        const QByteArray bytes = PathUtil::encodeName(change);
        const qsizetype eq = bytes.indexOf('=');
        const QByteArray prefix = (eq < 0 ? bytes : bytes.left(eq)) + '=';
        std::erase_if(out, [&](const QByteArray& e) { return e.startsWith(prefix); });
        if (eq >= 0) out.push_back(bytes);
    }
    return out;
}

// Puts `fd` at `target` for the child, without close-on-exec there.
bool placeAt(int fd, int target) {
    if (fd == target) return ::fcntl(fd, F_SETFD, 0) == 0;
    return ::dup2(fd, target) == target;
}

struct Spawn {
    const char* program;
    char* const* argv;
    char* const* envp;
    int output;       // the pipe's write end
    bool mergeErrors;
    bool newSession;
    bool endsWithProgram;
};

// Starts the child in a process group of its own (a new session when asked),
// standard input and, unless merged, standard error the null device, the
// signals the program may catch or block back at their defaults. A child that
// ends with the program is also sent SIGTERM by the kernel when the program
// dies without ending it (killed outright). Returns 0 or the errno of the
// failed start; the child is reaped when exec failed.
int spawn(const Spawn& s, pid_t& pid) {
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) return errno;
    const pid_t parent = ::getpid();
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    // No handler of the program runs in the child before exec.
    ::pthread_sigmask(SIG_SETMASK, &all, &previous);
    pid = ::fork();
    if (pid == 0) {
        // Only async-signal-safe calls from here to exec.
        struct sigaction defaults {};
        defaults.sa_handler = SIG_DFL;
        sigemptyset(&defaults.sa_mask);
        for (int sig : {SIGPIPE, SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGCHLD})
            ::sigaction(sig, &defaults, nullptr);
        bool ready = s.newSession ? ::setsid() >= 0 : ::setpgid(0, 0) == 0;
        if (ready && s.endsWithProgram)
            ready = ::prctl(PR_SET_PDEATHSIG, SIGTERM) == 0 && ::getppid() == parent;
        const int input = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        ready = ready && input >= 0 && placeAt(input, 0) && placeAt(s.output, 1);
        if (s.mergeErrors) {
            ready = ready && placeAt(s.output, 2);
        } else {
            const int errors = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
            ready = ready && errors >= 0 && placeAt(errors, 2);
        }
        int error = ready ? 0 : (errno != 0 ? errno : ESRCH);
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        if (ready) {
            ::execve(s.program, s.argv, s.envp);
            error = errno;
        }
        [[maybe_unused]] const ssize_t written = ::write(report[1], &error, sizeof error);
        ::_exit(127);
    }
    const int forkError = pid < 0 ? errno : 0;
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    ::close(report[1]);
    if (forkError != 0) {
        ::close(report[0]);
        return forkError;
    }
    int error = 0;
    ssize_t n;
    do
        n = ::read(report[0], &error, sizeof error);
    while (n < 0 && errno == EINTR);
    ::close(report[0]);
    if (n != ssize_t(sizeof error)) return 0; // exec closed the report pipe: the child runs
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    return error;
}

// The process groups of the children whose run has not returned yet.
struct Registry {
    std::mutex lock;
    std::condition_variable changed;
    std::map<pid_t, bool> groups; // leader -> ends with the program
    bool ending = false;
};

Registry& registry() {
    // Never destroyed: runs on other threads may still return while the program ends.
    static Registry* const shared = new Registry;
    return *shared;
}

// One child's group in the registry, from its start until its run returns (the
// group outlives a leader that is already reaped while a member still holds
// the pipe). A child that ends with the program and starts while it is ending
// is killed at once.
class Enrolment {
public:
    Enrolment(pid_t leader, bool endsWithProgram) : leader(leader) {
        Registry& r = registry();
        const std::lock_guard guard(r.lock);
        r.groups[leader] = endsWithProgram;
        if (endsWithProgram && r.ending) ::kill(-leader, SIGKILL);
    }
    Enrolment(const Enrolment&) = delete;
    Enrolment& operator=(const Enrolment&) = delete;
    ~Enrolment() {
        Registry& r = registry();
        {
            const std::lock_guard guard(r.lock);
            r.groups.erase(leader);
        }
        r.changed.notify_all();
    }

private:
    pid_t leader;
};

bool refusedWhileEnding(const ProcessRunner::Options& options) {
    Registry& r = registry();
    const std::lock_guard guard(r.lock);
    return options.endsWithProgram && r.ending;
}

std::chrono::milliseconds milliseconds(double seconds) {
    return std::chrono::milliseconds(qint64(qBound(0.0, seconds, 1e9) * 1000.0));
}

} // namespace

void ProcessRunner::endChildren(double grace) {
    Registry& r = registry();
    std::unique_lock lock(r.lock);
    r.ending = true;
    const auto signal = [&](int sig) {
        for (const auto& [leader, endsWithProgram] : r.groups)
            if (endsWithProgram) ::kill(-leader, sig);
    };
    const auto allReturned = [&] {
        return std::none_of(r.groups.begin(), r.groups.end(), [](const auto& group) { return group.second; });
    };
    if (allReturned()) return;
    signal(SIGTERM);
    if (r.changed.wait_for(lock, milliseconds(grace), allReturned)) return;
    signal(SIGKILL);
    // A run returns once its group is gone; one still held by a process that
    // left the group is not waited for longer than this.
    r.changed.wait_for(lock, std::chrono::seconds(2), allReturned);
}

void ProcessRunner::allowChildrenForTesting() {
    Registry& r = registry();
    const std::lock_guard guard(r.lock);
    r.ending = false;
}

ProcessRunner::Outcome ProcessRunner::run(const QString& executable, const QStringList& arguments,
                                          double timeout, double grace) {
    Options options;
    options.grace = grace;
    return run(executable, arguments, timeout, options);
}

ProcessRunner::Outcome ProcessRunner::run(const QString& executable, const QStringList& arguments,
                                          double timeout, const Options& options) {
    const double grace = options.grace;
    Outcome outcome;
    if (refusedWhileEnding(options)) {
        outcome.launchError = executable + QStringLiteral(": not started, the program is ending");
        return outcome;
    }
    // Paths from a scan may hold bytes that are not UTF-8; they go out as those bytes.
    const QByteArray program = PathUtil::encodeName(executable);
    std::vector<QByteArray> storage;
    storage.reserve(arguments.size() + 1);
    storage.push_back(program);
    for (const QString& argument : arguments)
        storage.push_back(PathUtil::encodeName(argument));
    std::vector<char*> argv;
    for (QByteArray& word : storage)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    int pipeFds[2];
    // Close-on-exec, so children started by other threads never inherit this pipe.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        outcome.launchError = qt_error_string(errno);
        return outcome;
    }
    Fd readEnd(pipeFds[0]);
    Fd writeEnd(pipeFds[1]);

    std::vector<QByteArray> environmentStorage;
    std::vector<char*> envp;
    if (!options.environment.isEmpty()) {
        environmentStorage = childEnvironment(options.environment);
        for (QByteArray& entry : environmentStorage)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
    }
    pid_t pid = -1;
    const int spawnError = spawn({program.constData(), argv.data(), envp.empty() ? environ : envp.data(),
                                  writeEnd.fd, options.mergeErrors, options.newSession, options.endsWithProgram},
                                 pid);
    writeEnd.reset();
    if (spawnError != 0) {
        outcome.launchError = executable + QStringLiteral(": ") + qt_error_string(spawnError);
        return outcome;
    }
    outcome.started = true;
    const Enrolment enrolment(pid, options.endsWithProgram);
    ::fcntl(readEnd.fd, F_SETFL, ::fcntl(readEnd.fd, F_GETFL) | O_NONBLOCK);
    Fd exitFd(openPidFd(pid));

    // Clamped so that an absurd time-out cannot overflow the milliseconds.
    QDeadlineTimer deadline(milliseconds(timeout));
    QDeadlineTimer killDeadline = QDeadlineTimer::Forever;
    QDeadlineTimer lingerDeadline = QDeadlineTimer::Forever; // set once the child has exited
    bool reaped = false;
    bool runningAtTimeout = false;
    bool killSent = false;
    int status = 0;

    auto reap = [&](int flags) {
        if (reaped) return;
        for (;;) {
            const pid_t r = ::waitpid(pid, &status, flags);
            if (r == pid) {
                reaped = true;
                return;
            }
            if (r < 0 && errno == EINTR) continue;
            if (r < 0) { // no longer ours to wait for: the status is unknown, so not a success
                reaped = true;
                status = -1;
            }
            return;
        }
    };

    for (;;) {
        reap(WNOHANG);
        if (reaped && !readEnd.valid()) break;
        if (reaped && options.afterExit >= 0 && !outcome.timedOut) {
            if (lingerDeadline.isForever())
                lingerDeadline = QDeadlineTimer(milliseconds(options.afterExit));
            else if (lingerDeadline.hasExpired())
                break;
        }
        if (!outcome.timedOut && deadline.hasExpired()) {
            outcome.timedOut = true;
            runningAtTimeout = !reaped;
            ::kill(-pid, SIGTERM);
            killDeadline = QDeadlineTimer(milliseconds(grace));
        }
        if (outcome.timedOut && !killSent && killDeadline.hasExpired()) {
            ::kill(-pid, SIGKILL);
            killSent = true;
        }
        // After the kill only a process outside the group can still hold the pipe.
        if (reaped && killSent) break;

        const QDeadlineTimer& next =
            outcome.timedOut ? killDeadline : (lingerDeadline < deadline ? lingerDeadline : deadline);
        qint64 waitMs = killSent ? -1 : qMax<qint64>(0, next.remainingTime());
        if (!exitFd.valid() && !reaped) waitMs = waitMs < 0 ? 10 : qMin<qint64>(waitMs, 10);
        if (waitMs > 0x7fffffff) waitMs = 0x7fffffff;

        pollfd fds[2];
        int count = 0;
        if (readEnd.valid()) fds[count++] = pollfd{readEnd.fd, POLLIN, 0};
        if (exitFd.valid() && !reaped) fds[count++] = pollfd{exitFd.fd, POLLIN, 0};
        if (count == 0 && killSent) {
            reap(0);
            continue;
        }
        const int ready = ::poll(fds, nfds_t(count), int(waitMs));
        if (ready < 0 && errno != EINTR) break;
        if (ready > 0 && readEnd.valid() && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
            bool eof = false;
            readChunk(readEnd.fd, outcome.output, eof);
            if (eof) readEnd.reset();
        }
    }

    if (readEnd.valid()) drainAvailable(readEnd.fd, outcome.output);
    if (outcome.timedOut && !killSent)
        ::kill(-pid, SIGKILL); // whatever of the group is left ends with the call
    reap(0);
    if (!runningAtTimeout && WIFEXITED(status)) outcome.exitCode = WEXITSTATUS(status);
    outcome.exitedWithZero = outcome.exitCode == 0;
    return outcome;
}
