// zelvo-deck on POSIX systems: UTF-8 output, deck text shown through iconv's
// CP932, and moving into a deck's folder for its reading.
#include <fcntl.h>
#include <iconv.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "app/deck_tool/deck_tool.h"

namespace {

int startFolder = -1;  // where the tool started; every deck's folder is entered from it

}  // namespace

void toolWrite(ToolStream stream, const std::string& utf8)
{
    std::FILE* file = stream == ToolOut ? stdout : stderr;
    std::fwrite(utf8.data(), 1, utf8.size(), file);
}

std::string displayText(const char* cp932, size_t length)
{
    static iconv_t converter = iconv_open("UTF-8", "CP932");
    std::string out;
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        for (size_t i = 0; i < length; ++i)
            out += static_cast<unsigned char>(cp932[i]) < 0x80 ? cp932[i] : '?';
        return out;
    }
    char* in = const_cast<char*>(cp932);
    size_t left = length;
    char buffer[256];
    while (left > 0) {
        char* to = buffer;
        size_t room = sizeof buffer;
        size_t done = iconv(converter, &in, &left, &to, &room);
        out.append(buffer, static_cast<size_t>(to - buffer));
        if (done == static_cast<size_t>(-1) && errno != E2BIG) {
            // No character of CP932 (or cut off at the end): show it and go on after it.
            out += '?';
            ++in;
            --left;
            iconv(converter, nullptr, nullptr, nullptr, nullptr);
        }
    }
    return out;
}

bool enterFolderOf(const std::string& path, std::string* name)
{
    if (startFolder < 0) startFolder = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        *name = path;
        return true;
    }
    *name = path.substr(slash + 1);
    std::string folder = slash == 0 ? "/" : path.substr(0, slash);
    return chdir(folder.c_str()) == 0;
}

void leaveFolder()
{
    if (startFolder >= 0 && fchdir(startFolder) != 0) std::perror("zelvo-deck");
}
