// Deck text for showing: CP932 to UTF-8 through the program's own table, so every platform
// shows and refuses the same characters; bytes named in a note.
#include <algorithm>
#include <cstdio>

#include "app/deck_tool/deck_tool.h"
#include "deck/deck_encoding.h"

namespace {

constexpr size_t ChunkBytes = 256;  // input per conversion step; three output bytes each at most

}  // namespace

std::string displayText(const char* cp932, size_t length)
{
    std::string out;
    Cp932ToUtf8 conv;
    cp932ToUtf8Start(&conv, false);
    size_t base = 0, at = 0;  // where the converter started, and how far it has taken
    char buffer[3 * ChunkBytes];
    while (at < length) {
        size_t chunk = length - at < ChunkBytes ? length - at : ChunkBytes, used = 0;
        out.append(buffer, cp932ToUtf8(&conv, cp932 + at, chunk, &used, buffer, sizeof buffer));
        at += used;
        if (conv.error.status != ConvertOk) {
            // No character of CP932: "?" for its first byte, then on from the byte after it.
            out += '?';
            at = base = base + static_cast<size_t>(conv.error.offset) + 1;
            cp932ToUtf8Start(&conv, false);
        }
    }
    if (cp932ToUtf8Finish(&conv) != ConvertOk) out += '?';
    return out;
}

size_t firstInvalidCp932(const char* bytes, size_t length)
{
    Cp932ToUtf8 conv;
    cp932ToUtf8Start(&conv, false);
    char buffer[3 * ChunkBytes];
    for (size_t at = 0; at < length && conv.error.status == ConvertOk;) {
        size_t chunk = length - at < ChunkBytes ? length - at : ChunkBytes, used = 0;
        cp932ToUtf8(&conv, bytes + at, chunk, &used, buffer, sizeof buffer);
        at += used;
    }
    if (cp932ToUtf8Finish(&conv) != ConvertOk) return static_cast<size_t>(conv.error.offset);
    return std::string::npos;
}

std::string hexBytes(const std::string& bytes)
{
    std::string out;
    for (unsigned char b : bytes) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02X", b);
        out += (out.empty() ? "" : " ") + std::string(hex);
    }
    return out;
}

std::string utf8SequenceAt(const std::string& text, size_t at)
{
    const size_t n = static_cast<size_t>(utf8SequenceLength(static_cast<unsigned char>(text[at])));
    return text.substr(at, std::min(n, text.size() - at));
}
