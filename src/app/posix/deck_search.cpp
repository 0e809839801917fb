// The deck-file search on POSIX systems: the regular files of the current directory whose
// names end in ".txt" (letter case counts), sorted by bytes, so that a remembered list index
// names the same deck from run to run. Symbolic links count as what they point to.
//
// Services of the seam implemented here:
//   [x] platformDeckSearchBegin, DeckSearchNext, DeckSearchEnd: all names are read and sorted at
//       the begin (the Windows search hands them out in the system's order)
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace {

struct DeckSearch {
    std::vector<std::string> names;
    size_t next = 0;
};

DeckSearch search;

bool isDeckName(const char* name)
{
    size_t length = std::strlen(name);
    return length >= 4 && std::strcmp(name + length - 4, ".txt") == 0;
}

bool isRegularFile(const char* name)
{
    struct stat info;
    return ::stat(name, &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

bool platformDeckSearchBegin()
{
    search = DeckSearch{};
    DIR* folder = ::opendir(".");
    if (folder == nullptr) return false;
    while (const dirent* entry = ::readdir(folder)) {
        if (isDeckName(entry->d_name) && isRegularFile(entry->d_name))
            search.names.push_back(entry->d_name);
    }
    ::closedir(folder);
    std::sort(search.names.begin(), search.names.end());  // byte order: char compares as bytes
    return !search.names.empty();
}

const char* platformDeckSearchNext()
{
    if (search.next >= search.names.size()) return nullptr;
    return search.names[search.next++].c_str();
}

void platformDeckSearchEnd() { search = DeckSearch{}; }
