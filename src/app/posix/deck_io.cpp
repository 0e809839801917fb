// Deck files on POSIX systems: binary reads of regular files, their identity, and the atomic
// replacement (temporary file in the same folder, flushed, renamed over the deck, folder
// flushed). Every system call goes through posixIo so that tests can make any of them fail.
//
// Services of the seam implemented here:
//   [x] platformOpenRead, Read, StampOf, CloseRead, IsSeparateFile, ReplaceFile,
//       ClearStaleTempFiles (the temporary files: temp_files.cpp)
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "app/posix/posix_io.h"
#include "app/posix/temp_files.h"
#include "common/content_hash.h"
#include "platform/platform.h"

namespace {

int realOpen(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }
int realLockRange(int fd, int command, struct flock* range) { return ::fcntl(fd, command, range); }

constexpr PosixIo RealIo = {realOpen, ::read, ::write, ::fsync, ::rename, ::unlink,
                            ::fstat, ::stat, ::fchmod, ::fchown, ::close, ::access, ::lstat,
                            ::flock, realLockRange};

constexpr int PathCapacity = 4096;

// What the open of the deck being read found, so its stamp costs no second system call.
int openedFile = -1;
struct stat openedInfo;

FileStamp stampOf(const struct stat& info)
{
    FileStamp stamp{};
    stamp.valid = true;
    stamp.size = static_cast<uint64_t>(info.st_size);
    stamp.modified = static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    stamp.fileId = static_cast<uint64_t>(info.st_ino);
    stamp.volume = static_cast<uint64_t>(info.st_dev);
    stamp.changed = static_cast<int64_t>(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec;
    return stamp;
}

// The folder part of `name` ("." when it has none) and the file part.
bool splitPath(const char* name, char* folder, const char** base)
{
    const char* slash = std::strrchr(name, '/');
    *base = slash ? slash + 1 : name;
    if (!slash) return std::snprintf(folder, PathCapacity, ".") > 0;
    size_t length = slash == name ? 1 : static_cast<size_t>(slash - name);
    if (length >= PathCapacity) return false;
    std::memcpy(folder, name, length);
    folder[length] = '\0';
    return true;
}

bool writeAll(int fd, const char* bytes, size_t length)
{
    while (length > 0) {
        ssize_t n = posixIo.write(fd, bytes, length);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        length -= static_cast<size_t>(n);
    }
    return true;
}

// A replacement belongs to the old file's owner and group, each where the saver may set it
// (root sets both, a member of the old group keeps the group), so a save by another user does
// not take the learner's file away. Where neither can be set the file is the saver's.
void keepOwner(int fd, const struct stat& old)
{
    if (posixIo.fchown(fd, old.st_uid, old.st_gid) == 0) return;
    posixIo.fchown(fd, static_cast<uid_t>(-1), old.st_gid);
}

// Writes, flushes and closes the temporary file. A replacement of `old` (null for a new file)
// keeps its owner, then its permission bits: the chown comes first, as it clears set-id bits.
bool fillTemp(int fd, const char* bytes, size_t length, const struct stat* old,
              FileStamp* written)
{
    struct stat info;
    if (old) keepOwner(fd, *old);
    bool ok = writeAll(fd, bytes, length) && posixIo.fsync(fd) == 0 &&
              (!old || posixIo.fchmod(fd, old->st_mode & 07777) == 0) &&
              posixIo.fstat(fd, &info) == 0;
    if (ok) *written = stampOf(info);
    return posixIo.close(fd) == 0 && ok;
}

// Whether the deck may be replaced at all: a regular file (or none yet) that the user may write,
// in a folder the user may write.
bool mayReplace(const char* name, const char* folder, bool* exists, struct stat* old)
{
    *exists = posixIo.stat(name, old) == 0;
    if (!*exists && errno != ENOENT) return false;
    if (*exists && (!S_ISREG(old->st_mode) || posixIo.access(name, W_OK) != 0)) return false;
    return posixIo.access(folder, W_OK | X_OK) == 0;
}

// Reads the file `name` through while it is still the file `identity`, handing each chunk to
// `take`, which returns false to stop. Returns whether every byte was read and taken; `now`
// (may be null) receives the file's identity as it is.
template <typename Take>
bool readWhileSame(const char* name, const FileStamp& identity, FileStamp* now, Take&& take)
{
    int fd = posixIo.open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC, 0);
    if (fd < 0) return false;
    struct stat info;
    bool same = posixIo.fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
                sameIdentity(stampOf(info), identity);
    if (same && now) *now = stampOf(info);
    char buffer[65536];
    while (same) {
        ssize_t n = posixIo.read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            same = n == 0;
            break;
        }
        same = take(buffer, static_cast<size_t>(n));
    }
    posixIo.close(fd);
    return same;
}

// Whether the file `name` holds bytes of the hash `expected`, still being the file `identity`.
bool holdsContent(const char* name, const FileStamp& identity, uint64_t expected)
{
    HashOfChunks read;
    return readWhileSame(name, identity, nullptr, read) && read.hash == expected;
}

// Whether the file `name`, still the file `identity`, holds exactly `bytes`; `now` receives its
// identity as it is.
bool holdsExactly(const char* name, const FileStamp& identity, const char* bytes, size_t length,
                  FileStamp* now)
{
    SameAsBytes read{bytes, length};
    return readWhileSame(name, identity, now, read) && read.at == length;
}

