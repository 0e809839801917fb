// Temporary files of a replacement: ".BASE@HOST.PID.N.zelvo.tmp". The "@" comes before the
// host's name (which holds no "@"), so the last "@" of a name starts its host, whatever the base.
#include "app/posix/temp_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/posix/posix_io.h"

namespace {

constexpr int TempAttempts = 100;
constexpr int HostNameSize = 65;
const char TempEnding[] = ".zelvo.tmp";

unsigned tempCounter = 0;

// This host's name as the temporary names carry it; "/" would cut the path and "@" the name.
const char* hostName()
{
    static char name[HostNameSize] = "";
    if (name[0] != '\0') return name;
    if (gethostname(name, sizeof name) != 0 || name[0] == '\0')
        std::snprintf(name, sizeof name, "localhost");
    name[HostNameSize - 1] = '\0';
    for (char* c = name; *c != '\0'; ++c)
        if (*c == '/' || *c == '@') *c = '_';
    return name;
}

// Reads decimal digits at `text` up to `stop`; false when there are none or anything else.
bool readNumber(const char** text, char stop, long* value)
{
    char* end = nullptr;
    errno = 0;
    if (**text < '0' || **text > '9') return false;
    *value = std::strtol(*text, &end, 10);
    if (errno != 0 || *end != stop) return false;
    *text = end + 1;
    return true;
}

// The process id in a temporary name of this host, or 0 when the name is no such name.
long processOfTempName(const char* name)
{
    const char* at = std::strrchr(name, '@');
    if (name[0] != '.' || at == nullptr || at == name + 1) return 0;
    const char* host = hostName();
    size_t hostLength = std::strlen(host);
    if (std::strncmp(at + 1, host, hostLength) != 0 || at[1 + hostLength] != '.') return 0;
    const char* rest = at + 2 + hostLength;
    long pid = 0, counter = 0;
    if (!readNumber(&rest, '.', &pid) || !readNumber(&rest, '.', &counter)) return 0;
    return std::strcmp(rest - 1, TempEnding) == 0 ? pid : 0;
}

bool processRunning(long pid)
{
    return pid == static_cast<long>(getpid()) || kill(static_cast<pid_t>(pid), 0) == 0 ||
           errno == EPERM;
}

}  // namespace

int createTempFile(const char* folder, const char* base, mode_t mode, char* path, size_t capacity)
{
    for (int attempt = 0; attempt < TempAttempts; ++attempt) {
        int n = std::snprintf(path, capacity, "%s/.%.100s@%s.%ld.%u%s", folder, base, hostName(),
                              static_cast<long>(getpid()), tempCounter++, TempEnding);
        if (n <= 0 || static_cast<size_t>(n) >= capacity) return -1;
        int fd = posixIo.open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

void removeStaleTempFiles(const char* folder)
{
    DIR* dir = opendir(folder);
    if (dir == nullptr) return;
    char path[4096];
    while (const dirent* entry = readdir(dir)) {
        long pid = processOfTempName(entry->d_name);
        if (pid <= 0 || processRunning(pid)) continue;
        int n = std::snprintf(path, sizeof path, "%s/%s", folder, entry->d_name);
        struct stat info;
        if (n > 0 && static_cast<size_t>(n) < sizeof path && posixIo.lstat(path, &info) == 0 &&
            S_ISREG(info.st_mode))
            posixIo.unlink(path);
    }
    closedir(dir);
}
