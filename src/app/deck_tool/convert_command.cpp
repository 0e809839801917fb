// zelvo-deck convert: rewrites a deck in UTF-8 or in CP932 without losing a byte of its meaning.
// The conversion is the program's own (the table it reads UTF-8 decks with); the file is replaced
// through the program's atomic replacement, under the program's deck lock, or not at all.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/deck_tool/deck_reading.h"
#include "app/deck_tool/deck_tool.h"
#include "deck/deck_encoding.h"
#include "platform/platform.h"

namespace {

const char ConvertHelp[] =
    "usage: zelvo-deck convert --to utf-8|cp932 [--bom] FILE...\n"
    "\n"
    "Rewrites each deck in the other encoding, keeping its history lines, its line endings and\n"
    "its permissions. A character the target cannot hold, or a Shift-JIS (CP932) code that would\n"
    "not come back the same, stops the conversion of that file with its line, and the file is\n"
    "left as it was. A file already in the target encoding is left as it is (with --bom, a UTF-8\n"
    "file without the mark gets it). A deck the program\n"
    "has open is refused.\n"
    "\n"
    "  --to utf-8|cp932  the encoding to write\n"
    "  --bom             with --to utf-8: begin the file with a byte-order mark\n"
    "  --help            this text\n";

// ok stays false until a conversion has run to its end, so a failed result carries a filled `why`
// and empty `bytes`. `why` begins with the line number; convertInFolder puts the path and a colon
// in front of it.
struct Converted {
    bool ok = false;
    std::string bytes;  // the new file
    std::string why;    // when not ok: FILE:LINE: error: ... without the name
};

std::string codePointName(uint32_t u)
{
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(u));
    return text;
}

// encodeUtf8 fills the buffer and returns the length before the string constructor runs, so the
// copy sees the finished bytes. Four bytes hold the longest UTF-8 sequence.
std::string utf8Of(uint32_t u)
{
    char bytes[4];
    return std::string(bytes, encodeUtf8(u, bytes));
}

// Checks nothing, so `s` must be one complete, valid UTF-8 sequence. The length picks the mask for
// the lead byte, then each further byte adds six bits: E3 81 82 gives 3, then 3 << 6 | 1 = 0xC1,
// then 0xC1 << 6 | 2 = 0x3042.
uint32_t decodeSequence(const std::string& s)
{
    unsigned char b = static_cast<unsigned char>(s[0]);
    uint32_t u = s.size() == 1 ? b : s.size() == 2 ? b & 0x1F : s.size() == 3 ? b & 0x0F : b & 0x07;
    for (size_t i = 1; i < s.size(); ++i) u = u << 6 | (static_cast<unsigned char>(s[i]) & 0x3F);
    return u;
}

std::string lineText(uint32_t line) { return std::to_string(line); }

Converted toUtf8(const std::string& raw, bool bom)
{
    Converted result;
    Cp932ToUtf8 conv;
    cp932ToUtf8Start(&conv, true);
    // One CP932 byte can grow to three in UTF-8 (the half-width katakana B1 becomes EF BD B1),
    // hence the factor of three. The whole file goes through in a single call, so the buffer has
    // to hold the worst case.
    std::string out(raw.size() * 3 + Utf8BomBytes, '\0');
    size_t used = 0;
    size_t made = cp932ToUtf8(&conv, raw.data(), raw.size(), &used, &out[0], out.size());
    cp932ToUtf8Finish(&conv);
    const ConvertError& e = conv.error;
    // Several CP932 codes can stand for one character, and only one of them comes back from
    // Unicode. In the usual table 0x8790 and 0x81E0 both mean U+2252, which returns as 0x81E0, so
    // a deck with 87 90 would not survive a trip there and back. The lookup is repeated here to
    // name both codes in the message.
    if (e.status == ConvertNoRoundTrip) {
        unsigned code = static_cast<unsigned char>(raw[e.offset]) << 8 | static_cast<unsigned char>(raw[e.offset + 1]);
        int32_t u = cp932CodeToUnicode(code);
        int32_t back = unicodeToCp932Code(static_cast<uint32_t>(u));
        char codes[32];
        std::snprintf(codes, sizeof codes, "0x%04X", static_cast<unsigned>(back));
        result.why = lineText(e.line) + ": error: the Shift-JIS (CP932) code " + hexBytes(raw.substr(e.offset, 2)) +
                     " is " + codePointName(static_cast<uint32_t>(u)) + " (UTF-8 " + hexBytes(utf8Of(static_cast<uint32_t>(u))) +
                     "), which would come back as the code " + codes +
                     ", not as itself; nothing was written (write the character with the code " + codes + " first)";
        return result;
    }
    if (e.status != ConvertOk) {
        // A bad byte may be the last one in the file: with 10 bytes and offset 9 this gives 1, so
        // the message counts no byte past the end.
        size_t n = std::min<size_t>(2, raw.size() - e.offset);
        result.why = lineText(e.line) + ": error: the bytes " + hexBytes(raw.substr(e.offset, n)) +
                     " are no Shift-JIS (CP932) character, so there is nothing to write for them in "
                     "UTF-8; nothing was written";
        return result;
    }
    result.ok = true;
    // `out` was sized for the worst case, so it is cut to the bytes really made. The mark goes in
    // front here, which is why convertInFolder must not add another when `bom` is set.
    result.bytes = (bom ? std::string(Utf8Bom) : std::string()) + out.substr(0, made);
    return result;
}

