// Temporary files of a replacement: ".BASE@HOST.PID.N.zelvo.tmp". The last "@" of a name starts
// its computer's name, which holds no "@".
#include "app/win32/win32_temp.h"

namespace {

constexpr int TempAttempts = 100;
constexpr int HostNameSize = MAX_COMPUTERNAME_LENGTH + 1;
const wchar_t TempEnding[] = L".zelvo.tmp";

// Goes up with each name tried, whether or not the file was made, so a retry or a later save of
// this process gets a fresh N.
unsigned tempCounter = 0;

const wchar_t* hostName()
{
    static wchar_t name[HostNameSize] = L"";
    if (name[0] != L'\0') return name;
    DWORD size = HostNameSize;
    if (!GetComputerNameW(name, &size) || name[0] == L'\0') lstrcpynW(name, L"localhost", HostNameSize);
    // An "@" here would move the last "@" that processOfTempName searches for, and a slash would
    // split the path. Both sides use this cleaned name, so they still match.
    for (wchar_t* c = name; *c != L'\0'; ++c)
        if (*c == L'@' || *c == L'\\' || *c == L'/') *c = L'_';
    return name;
}

// `folder` and `name` joined by one separator.
bool joined(const wchar_t* folder, const wchar_t* name, wchar_t* path, int capacity)
{
    int length = lstrlenW(folder);
    bool separated = length > 0 && (folder[length - 1] == L'\\' || folder[length - 1] == L'/');
    // The two ones stand for the separator and the NUL: folder "C:\d" and a name of 5 units need 4
    // + 1 + 5 + 1 = 11.
    if (length + 1 + lstrlenW(name) + 1 > capacity) return false;
    lstrcpyW(path, folder);
    if (!separated) lstrcatW(path, L"\\");
    lstrcatW(path, name);
    return true;
}

// Reads decimal digits up to `stop`; false when there are none or anything else comes first.
bool readNumber(const wchar_t** text, wchar_t stop, DWORD* value)
{
    const wchar_t* p = *text;
    if (*p < L'0' || *p > L'9') return false;
    unsigned long long number = 0;
    for (; *p >= L'0' && *p <= L'9'; ++p) {
        number = number * 10 + static_cast<unsigned>(*p - L'0');
        // Checked after each digit, so the 64-bit number cannot overflow however long the run is;
        // 4294967295 passes, 4294967296 is refused.
        if (number > 0xFFFFFFFFull) return false;
    }
    if (*p != stop) return false;
    *value = static_cast<DWORD>(number);
    *text = p + 1;
    return true;
}

// The process id in a temporary name of this computer, or 0 when the name is no such name.
DWORD processOfTempName(const wchar_t* name)
{
    const wchar_t* at = nullptr;
    for (const wchar_t* c = name; *c != L'\0'; ++c)
        if (*c == L'@') at = c;
    if (name[0] != L'.' || at == nullptr || at == name + 1) return 0;
    const wchar_t* host = hostName();
    int hostLength = lstrlenW(host);
    // The length test comes first, so that the unit after the host name exists when it is compared
    // with the dot.
    if (lstrlenW(at + 1) <= hostLength ||
        CompareStringOrdinal(at + 1, hostLength, host, hostLength, TRUE) != CSTR_EQUAL ||
        at[1 + hostLength] != L'.')
        return 0;
    const wchar_t* rest = at + 2 + hostLength;
    DWORD pid = 0, counter = 0;
    if (!readNumber(&rest, L'.', &pid) || !readNumber(&rest, L'.', &counter)) return 0;
    return lstrcmpW(rest - 1, TempEnding) == 0 ? pid : 0;
}

// A process that cannot be looked at counts as running: its file is never touched.
bool processRunning(DWORD pid)
{
    if (pid == GetCurrentProcessId()) return true;
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    // This error means that no process has the id; others, such as a denied access, leave it
    // counted as running.
    if (process == nullptr) return GetLastError() != ERROR_INVALID_PARAMETER;
    DWORD code = 0;
    // An ended process can still be opened while someone holds a handle to it, so the exit code
    // decides.
    bool running = !GetExitCodeProcess(process, &code) || code == STILL_ACTIVE;
    CloseHandle(process);
    return running;
}

}  // namespace

bool createTempFile(const wchar_t* folder, const wchar_t* base, wchar_t* path, int capacity)
{
    for (int attempt = 0; attempt < TempAttempts; ++attempt) {
        wchar_t name[400];
        wsprintfW(name, L".%.100s@%s.%lu.%u%s", base, hostName(), GetCurrentProcessId(),
                  tempCounter++, TempEnding);
        if (!joined(folder, name, path, capacity)) return false;
        // CREATE_NEW makes the check and the creation one step, so two processes cannot both take
        // a name.
        HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            CloseHandle(file);
            return true;
        }
        // Only a taken name is worth another try.
        if (GetLastError() != ERROR_FILE_EXISTS) return false;
    }
    return false;
}

void removeStaleTempFiles(const wchar_t* folder)
{
    wchar_t pattern[1024], path[1024];
    if (!joined(folder, L".*.zelvo.tmp", pattern, 1024)) return;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(pattern, &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        // The continue still runs the loop's FindNextFileW, so the search moves on.
        if (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT |
                                      FILE_ATTRIBUTE_DEVICE))
            continue;
        DWORD pid = processOfTempName(found.cFileName);
        if (pid != 0 && !processRunning(pid) && joined(folder, found.cFileName, path, 1024))
            DeleteFileW(path);
    } while (FindNextFileW(search, &found));
    FindClose(search);
}
