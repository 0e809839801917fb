// Fuzz target for the deck's read path: the file read whole into memory and cut into reads
// there must give the very slots that reading the file 98 bytes at a time in text mode gives,
// byte by byte as a runtime stream delivers them. The reference below is that plain reader:
// one byte at a time, a CR LF pair as one LF, a read ending after its LF, after 98 bytes or at
// the end. A UTF-8 deck (a first input byte of 1 to 8 writes the input in UTF-8, read as CP932
// as far as it goes) is read by the reference through glibc's converter.
#include <iconv.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/scripted/scripted_platform.h"
#include "common/shared.h"
#include "deck/deck_encoding.h"
#include "deck/deck_stream.h"
#include "fuzz_folder.h"

namespace {

void require(bool property)
{
    if (!property) std::abort();
}

// The reference: text-mode reads of at most 98 bytes over `text`, until the stream ends or one
// more read than the table holds was needed.
struct Reads {
    std::vector<std::string> slots;
    bool overflowed = false;
};

Reads readByByte(const std::string& text)
{
    Reads r;
    size_t at = 0;
    bool atEnd = false;
    while (!atEnd) {
        if (r.slots.size() == LineSlotCount) {
            r.overflowed = true;
            break;
        }
        std::string slot;
        while (slot.size() < static_cast<size_t>(ReadChunkBytes)) {
            if (at == text.size()) {
                atEnd = true;
                break;
            }
            char c = text[at++];
            if (c == '\r' && at < text.size() && text[at] == '\n') c = text[at++];
            slot += c;
            if (c == '\n') break;
        }
        r.slots.push_back(slot);
    }
    return r;
}

// The program's path: the whole-file read, then the reads from memory.
Reads readInMemory(const char* name, DeckFile* file)
{
    Reads r;
    PlatformFile f = platformOpenRead(name);
    require(f != NoFile);
    deckFileRead(file, f);
    platformCloseRead(f);
    require(!file->failed);
    int length = 0;
    const char* text = deckFileLines(file, &length);
    DeckStream stream;
    deckStreamStart(&stream, text, length);
    static char slot[LineSlotSize];
    while (!stream.atEnd) {
        if (r.slots.size() == LineSlotCount) {
            r.overflowed = true;
            break;
        }
        int n = deckStreamReadLine(&stream, slot);
        r.slots.emplace_back(slot, static_cast<size_t>(n));
    }
    return r;
}

// glibc's converter drops the tag characters U+E0000 to U+E007F (F3 A0 80 80 to F3 A0 81 BF)
// without a word, where the load refuses them as characters CP932 cannot hold: a deck written
// back without them would have lost them. The reference refuses them too.
bool holdsTagCharacter(const std::string& utf8)
{
    for (size_t at = 0; (at = utf8.find("\xF3\xA0", at)) != std::string::npos; at += 2)
        if (at + 2 < utf8.size() && (utf8[at + 2] == '\x80' || utf8[at + 2] == '\x81')) return true;
    return false;
}

bool glibcToCp932(const std::string& utf8, std::string* out)
{
    if (holdsTagCharacter(utf8)) return false;
    iconv_t cd = iconv_open("CP932", "UTF-8");
    require(cd != reinterpret_cast<iconv_t>(-1));
    out->assign(utf8.size() + 8, '\0');
    char* src = const_cast<char*>(utf8.data());
    char* dst = &(*out)[0];
    size_t left = utf8.size(), room = out->size();
    bool ok = iconv(cd, &src, &left, &dst, &room) != static_cast<size_t>(-1) && left == 0;
    iconv_close(cd);
    out->resize(out->size() - room);
    return ok;
}

std::string inUtf8(const uint8_t* data, size_t size)
{
    std::string out(3 * size + 8, '\0');
    Cp932ToUtf8 conv;
    cp932ToUtf8Start(&conv, false);
    size_t used = 0;
    size_t made = cp932ToUtf8(&conv, reinterpret_cast<const char*>(data), size, &used, &out[0], out.size());
    out.resize(made);
    out.append(reinterpret_cast<const char*>(data) + used, size - used);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_folder::make("zelvo-fuzz-read");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_folder::enter();
    scripted::reset();
    std::string bytes(reinterpret_cast<const char*>(data), size);
    if (size > 0 && data[0] >= 1 && data[0] <= 8)
        bytes = (data[0] % 2 ? std::string(Utf8Bom) : std::string()) + inUtf8(data, size);
    fuzz_folder::writeFile("deck.txt", bytes.data(), bytes.size());

    static DeckFile file;
    Reads program = readInMemory("deck.txt", &file);
    require(file.sawNul == (std::memchr(bytes.data(), '\0', bytes.size()) != nullptr));
    DeckEncoding encoding = detectDeckEncoding(bytes.data(), bytes.size());
    require(file.encoding == encoding);
    std::string text = bytes;
    if (encoding != DeckCp932) {
        std::string body = encoding == DeckUtf8Bom ? bytes.substr(Utf8BomBytes) : bytes;
        bool converts = glibcToCp932(body, &text);
        require(converts == (file.toCp932.error.status == ConvertOk));
        if (!converts) {
            unlink("deck.txt");
            fuzz_folder::leave();
            return 0;  // refused by the load; nothing to compare
        }
    }
    Reads reference = readByByte(text);
    require(program.overflowed == reference.overflowed);
    require(program.slots == reference.slots);
    unlink("deck.txt");
    fuzz_folder::leave();
    return 0;
}
