// zelvo-deck on Windows: output as UTF-16 to a console (WriteConsoleW, so any console shows
// the text whatever its code page), as UTF-8 without a byte-order mark to a file or a pipe; and
// moving into a deck's folder through the W functions, so any name opens.
#include <windows.h>

#include "app/deck_tool/deck_tool.h"
#include "app/win32/win32_text.h"

namespace {

constexpr int WidePathSize = 32768;  // the longest path the W functions take, NUL included

wchar_t startFolder[WidePathSize];  // where the tool started; every deck's folder is entered from it
bool startKnown = false;

std::wstring widened(const std::string& utf8)
{
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &wide[0], n);
    return wide;
}

}  // namespace

void toolWrite(ToolStream stream, const std::string& utf8)
{
    HANDLE handle = GetStdHandle(stream == ToolOut ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE || utf8.empty()) return;
    DWORD mode = 0, written = 0;
    if (GetConsoleMode(handle, &mode)) {
        std::wstring wide = widened(utf8);
        WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
    } else {
        WriteFile(handle, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
    }
}

bool enterFolderOf(const std::string& path, std::string* name)
{
    if (!startKnown) startKnown = GetCurrentDirectoryW(WidePathSize, startFolder) > 0;
    size_t slash = path.find_last_of("/\\");
    if (slash == std::string::npos) {
        *name = path;
        return true;
    }
    *name = path.substr(slash + 1);
    // "C:\deck.txt" and "\deck.txt" keep the separator that makes them a root.
    std::string folder = path.substr(0, slash == 0 || (slash == 2 && path[1] == ':') ? slash + 1 : slash);
    return SetCurrentDirectoryW(widened(folder).c_str()) != 0;
}

void leaveFolder()
{
    if (startKnown) SetCurrentDirectoryW(startFolder);
}

std::string whyUnreadable(const std::string& path)
{
    DWORD attributes = GetFileAttributesW(widened(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return "no such file";
        if (error == ERROR_ACCESS_DENIED) return "no permission to reach it";
        return "could not be read";
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return "is a folder, not a deck";
    if (attributes & FILE_ATTRIBUTE_DEVICE) return "is no regular file";
    return "could not be read (no permission, or in use)";
}
