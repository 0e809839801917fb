// The temporary files of a replacement: hidden, beside the file they replace, named after it,
// this host and this process, so that one left behind by a killed save can be told apart and
// removed later without touching anything else.
#pragma once

#include <sys/types.h>

#include <cstddef>

// Creates a new, unique temporary file for `base` in `folder` and puts its path into `path`
// (`capacity` bytes); returns its descriptor, or -1 when none can be created.
int createTempFile(const char* folder, const char* base, mode_t mode, char* path, size_t capacity);
// Removes the temporary files in `folder` that a save on this host left behind: only names of
// the pattern above that carry this host's name, only regular files, and only those whose
// process is no longer running. A running process's file, another host's and every other file
// stay.
void removeStaleTempFiles(const char* folder);