Converted toCp932(const std::string& raw)
{
    Converted result;
    Utf8ToCp932 conv;
    utf8ToCp932Start(&conv, true);
    // CP932 text is never longer than its UTF-8 form: ASCII stays at one byte, and a sequence of
    // two or more bytes becomes at most two. The input size is therefore room enough.
    std::string out(raw.size() + 2, '\0');
    size_t used = 0;
    size_t made = utf8ToCp932(&conv, raw.data(), raw.size(), &used, &out[0], out.size());
    utf8ToCp932Finish(&conv);
    const ConvertError& e = conv.error;
    // Here the sequence is a valid character that merely lacks a CP932 code, so it can be decoded
    // and quoted. The other errors below print hex only, because their bytes need not form a
    // character.
    if (e.status == ConvertNotInCp932) {
        std::string sequence = utf8SequenceAt(raw, e.offset);
        result.why = lineText(e.line) + ": error: the character " + codePointName(decodeSequence(sequence)) +
                     " (UTF-8 " + hexBytes(sequence) + ", \"" + sequence +
                     "\") has no Shift-JIS (CP932) form; nothing was written";
        return result;
    }
    if (e.status != ConvertOk) {
        result.why = lineText(e.line) + ": error: the bytes " + hexBytes(utf8SequenceAt(raw, e.offset)) +
                     " are no UTF-8 character; nothing was written";
        return result;
    }
    result.ok = true;
    result.bytes = out.substr(0, made);
    return result;
}

const char* encodingName(DeckEncoding encoding)
{
    return encoding == DeckCp932 ? "Shift-JIS (CP932)" : "UTF-8";
}

// The file's bytes and its identity as read, through the file services the load uses.
bool readWhole(const char* name, std::string* raw, FileStamp* stamp)
{
    PlatformFile file = platformOpenRead(name);
    if (file == NoFile) return false;
    // The stamp comes from the open file before its bytes are read. convertInFolder hands it to
    // platformReplaceFile, so that a change made after this point can be noticed.
    if (!platformStampOf(file, stamp)) *stamp = FileStamp{};
    char buffer[65536];
    int n = 0;
    // The `<=` lets the loop read past the limit, so the caller can tell a file of exactly
    // RawBytesKept bytes, which is accepted, from a bigger one. `raw` must come in empty, since
    // the bytes are appended and its size is what counts.
    while (raw->size() <= RawBytesKept && (n = platformRead(file, buffer, sizeof buffer)) > 0)
        raw->append(buffer, static_cast<size_t>(n));
    platformCloseRead(file);
    // Zero is the end of the file and a negative count is a failed read. Stopping at the size
    // limit leaves `n` positive, so a file that is too big still counts as read and is refused by
    // the caller.
    return n >= 0;
}

