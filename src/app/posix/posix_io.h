// The system calls behind the POSIX file services, as a table of function pointers. The services
// call the system only through this table, so a test can replace an entry to make a call fail
// (or write short) and see that the deck on disk is always wholly old or wholly new.
#pragma once

#include <climits>
#include <sys/stat.h>
#include <fcntl.h>
#include <sys/types.h>

struct PosixIo {
    int (*open)(const char* path, int flags, mode_t mode);
    ssize_t (*read)(int fd, void* buffer, size_t count);
    ssize_t (*write)(int fd, const void* buffer, size_t count);
    int (*fsync)(int fd);
    int (*rename)(const char* from, const char* to);
    int (*unlink)(const char* path);
    int (*fstat)(int fd, struct stat* info);
    int (*stat)(const char* path, struct stat* info);
    int (*fchmod)(int fd, mode_t mode);
    int (*fchown)(int fd, uid_t owner, gid_t group);
    int (*close)(int fd);
    int (*access)(const char* path, int mode);
    int (*lstat)(const char* path, struct stat* info);
    int (*flock)(int fd, int operation);
    int (*lockRange)(int fd, int command, struct flock* range);  // fcntl with a struct flock
};

// The table in use; starts as the real system calls.
extern PosixIo posixIo;
// Puts every entry back to the real system call.
void resetPosixIo();

// The file `name` leads to: a link is followed to the file it names. A save writes through it,
// as a write in place would, so the file that was read is the one that changes and the link
// stays; the deck lock sits beside it, so two names of one deck meet at one lock.
// Returns `name` itself when it is no link (or the link cannot be followed), else `resolved`.
const char* resolveLink(const char* name, char resolved[PATH_MAX]);
