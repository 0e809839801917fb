// The deck lock on POSIX systems: an flock on ".NAME.lock" beside the deck, held from the load
// until the chooser is shown again. The lock sits on a file of its own, so the save's rename of
// the deck and the closing of any descriptor of the deck itself leave it in place, and the kernel
// drops it when the process ends, however it ends. On NFS the kernel maps it onto the server's
// locks, so two machines sharing a decks folder see each other's lock too. The first byte of the
// lock file is locked as well, for the programs that lock byte ranges instead: the Windows
// program under Wine, and a file server on behalf of its Windows clients.
//
// Services of the seam implemented here:
//   [x] platformLockDeck, UnlockDeck
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/platform.h"
#include "app/posix/posix_io.h"

namespace {

constexpr int PathCapacity = PATH_MAX + 16;  // a resolved deck path, the dot and ".lock"

int heldLock = -1;  // descriptor of the lock file whose lock this process holds

// ".NAME.lock" in the folder of the file the deck name leads to: two paths to one deck (a link,
// another spelling of its folder) meet at one lock file. False when the name leads to no deck
// file, which the load refuses anyway: no lock file is made for it.
bool lockFileName(const char* deck, char* lockName)
{
    char resolved[PATH_MAX];
    const char* path = resolveLink(deck, resolved);
    struct stat info;
    if (posixIo.stat(path, &info) != 0 || !S_ISREG(info.st_mode)) return false;
    const char* slash = std::strrchr(path, '/');
    int folderLength = slash ? static_cast<int>(slash - path) + 1 : 0;
    int n = std::snprintf(lockName, PathCapacity, "%.*s.%s.lock", folderLength, path,
                          slash ? slash + 1 : path);
    return n > 0 && n < PathCapacity;
}

// Opens the lock file for reading and writing, or only for reading where the user may not write
// it (any descriptor can hold an flock); creates it when missing. -1 when no regular file opens.
int openLockFile(const char* lockName, bool* writable)
{
    // No link is followed (a link planted under the name must not make us create a file
    // elsewhere) and a FIFO does not block the open; neither is a lock file.
    constexpr int Flags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    int fd = posixIo.open(lockName, O_RDWR | O_CREAT | Flags, 0666);
    *writable = fd >= 0;
    if (fd < 0 && errno != ELOOP) fd = posixIo.open(lockName, O_RDONLY | Flags, 0);
    if (fd < 0) return -1;
    struct stat info;
    if (posixIo.fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        posixIo.close(fd);
        return -1;
    }
    return fd;
}

// Locks the first byte of the open lock file: a write lock, or a read lock on a file opened only
// for reading, which conflicts with another program's exclusive lock all the same. The lock
// belongs to this open of the file, like the flock, so closing another descriptor keeps it.
// False only when another holder has the byte; a system without such locks keeps the flock alone.
bool lockFirstByte(int fd, bool writable)
{
    struct flock range = {};
    range.l_type = writable ? F_WRLCK : F_RDLCK;
    range.l_whence = SEEK_SET;
    range.l_start = 0;
    range.l_len = 1;
    int result;
    do {
        result = posixIo.lockRange(fd, F_OFD_SETLK, &range);
    } while (result != 0 && errno == EINTR);
    return result == 0 || (errno != EAGAIN && errno != EACCES);
}

// Takes the flock of the open lock file without waiting, then its first byte.
DeckLockResult lockOpenFile(int fd, bool writable)
{
    int result;
    do {
        result = posixIo.flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result != 0) return errno == EWOULDBLOCK ? DeckInUse : DeckNoLock;
    return lockFirstByte(fd, writable) ? DeckLocked : DeckInUse;
}

}  // namespace

DeckLockResult platformLockDeck(const char* name)
{
    platformUnlockDeck();  // a load never finds this process's own earlier lock in its way
    char lockName[PathCapacity];
    bool writable = false;
    int fd = lockFileName(name, lockName) ? openLockFile(lockName, &writable) : -1;
    if (fd < 0) return DeckNoLock;
    DeckLockResult result = lockOpenFile(fd, writable);
    if (result == DeckLocked) heldLock = fd;
    else posixIo.close(fd);  // drops the flock too, when only the byte was held elsewhere
    return result;
}

void platformUnlockDeck()
{
    if (heldLock < 0) return;
    posixIo.close(heldLock);  // the only descriptor of this open: closing it drops both locks
    heldLock = -1;
}
