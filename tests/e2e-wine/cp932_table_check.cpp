// Compares the program's own CP932 table with the system's code page 932 in both directions and
// prints every difference, one a line, so the Wine suite can hold them against the list of the
// differences we know and mean:
//   decode XXXX ours=U+YYYY system=none      (a code one side decodes and the other does not,
//   encode U+YYYY ours=XXXX system=none       or decodes or encodes differently)
// The system side is MultiByteToWideChar with MB_ERR_INVALID_CHARS and WideCharToMultiByte with
// WC_NO_BEST_FIT_CHARS, the strict forms; a summary goes to standard error. The differences we
// mean: our table also encodes the second Unicode form of the characters converters disagree on
// (and U+00A5, U+203E as 5C, 7E, as glibc does), and leaves out the system's 0x80 and the
// one-way mapping of its private-use characters U+F8F0 to U+F8F3.
#include <windows.h>

#include <cstdio>

#include "deck/deck_encoding.h"

namespace {

bool isLead(unsigned b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

int32_t systemDecode(unsigned code)
{
    char bytes[2];
    int n = 0;
    if (code > 0xFF) bytes[n++] = static_cast<char>(code >> 8);
    bytes[n++] = static_cast<char>(code);
    wchar_t wide[4];
    int got = MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, bytes, n, wide, 4);
    return got == 1 ? static_cast<int32_t>(static_cast<uint16_t>(wide[0])) : -1;
}

int32_t systemEncode(uint32_t u)
{
    wchar_t wide = static_cast<wchar_t>(u);
    char bytes[4];
    BOOL usedDefault = FALSE;
    int got = WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, &wide, 1, bytes, 4, nullptr, &usedDefault);
    if (got <= 0 || usedDefault) return -1;
    if (got == 1) return static_cast<unsigned char>(bytes[0]);
    return static_cast<unsigned char>(bytes[0]) << 8 | static_cast<unsigned char>(bytes[1]);
}

void side(const char* name, int32_t value, bool unicode)
{
    if (value < 0) std::printf(" %s=none", name);
    else std::printf(unicode ? " %s=U+%04X" : " %s=%04X", name, static_cast<unsigned>(value));
}

}  // namespace

int main()
{
    int decodes = 0, encodes = 0, differences = 0;
    for (unsigned code = 1; code <= 0xFFFF; ++code) {
        const bool pair = code > 0xFF;
        if (pair ? !isLead(code >> 8) || (code & 0xFF) < 0x40 : isLead(code))
            continue;
        int32_t ours = cp932CodeToUnicode(code), system = systemDecode(code);
        decodes += ours >= 0;
        if (ours == system) continue;
        ++differences;
        std::printf("decode %04X", code);
        side("ours", ours, true);
        side("system", system, true);
        std::printf("\n");
    }
    for (uint32_t u = 1; u <= 0xFFFF; ++u) {
        if (u >= 0xD800 && u <= 0xDFFF) continue;
        int32_t ours = unicodeToCp932Code(u), system = systemEncode(u);
        encodes += ours >= 0;
        if (ours == system) continue;
        ++differences;
        std::printf("encode U+%04X", static_cast<unsigned>(u));
        side("ours", ours, false);
        side("system", system, false);
        std::printf("\n");
    }
    std::fprintf(stderr, "our table decodes %d codes and encodes %d characters; %d differences\n",
                 decodes, encodes, differences);
    return 0;
}
