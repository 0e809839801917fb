// Paths at the edge of the Windows program: the file a name leads to, for the services that must
// meet at one file whatever path named it (the save of a deck, the deck's lock).
#pragma once

#include <windows.h>

namespace {

constexpr int WideNameSize = 1024;  // UTF-16 units of a converted name, NUL included

// The path of the file `name` leads to (through a link, the file it names). `out` keeps `name`
// when the file cannot be opened (a new file) or its path cannot be told.
inline void finalPathOf(const wchar_t* name, wchar_t* out, int capacity)
{
    lstrcpynW(out, name, capacity);
    HANDLE file = CreateFileW(name, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    wchar_t final[WideNameSize];
    DWORD length = GetFinalPathNameByHandleW(file, final, WideNameSize, FILE_NAME_NORMALIZED);
    CloseHandle(file);
    if (length == 0 || length >= static_cast<DWORD>(WideNameSize)) return;
    // "\\?\C:\..." and "\\?\UNC\server\..." back to the ordinary forms, which the
    // temporary-file service takes.
    const wchar_t* plain = final;
    if (CompareStringOrdinal(final, 8, L"\\\\?\\UNC\\", 8, TRUE) == CSTR_EQUAL) {
        final[6] = L'\\';
        plain = final + 6;
    } else if (CompareStringOrdinal(final, 4, L"\\\\?\\", 4, FALSE) == CSTR_EQUAL) {
        plain = final + 4;
    }
    lstrcpynW(out, plain, capacity);
}

}  // namespace
