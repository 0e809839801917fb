// zelvo-deck on POSIX systems: UTF-8 output, and moving into a deck's folder for its reading.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/deck_tool/deck_tool.h"

namespace {

int startFolder = -1;  // where the tool started; every deck's folder is entered from it

}  // namespace

void toolWrite(ToolStream stream, const std::string& utf8)
{
    std::FILE* file = stream == ToolOut ? stdout : stderr;
    std::fwrite(utf8.data(), 1, utf8.size(), file);
}

// A relative path is resolved from the current folder, so leaveFolder must run between two calls:
// after "a/x.txt", "b/y.txt" would be sought in "a/b".
bool enterFolderOf(const std::string& path, std::string* name)
{
    // Opened once, before the first chdir; a later open would take a deck's folder for the start.
    if (startFolder < 0) startFolder = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        *name = path;
        return true;
    }
    *name = path.substr(slash + 1);
    // "/deck.txt" has its slash at 0, where the cut would leave an empty folder name, so the root
    // is named outright.
    std::string folder = slash == 0 ? "/" : path.substr(0, slash);
    return chdir(folder.c_str()) == 0;
}

void leaveFolder()
{
    if (startFolder >= 0 && fchdir(startFolder) != 0) std::perror("zelvo-deck");
}

std::string whyUnreadable(const std::string& path)
{
    struct stat info;
    if (stat(path.c_str(), &info) != 0) {
        if (errno == ENOENT) return "no such file";
        if (errno == EACCES) return "no permission to reach it";
        return std::strerror(errno);
    }
    // Tested before the regular-file check, which a folder would fail too, getting the vaguer
    // answer.
    if (S_ISDIR(info.st_mode)) return "is a folder, not a deck";
    if (!S_ISREG(info.st_mode)) return "is no regular file";
    if (access(path.c_str(), R_OK) != 0) return "no permission to read it";
    return "could not be read";
}
