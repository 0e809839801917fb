// The entry point of zelvo-deck on Windows: a console program whose arguments come as UTF-16
// (wmain), so any file name reaches the tool; it takes them as UTF-8.
#include <windows.h>

#include "app/deck_tool/deck_tool.h"
#include "app/win32/win32_text.h"

int wmain(int argc, wchar_t** argv)
{
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        int n = WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, nullptr, 0, nullptr, nullptr);
        std::string arg(static_cast<size_t>(n > 0 ? n : 1), '\0');
        if (n > 0) WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, &arg[0], n, nullptr, nullptr);
        arg.resize(arg.size() - 1);  // the NUL
        args.push_back(arg);
    }
    return runDeckTool(args);
}