// The deck must still be the file that was read, right before the rename. A change time that
// moved with all else equal (a chmod, a new link, an edit whose time was put back) is a reason
// to look at the bytes: only other bytes are an edit. Once the bytes were found the same, the
// change time seen is taken into `expected`, so a second look reads them only if it moved again.
bool stillExpected(const char* name, FileStamp* expected)
{
    if (expected == nullptr || !expected->valid) return true;
    struct stat info;
    if (posixIo.stat(name, &info) != 0) return false;
    FileStamp now = stampOf(info);
    if (!sameIdentity(now, *expected)) return false;
    if (now.changed == expected->changed) return true;
    if (!holdsContent(name, now, expected->contentHash)) return false;
    expected->changed = now.changed;
    return true;
}

// A save that would write the bytes the deck holds already writes nothing: the deck is still
// the file that was read (or holds its bytes), and its bytes are these. `written` then gets
// the deck's identity as it stands.
bool unchangedBy(const char* name, FileStamp* expected, const char* bytes, size_t length,
                 FileStamp* written)
{
    if (!expected->valid || expected->size != length) return false;
    uint64_t hash = contentHash(ContentHashStart, bytes, length);
    FileStamp now{};
    if (hash != expected->contentHash || !stillExpected(name, expected) ||
        !holdsExactly(name, *expected, bytes, length, &now))
        return false;
    now.contentHash = hash;
    if (written) *written = now;
    return true;
}

void syncFolder(const char* folder)
{
    int fd = posixIo.open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (fd < 0) return;
    posixIo.fsync(fd);
    posixIo.close(fd);
}

}  // namespace

const char* resolveLink(const char* name, char resolved[PATH_MAX])
{
    struct stat info;
    if (posixIo.lstat(name, &info) == 0 && S_ISLNK(info.st_mode) && ::realpath(name, resolved))
        return resolved;
    return name;
}

PosixIo posixIo = RealIo;

void resetPosixIo() { posixIo = RealIo; }

PlatformFile platformOpenRead(const char* name)
{
    // O_NONBLOCK: a FIFO named like a deck must not hang the open; it is refused below.
    int fd = posixIo.open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC, 0);
    if (fd < 0) return NoFile;
    struct stat info;
    if (posixIo.fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        posixIo.close(fd);
        return NoFile;
    }
    openedFile = fd;
    openedInfo = info;
    return fd;
}

int platformRead(PlatformFile file, char* buffer, int capacity)
{
    for (;;) {
        ssize_t n = posixIo.read(static_cast<int>(file), buffer, static_cast<size_t>(capacity));
        if (n >= 0) return static_cast<int>(n);
        if (errno != EINTR) return -1;
    }
}

bool platformStampOf(PlatformFile file, FileStamp* stamp)
{
    struct stat info;
    if (static_cast<int>(file) == openedFile) info = openedInfo;
    else if (posixIo.fstat(static_cast<int>(file), &info) != 0) return false;
    *stamp = stampOf(info);
    return true;
}

void platformCloseRead(PlatformFile file)
{
    if (static_cast<int>(file) == openedFile) openedFile = -1;
    posixIo.close(static_cast<int>(file));
}

void platformClearStaleTempFiles(const char* name)
{
    char resolved[PATH_MAX], folder[PathCapacity];
    const char* base = nullptr;
    if (splitPath(resolveLink(name, resolved), folder, &base)) removeStaleTempFiles(folder);
}

bool platformIsSeparateFile(const char* name, const FileStamp* other)
{
    struct stat info;
    if (posixIo.lstat(name, &info) != 0) return errno == ENOENT;
    if (!S_ISREG(info.st_mode) || info.st_nlink > 1) return false;
    FileStamp stamp = stampOf(info);
    return other == nullptr || !other->valid || stamp.fileId != other->fileId ||
           stamp.volume != other->volume;
}

ReplaceResult platformReplaceFile(const char* name, const char* bytes, size_t length,
                                  const FileStamp* expected, FileStamp* written)
{
    char folder[PathCapacity], tempName[PathCapacity], resolved[PATH_MAX];
    const char* base = nullptr;
    name = resolveLink(name, resolved);
    struct stat old;
    bool exists = false;
    if (!splitPath(name, folder, &base)) return ReplaceFailed;
    removeStaleTempFiles(folder);
    FileStamp check = expected ? *expected : FileStamp{};
    if (unchangedBy(name, &check, bytes, length, written)) return ReplaceDone;
    if (!mayReplace(name, folder, &exists, &old)) return ReplaceFailed;
    if (!stillExpected(name, &check)) return ReplaceChanged;
    // A new file gets the usual permissions (the umask applies); a replacement keeps the old.
    int fd = createTempFile(folder, base, exists ? 0600 : 0666, tempName, sizeof tempName);
    if (fd < 0) return ReplaceFailed;
    FileStamp stamp{};
    if (!fillTemp(fd, bytes, length, exists ? &old : nullptr, &stamp)) {
        posixIo.unlink(tempName);
        return ReplaceFailed;
    }
    if (!stillExpected(name, &check)) {
        posixIo.unlink(tempName);
        return ReplaceChanged;
    }
    if (posixIo.rename(tempName, name) != 0) {
        posixIo.unlink(tempName);
        return ReplaceFailed;
    }
    // The rename is done: a folder that cannot be flushed does not undo a complete replacement.
    syncFolder(folder);
    // The identity after the rename (which moves the change time), so the next save of the
    // same load finds the deck as this one left it.
    struct stat renamed;
    if (posixIo.stat(name, &renamed) == 0 && static_cast<uint64_t>(renamed.st_ino) == stamp.fileId)
        stamp = stampOf(renamed);
    stamp.contentHash = contentHash(ContentHashStart, bytes, length);
    if (written) *written = stamp;
    return ReplaceDone;
}
