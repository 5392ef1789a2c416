/*
 * Blocks the termination signals and hands them to one detached thread, which ends the children
 * and then the program.
 */
#include "ui/cli/CommandLineSignals.h"

#include "platform/ProcessRunner.h"

#include <csignal>
#include <cstdlib>
#include <pthread.h>
#include <thread>

void CommandLineSignals::endChildrenOnSignals() {
    sigset_t watched;
    sigemptyset(&watched);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction before {};
        if (::sigaction(sig, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
        sigaddset(&watched, sig);
    }
    // A new thread inherits the mask, so blocking comes before the thread starts.
    if (::pthread_sigmask(SIG_BLOCK, &watched, nullptr) != 0) return;
    std::thread([watched] {
        int sig = 0;
        while (::sigwait(&watched, &sig) != 0) {
        }
        ProcessRunner::endChildren();
        ::signal(sig, SIG_DFL);
        sigset_t one;
        sigemptyset(&one);
        sigaddset(&one, sig);
        ::pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
        ::raise(sig);
        // Reached only if the raised signal did not end the process: SIGINT (2) gives 130.
        std::_Exit(128 + sig);
    }).detach();
}
