// Preloaded into the programs the git benchmark's analysis starts: each program, as it starts,
// appends its name and a line break to the file named by DUSTREL_BENCH_EXECLOG, so the
// benchmark counts every program started below it, however deep (zsh, git, the tools of a
// pipe, the programs git itself runs). One short write with O_APPEND, so lines never mix.
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

__attribute__((constructor)) static void noteStart(void) {
    const char* log = getenv("DUSTREL_BENCH_EXECLOG");
    if (!log || !*log) return;
    char name[64];
    ssize_t n = -1;
    const int comm = open("/proc/self/comm", O_RDONLY | O_CLOEXEC);
    if (comm >= 0) {
        n = read(comm, name, sizeof name);
        close(comm);
    }
    if (n <= 0) {
        memcpy(name, "?\n", 2);
        n = 2;
    }
    const int fd = open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return;
    if (write(fd, name, (size_t)n) < 0) {
    }
    close(fd);
}
