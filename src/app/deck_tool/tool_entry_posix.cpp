// The entry point of zelvo-deck on POSIX systems: the arguments come as the bytes the shell gave
// (UTF-8 by convention) and go to the tool as they are.
#include <cstdio>

#include "app/deck_tool/deck_tool.h"

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    int code = runDeckTool(args);
    std::fflush(stdout);
    return code;
}
