// The deck lock of the Windows program: LockFileEx on ".NAME.lock" beside the deck, a hidden,
// empty file of its own, held from the load until the chooser is shown again. The system keeps
// such locks for network shares and across log-in sessions, and drops them with the process.
//
// Services of the seam implemented here:
//   [x] platformLockDeck, UnlockDeck
#include <windows.h>

#include "app/win32/win32_paths.h"
#include "app/win32/win32_text.h"
#include "platform/platform.h"

namespace {

HANDLE heldLock = INVALID_HANDLE_VALUE;  // the lock file whose lock this process holds

// ".NAME.lock" in the folder of the file the deck name leads to, so that two paths to one deck
// meet at one lock file. False when the name leads to no deck file (the load refuses it anyway,
// and no lock file is made for it) or does not fit.
bool lockFileName(const char* deck, wchar_t* lockName, int capacity)
{
    wchar_t given[WideNameSize], path[WideNameSize];
    if (widenUtf8(deck, given, WideNameSize) == 0) return false;
    finalPathOf(given, path, WideNameSize);
    DWORD attributes = GetFileAttributesW(path);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
    int cut = 0;
    for (int i = 0; path[i] != L'\0'; ++i)
        if (path[i] == L'\\' || path[i] == L'/') cut = i + 1;
    int length = lstrlenW(path);
    if (length + 7 >= capacity) return false;  // the dot, ".lock" and the NUL
    lstrcpynW(lockName, path, cut + 1);
    lstrcatW(lockName, L".");
    lstrcatW(lockName, path + cut);
    lstrcatW(lockName, L".lock");
    return true;
}

// Opens the lock file for reading and writing, or only for reading where the user may not write
// it (either can hold the lock); creates it hidden when missing.
HANDLE openLockFile(const wchar_t* lockName)
{
    constexpr DWORD Share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    HANDLE file = CreateFileW(lockName, GENERIC_READ | GENERIC_WRITE, Share, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        file = CreateFileW(lockName, GENERIC_READ, Share, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE && GetFileType(file) != FILE_TYPE_DISK) {
        CloseHandle(file);
        return INVALID_HANDLE_VALUE;
    }
    return file;
}

}  // namespace

DeckLockResult platformLockDeck(const char* name)
{
    platformUnlockDeck();  // a load never finds this process's own earlier lock in its way
    wchar_t lockName[WideNameSize];
    HANDLE file = lockFileName(name, lockName, WideNameSize) ? openLockFile(lockName)
                                                              : INVALID_HANDLE_VALUE;
    if (file == INVALID_HANDLE_VALUE) return DeckNoLock;
    OVERLAPPED at = {};  // the first byte; a lock may lie beyond the end of the empty file
    if (LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
        heldLock = file;
        return DeckLocked;
    }
    bool heldElsewhere = GetLastError() == ERROR_LOCK_VIOLATION;
    CloseHandle(file);
    return heldElsewhere ? DeckInUse : DeckNoLock;
}

void platformUnlockDeck()
{
    if (heldLock == INVALID_HANDLE_VALUE) return;
    OVERLAPPED at = {};
    UnlockFileEx(heldLock, 0, 1, 0, &at);
    CloseHandle(heldLock);
    heldLock = INVALID_HANDLE_VALUE;
}
