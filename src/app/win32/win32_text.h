// Text at the edge of the Windows program: the core holds CP932 bytes (deck text, messages) and
// UTF-8 file names; every W function of the system takes UTF-16. These helpers convert into
// fixed caller buffers and always leave them NUL-terminated, cutting only between characters.
#pragma once

#include <windows.h>

namespace {

constexpr UINT CodePageJapanese = 932;

// Converts NUL-terminated `bytes` in `codePage` to UTF-16; returns the length without the NUL.
// Bytes that are no character of the code page show as the system's replacement character.
inline int widenFrom(UINT codePage, const char* bytes, wchar_t* out, int capacity)
{
    if (capacity <= 0) return 0;
    out[0] = L'\0';
    if (bytes == nullptr || bytes[0] == '\0') return 0;
    int needed = MultiByteToWideChar(codePage, 0, bytes, -1, nullptr, 0);
    if (needed <= 0) return 0;
    if (needed <= capacity) return MultiByteToWideChar(codePage, 0, bytes, -1, out, capacity) - 1;
    // Too long for the buffer: convert whole, then cut before a surrogate pair is split.
    wchar_t* whole = static_cast<wchar_t*>(HeapAlloc(GetProcessHeap(), 0, needed * sizeof(wchar_t)));
    if (whole == nullptr) return 0;
    MultiByteToWideChar(codePage, 0, bytes, -1, whole, needed);
    int length = capacity - 1;
    if (length > 0 && IS_HIGH_SURROGATE(whole[length - 1])) --length;
    CopyMemory(out, whole, length * sizeof(wchar_t));
    out[length] = L'\0';
    HeapFree(GetProcessHeap(), 0, whole);
    return length;
}

inline int widenCp932(const char* bytes, wchar_t* out, int capacity)
{
    return widenFrom(CodePageJapanese, bytes, out, capacity);
}

inline int widenUtf8(const char* bytes, wchar_t* out, int capacity)
{
    return widenFrom(CP_UTF8, bytes, out, capacity);
}

// Converts NUL-terminated UTF-16 to UTF-8 in `out` (at most `capacity` bytes with the NUL).
// A name too long for the buffer is cut after its last whole character.
inline int narrowToUtf8(const wchar_t* text, char* out, int capacity)
{
    if (capacity <= 0) return 0;
    out[0] = '\0';
    int length = 0;
    for (const wchar_t* p = text; *p != L'\0';) {
        int units = (IS_HIGH_SURROGATE(p[0]) && IS_LOW_SURROGATE(p[1])) ? 2 : 1;
        char piece[8];
        int bytes = WideCharToMultiByte(CP_UTF8, 0, p, units, piece, sizeof piece, nullptr, nullptr);
        if (bytes <= 0 || length + bytes > capacity - 1) break;
        CopyMemory(out + length, piece, bytes);
        length += bytes;
        p += units;
    }
    out[length] = '\0';
    return length;
}

}  // namespace
