// The Windows program's file services: deck files (read, identity, atomic replacement), the
// profile file through the system's own profile service, and the clock. Names
// arrive as UTF-8 and go to the W functions as UTF-16, so any name the folder holds opens.
//
// Services of the seam implemented here:
//   [x] platformOpenRead, Read, StampOf, CloseRead, IsSeparateFile, ReplaceFile,
//       ClearStaleTempFiles (the temporary files: win32_temp.cpp)
//   [x] platformProfileGetInt, ProfileWriteString: the system's profile service, which writes
//       in place (not through a temporary file as the Linux program does)
//   [x] platformProfileBeginReading, ProfileEndReading: nothing to do (the system's service
//       reads key by key)
//   [x] platformTimeSeconds
#include <windows.h>

#include <cstring>
#include <cwchar>
#include <ctime>

#include "app/win32/win32_paths.h"
#include "app/win32/win32_temp.h"
#include "app/win32/win32_text.h"
#include "common/content_hash.h"
#include "platform/platform.h"

namespace {

// Attributes a replaced deck keeps; read-only never gets here (such a deck is not replaced).
constexpr DWORD KeptAttributes =
    FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
    FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

bool stampOfHandle(HANDLE file, FileStamp* stamp)
{
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(file, &info)) return false;
    stamp->valid = true;
    stamp->size = (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    stamp->modified = static_cast<int64_t>(
        (static_cast<uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
        info.ftLastWriteTime.dwLowDateTime);
    stamp->fileId = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    stamp->volume = info.dwVolumeSerialNumber;
    // The change time moves with every change of the file, and no program can set it back.
    FILE_BASIC_INFO basic;
    stamp->changed = GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic)
                         ? static_cast<int64_t>(basic.ChangeTime.QuadPart)
                         : 0;
    return true;
}

// The identity of the file called `name` now; false when it cannot be opened.
bool stampOfName(const wchar_t* name, FileStamp* stamp)
{
    HANDLE file = CreateFileW(name, FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    bool known = stampOfHandle(file, stamp);
    CloseHandle(file);
    return known;
}

// Reads the file `name` through while it is still the file `identity`, handing each chunk to
// `take`, which returns false to stop. Returns whether every byte was read and taken; `now`
// (may be null) receives the file's identity as it is.
template <typename Take>
bool readWhileSame(const wchar_t* name, const FileStamp& identity, FileStamp* now, Take&& take)
{
    HANDLE file = CreateFileW(name, GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    FileStamp stamp{};
    bool same = stampOfHandle(file, &stamp) && sameIdentity(stamp, identity);
    if (now) *now = stamp;
    static char buffer[65536];
    DWORD done = 0;
    while (same) {
        if (!ReadFile(file, buffer, sizeof buffer, &done, nullptr)) same = false;
        else if (done == 0) break;
        else same = take(buffer, static_cast<size_t>(done));
    }
    CloseHandle(file);
    return same;
}

// Whether the file `name` holds bytes of the hash `expected`, still being the file `identity`.
bool holdsContent(const wchar_t* name, const FileStamp& identity, uint64_t expected)
{
    HashOfChunks read;
    return readWhileSame(name, identity, nullptr, read) && read.hash == expected;
}

// Whether the file `name`, still the file `identity`, holds exactly `bytes`; `now` receives its
// identity as it is.
bool holdsExactly(const wchar_t* name, const FileStamp& identity, const char* bytes, size_t length,
                  FileStamp* now)
{
    SameAsBytes read{bytes, length};
    return readWhileSame(name, identity, now, read) && read.at == length;
}

// The deck must still be the file that was read. A change time that moved with all else equal
// (new attributes, a new link, an edit whose time was put back) is a reason to look at the
// bytes: only other bytes are an edit.
bool stillExpected(const wchar_t* name, const FileStamp& expected)
{
    FileStamp now{};
    if (!stampOfName(name, &now) || !sameIdentity(now, expected)) return false;
    return now.changed == expected.changed || holdsContent(name, now, expected.contentHash);
}

// The folder part of `name` ("." for a bare name), where the temporary file must live so that
// the final rename stays within one volume.
void folderOf(const wchar_t* name, wchar_t* folder, int capacity)
{
    int cut = -1;
    for (int i = 0; name[i] != L'\0'; ++i)
        if (name[i] == L'\\' || name[i] == L'/') cut = i;
    if (cut < 0 || cut + 1 >= capacity) {
        lstrcpynW(folder, L".", capacity);
        return;
    }
    lstrcpynW(folder, name, cut + 2);  // keeps the separator, so "C:\" stays a root
}

// The file part of `name`.
const wchar_t* baseOf(const wchar_t* name)
{
    const wchar_t* base = name;
    for (const wchar_t* c = name; *c != L'\0'; ++c)
        if (*c == L'\\' || *c == L'/') base = c + 1;
    return base;
}

bool writeAll(HANDLE file, const char* bytes, size_t length)
{
    while (length > 0) {
        DWORD chunk = length > (1u << 30) ? (1u << 30) : static_cast<DWORD>(length);
        DWORD done = 0;
        if (!WriteFile(file, bytes, chunk, &done, nullptr) || done != chunk) return false;
        bytes += done;
        length -= done;
    }
    return true;
}

// Writes `bytes` into the temporary file `temp` (already created empty) and flushes it.
bool fillTemporary(const wchar_t* temp, const char* bytes, size_t length, DWORD attributes)
{
    HANDLE file = CreateFileW(temp, GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    bool ok = writeAll(file, bytes, length) && FlushFileBuffers(file);
    ok = CloseHandle(file) && ok;
    if (ok && attributes != 0) ok = SetFileAttributesW(temp, attributes);
    return ok;
}

// The full path of a profile file, so that the profile service never looks for a relative
// name in the system folder.
void profilePath(const char* path, wchar_t* full, int capacity)
{
    wchar_t relative[WideNameSize];
    widenUtf8(path, relative, WideNameSize);
    DWORD length = GetFullPathNameW(relative, capacity, full, nullptr);
    if (length == 0 || length >= static_cast<DWORD>(capacity)) lstrcpynW(full, relative, capacity);
}

}  // namespace

// ---- Deck files ------------------------------------------------------------------------------

PlatformFile platformOpenRead(const char* name)
{
    wchar_t wide[WideNameSize];
    if (widenUtf8(name, wide, WideNameSize) == 0) return NoFile;
    HANDLE file = CreateFileW(wide, GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) return NoFile;
    if (GetFileType(file) != FILE_TYPE_DISK) {  // a device name such as CON or NUL
        CloseHandle(file);
        return NoFile;
    }
    return reinterpret_cast<PlatformFile>(file);
}

int platformRead(PlatformFile file, char* buffer, int capacity)
{
    DWORD done = 0;
    if (capacity <= 0) return 0;
    if (!ReadFile(reinterpret_cast<HANDLE>(file), buffer, static_cast<DWORD>(capacity), &done,
                  nullptr))
        return -1;
    return static_cast<int>(done);
}

bool platformStampOf(PlatformFile file, FileStamp* stamp)
{
    return stampOfHandle(reinterpret_cast<HANDLE>(file), stamp);
}

void platformCloseRead(PlatformFile file)
{
    if (file != NoFile) CloseHandle(reinterpret_cast<HANDLE>(file));
}

void platformClearStaleTempFiles(const char* name)
{
    wchar_t wide[WideNameSize], target[WideNameSize], folder[WideNameSize];
    if (widenUtf8(name, wide, WideNameSize) == 0) return;
    finalPathOf(wide, target, WideNameSize);
    folderOf(target, folder, WideNameSize);
    removeStaleTempFiles(folder);
}

bool platformIsSeparateFile(const char* name, const FileStamp* other)
{
    wchar_t wide[WideNameSize];
    if (widenUtf8(name, wide, WideNameSize) == 0) return false;
    // The name itself, not what a link names.
    HANDLE file = CreateFileW(wide, FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND;
    }
    BY_HANDLE_FILE_INFORMATION info;
    bool known = GetFileInformationByHandle(file, &info) != 0;
    CloseHandle(file);
    if (!known || info.nNumberOfLinks > 1 ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)))
        return false;
    uint64_t index = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    return other == nullptr || !other->valid || index != other->fileId ||
           info.dwVolumeSerialNumber != other->volume;
}

ReplaceResult platformReplaceFile(const char* name, const char* bytes, size_t length,
                                  const FileStamp* expected, FileStamp* written)
{
    wchar_t given[WideNameSize], target[WideNameSize], folder[WideNameSize], temp[WideNameSize];
    if (widenUtf8(name, given, WideNameSize) == 0) return ReplaceFailed;
    // Through a link the file that was read changes, and the link stays a link.
    finalPathOf(given, target, WideNameSize);
    bool checked = expected != nullptr && expected->valid;
    // A save that would write the bytes the deck holds already writes nothing.
    uint64_t hash = contentHash(ContentHashStart, bytes, length);
    FileStamp now{};
    if (checked && expected->size == length && expected->contentHash == hash &&
        stillExpected(target, *expected) && holdsExactly(target, *expected, bytes, length, &now)) {
        if (written != nullptr) {
            *written = now;
            written->contentHash = hash;
        }
        return ReplaceDone;
    }
    DWORD attributes = GetFileAttributesW(target);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        if (checked) return ReplaceChanged;  // the deck that was read is gone
        attributes = 0;
    } else if (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) {
        return ReplaceFailed;
    }
    folderOf(target, folder, WideNameSize);
    removeStaleTempFiles(folder);
    if (!createTempFile(folder, baseOf(target), temp, WideNameSize)) return ReplaceFailed;
    ReplaceResult result = ReplaceFailed;
    if (!fillTemporary(temp, bytes, length, attributes & KeptAttributes)) {
        result = ReplaceFailed;
    } else if (checked && !stillExpected(target, *expected)) {
        result = ReplaceChanged;
    } else if (MoveFileExW(temp, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        result = ReplaceDone;
    }
    if (result != ReplaceDone) {
        DeleteFileW(temp);
        return result;
    }
    // The identity after the rename, so the next save of the same load finds the deck as this
    // one left it.
    if (written != nullptr) {
        if (!stampOfName(target, written)) written->valid = false;
        written->contentHash = hash;
    }
    return ReplaceDone;
}

// ---- Profile file ----------------------------------------------------------------------------

int platformProfileGetInt(const char* section, const char* key, int defaultValue,
                          const char* path)
{
    wchar_t wideSection[256], wideKey[256], full[WideNameSize];
    widenUtf8(section, wideSection, 256);
    widenUtf8(key, wideKey, 256);
    profilePath(path, full, WideNameSize);
    return static_cast<int>(GetPrivateProfileIntW(wideSection, wideKey, defaultValue, full));
}

void platformProfileWriteString(const char* section, const char* key, const char* value,
                                const char* path)
{
    wchar_t wideSection[256], wideKey[256], wideValue[256], full[WideNameSize], stored[256];
    widenUtf8(section, wideSection, 256);
    widenUtf8(key, wideKey, 256);
    widenUtf8(value, wideValue, 256);
    profilePath(path, full, WideNameSize);
    // A key that already holds the text is not written: the file and its time stay. The
    // default is no text a value can have, so a missing key is always written. The texts are
    // compared unit by unit: the locale's comparison (lstrcmpW) gives some characters no weight
    // and so can take texts that differ for equal.
    const wchar_t missing[] = L"\x01";
    GetPrivateProfileStringW(wideSection, wideKey, missing, stored, 256, full);
    if (std::wcscmp(stored, wideValue) == 0) return;
    WritePrivateProfileStringW(wideSection, wideKey, wideValue, full);
}

// The system's profile service reads key by key.
void platformProfileBeginReading(const char*) {}
void platformProfileEndReading() {}

// ---- Clock ---------------------------------------------------------------------------------------

uint32_t platformTimeSeconds() { return static_cast<uint32_t>(std::time(nullptr)); }
