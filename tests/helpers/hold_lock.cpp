// hold_lock PATH: another holder of a deck's lock, for the tests. It takes an exclusive flock on
// PATH (created when missing) without waiting, says what happened on standard output, and keeps
// the lock until its standard input ends or it is killed.
//   held      the lock is taken (then it waits); exit code 0 once standard input ends
//   in-use    another holder has it; exit code 1
//   error     the file cannot be opened or the lock call failed otherwise; exit code 2
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: hold_lock PATH\n");
        return 2;
    }
    int fd = open(argv[1], O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) fd = open(argv[1], O_RDONLY | O_CLOEXEC);
    if (fd < 0 || flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (fd >= 0 && errno == EWOULDBLOCK) {
            std::printf("in-use\n");
            return 1;
        }
        std::printf("error %s\n", std::strerror(errno));
        return 2;
    }
    std::printf("held\n");
    std::fflush(stdout);
    char buffer[64];
    while (read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
    }
    return 0;
}
