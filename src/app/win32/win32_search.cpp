// The deck search on Windows: FindFirstFileW in the system's order, ".txt" in any letter case,
// regular files only. Apart from the window, so that a tool without one lists decks the same way.
//
// Services of the seam implemented here:
//   [x] platformDeckSearchBegin, DeckSearchNext, DeckSearchEnd
#include <windows.h>

#include "app/win32/win32_text.h"
#include "platform/platform.h"

namespace {

struct DeckSearch {
    HANDLE handle = INVALID_HANDLE_VALUE;  // the search under way, or INVALID_HANDLE_VALUE
    bool firstPending = false;             // the first match is not yet handed out
    WIN32_FIND_DATAW found;
    char foundName[MAX_PATH * 3 + 1];      // the last name handed out, in UTF-8
};

DeckSearch search;

// A deck of the search: a regular file whose name ends in ".txt" (a pattern match on the
// name's short form alone, such as "notes.txt1", does not count).
bool isDeckEntry(const WIN32_FIND_DATAW& found)
{
    if (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) return false;
    int length = lstrlenW(found.cFileName);
    return length >= 4 && lstrcmpiW(found.cFileName + length - 4, L".txt") == 0;
}

}  // namespace

bool platformDeckSearchBegin()
{
    platformDeckSearchEnd();
    search.handle = FindFirstFileW(L"*.txt", &search.found);
    if (search.handle == INVALID_HANDLE_VALUE) return false;
    while (!isDeckEntry(search.found))
        if (!FindNextFileW(search.handle, &search.found)) {
            platformDeckSearchEnd();
            return false;
        }
    search.firstPending = true;
    return true;
}

const char* platformDeckSearchNext()
{
    if (search.handle == INVALID_HANDLE_VALUE) return nullptr;
    if (!search.firstPending) {
        do {
            if (!FindNextFileW(search.handle, &search.found)) return nullptr;
        } while (!isDeckEntry(search.found));
    }
    search.firstPending = false;
    narrowToUtf8(search.found.cFileName, search.foundName, sizeof search.foundName);
    return search.foundName;
}

void platformDeckSearchEnd()
{
    if (search.handle != INVALID_HANDLE_VALUE) FindClose(search.handle);
    search.handle = INVALID_HANDLE_VALUE;
    search.firstPending = false;
}
