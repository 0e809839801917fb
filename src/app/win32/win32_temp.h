// The temporary files of a deck's replacement on Windows: beside the deck, named after it, this
// computer and this process (".BASE@HOST.PID.N.zelvo.tmp", as on Linux), so that one left
// behind by a killed save can be told apart and removed later without touching anything else.
#pragma once

#include <windows.h>

// Creates a new, empty temporary file for the file `base` in `folder` (a folder path, with or
// without its final separator) and puts its path into `path`; false when none can be created.
bool createTempFile(const wchar_t* folder, const wchar_t* base, wchar_t* path, int capacity);
// Removes the temporary files in `folder` that a save on this computer left behind: only names
// of the pattern above with this computer's name, only plain files, and only those whose
// process is no longer running.
void removeStaleTempFiles(const wchar_t* folder);
