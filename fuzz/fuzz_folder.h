// The scratch folder a fuzz target writes its inputs into: a folder of its own, on tmpfs where
// there is one so that every write and flush is cheap, entered while an input runs (the core
// works in the current directory) and left after it (libFuzzer's own paths are relative to the
// folder it started in). Emptied and removed when the fuzzer exits.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace fuzz_folder {

inline char path[64];
inline int start = -1;

inline void remove()
{
    if (DIR* dir = opendir(path)) {
        while (dirent* entry = readdir(dir))
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                unlink((std::string(path) + "/" + entry->d_name).c_str());
        closedir(dir);
    }
    rmdir(path);
}

// Makes the folder, named `name`-XXXXXX, and notes the folder to come back to; aborts when
// neither /dev/shm nor /tmp takes it.
inline void make(const char* name)
{
    std::snprintf(path, sizeof path, "/dev/shm/%s-XXXXXX", name);
    if (mkdtemp(path) == nullptr) {
        std::snprintf(path, sizeof path, "/tmp/%s-XXXXXX", name);
        if (mkdtemp(path) == nullptr) std::abort();
    }
    start = open(".", O_RDONLY | O_DIRECTORY);
    if (start < 0) std::abort();
    std::atexit(remove);
}

inline void enter()
{
    if (chdir(path) != 0) std::abort();
}

inline void leave()
{
    if (fchdir(start) != 0) std::abort();
}

// Writes `size` bytes as the file `name` in the current folder; aborts when they are not all
// written.
inline void writeFile(const char* name, const void* bytes, size_t size)
{
    FILE* file = std::fopen(name, "wb");
    if (file == nullptr) std::abort();
    bool written = size == 0 || std::fwrite(bytes, 1, size, file) == size;
    if (std::fclose(file) != 0 || !written) std::abort();
}

}  // namespace fuzz_folder