// Converts one file in its own folder; returns the exit code for it.
int convertInFolder(const std::string& path, const std::string& name, bool toUtf8Target, bool bom)
{
    std::string raw;
    FileStamp stamp{};
    if (!readWhole(name.c_str(), &raw, &stamp)) {
        toolWrite(ToolErr, path + ": error: cannot be read: " + whyUnreadable(name) + "\n");
        return ExitUnreadable;
    }
    if (raw.size() > RawBytesKept || raw.find('\0') != std::string::npos) {
        toolWrite(ToolErr, path + ": error: " + (raw.size() > RawBytesKept ? "far too big" : "holds a NUL byte") +
                               " for a deck; nothing was written\n");
        return ExitProblems;
    }
    const DeckEncoding encoding = detectDeckEncoding(raw.data(), raw.size());
    // Pure ASCII has the same bytes in both encodings, so there is nothing to convert whatever the
    // detection said. An empty file also ends here, as none_of is true for an empty range.
    if (std::none_of(raw.begin(), raw.end(), [](char c) { return (c & 0x80) != 0; })) {
        toolWrite(ToolOut, path + ": only ASCII, the same in UTF-8 and in Shift-JIS (CP932); left as it is\n");
        return ExitClean;
    }
    // Only DeckUtf8 qualifies. Any other value that is not DeckCp932 falls through to the next
    // test and is left alone, so the mark is not put on twice.
    const bool addMark = encoding == DeckUtf8 && toUtf8Target && bom;
    // True when the file is already in the target family: CP932 to CP932 compares false with
    // false, UTF-8 to UTF-8 true with true. A CP932 deck going to UTF-8 compares false with true
    // and carries on to the conversion.
    if ((encoding != DeckCp932) == toUtf8Target && !addMark) {
        toolWrite(ToolOut, path + ": already " + encodingName(encoding) + "; left as it is\n");
        return ExitClean;
    }
    Converted converted;
    if (addMark) {
        converted.ok = true;
        converted.bytes = Utf8Bom + raw;
    } else {
        converted = toUtf8Target ? toUtf8(raw, bom) : toCp932(raw);
    }
    if (!converted.ok) {
        toolWrite(ToolErr, path + ":" + converted.why + "\n");
        return ExitProblems;
    }
    // UTF-8 without a character of three bytes or more reads as CP932 unless it has the mark:
    // without it the program would take the new file for the old encoding and show it wrongly.
    bool markNeeded = toUtf8Target && !bom &&
                      detectDeckEncoding(converted.bytes.data(), converted.bytes.size()) == DeckCp932;
    // Must happen before the replacement, since the size and bytes are taken from `converted`. A
    // CP932 deck whose only non-ASCII character is the Cyrillic 84 40 becomes D0 90, two bytes,
    // and is the kind of file that can need this.
    if (markNeeded) converted.bytes.insert(0, Utf8Bom);
    // Up to here the file has only been read, so each earlier return leaves it untouched. The
    // result must be checked before success is reported.
    ReplaceResult replaced = platformReplaceFile(name.c_str(), converted.bytes.data(), converted.bytes.size(), &stamp, nullptr);
    if (replaced == ReplaceChanged) {
        toolWrite(ToolErr, path + ": error: the file changed while it was converted; nothing was written\n");
        return ExitProblems;
    }
    if (replaced != ReplaceDone) {
        toolWrite(ToolErr, path + ": error: could not be written (a read-only file or folder, or a full disk); "
                               "the file is as it was\n");
        return ExitProblems;
    }
    if (addMark) {
        toolWrite(ToolOut, path + ": already UTF-8; gave it a byte-order mark\n");
        return ExitClean;
    }
    // At most one of the two mark phrases appears, because markNeeded requires that `bom` is not
    // set.
    toolWrite(ToolOut, path + ": converted from " + encodingName(encoding) + " to " +
                           encodingName(toUtf8Target ? DeckUtf8 : DeckCp932) +
                           (toUtf8Target && bom ? " with a byte-order mark" : "") +
                           (markNeeded ? " with a byte-order mark, without which the program would read it "
                                         "as Shift-JIS (it holds no character of three bytes or more)" : "") +
                           "\n");
    return ExitClean;
}

// Opens and locks through the short `name` inside the deck's folder, while messages use `path` as
// the user typed it.
int convertOne(const std::string& path, bool toUtf8Target, bool bom)
{
    std::string name;
    if (!enterFolderOf(path, &name)) {
        toolWrite(ToolErr, path + ": error: its folder cannot be entered\n");
        return ExitUnreadable;
    }
    int code = ExitProblems;
    // The lock is taken before the file is read and held until after the replacement, so both
    // steps fall under it. Only DeckInUse stops the work; any other answer lets the conversion go
    // on.
    if (platformLockDeck(name.c_str()) == DeckInUse) {
        toolWrite(ToolErr, path + ": error: the deck is open in the drill program, whose save would then be "
                               "refused; close it there first; nothing was written\n");
    } else {
        code = convertInFolder(path, name, toUtf8Target, bom);
    }
    // Both branches come through here, so the unlock and the return from the folder follow every
    // successful enterFolderOf before the next file's turn.
    platformUnlockDeck();
    leaveFolder();
    return code;
}

}  // namespace

int runConvert(const std::vector<std::string>& args)
{
    // The code below reaches these by position: options[0] is --to with its value, options[1] is
    // --bom, a plain switch. Keep the order when adding an option.
    std::vector<ToolOption> options = {{"--to", true, false, ""}, {"--bom", false, false, ""}};
    std::vector<std::string> files;
    int code = ExitClean;
    if (!parseCommandLine(args, ConvertHelp, options, &files, &code)) return code;
    std::string target = options[0].value;
    // Lowers ASCII letters only, independent of the locale, so "UTF-8" and "Shift-JIS" match the
    // lowercase names below.
    std::transform(target.begin(), target.end(), target.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; });
    const bool toUtf8Target = target == "utf-8" || target == "utf8";
    if (!toUtf8Target && target != "cp932" && target != "shift-jis" && target != "sjis") {
        toolWrite(ToolErr, std::string("zelvo-deck: convert needs --to utf-8 or --to cp932\n") + ConvertHelp);
        return ExitUnreadable;
    }
    if (options[1].given && !toUtf8Target) {
        toolWrite(ToolErr, "zelvo-deck: --bom goes with --to utf-8 only\n");
        return ExitUnreadable;
    }
    if (files.empty()) {
        toolWrite(ToolErr, std::string("zelvo-deck: convert needs the files to rewrite\n") + ConvertHelp);
        return ExitUnreadable;
    }
    // A failed file does not stop the ones after it; the exit code is the numerically highest of
    // all results, so the order of the Exit values matters.
    for (const std::string& path : files) code = std::max(code, convertOne(path, toUtf8Target, options[1].given));
    return code;
}
