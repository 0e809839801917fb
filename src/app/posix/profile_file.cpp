// The profile (ini) file on POSIX systems, in the Windows profile format: "[section]" lines,
// each followed by its "key=value" lines. Section and key names are compared without regard to
// ASCII letter case, and blanks around names and values do not count. A write changes or adds
// one line and keeps every other byte of the file as it was (line endings, comments, other
// sections); it replaces the file atomically, so an interrupted write leaves the old file. The
// system calls go through posixIo, so a test can make them fail.
//
// Only a regular file of at most 1 MiB is read, opened without blocking; a file that fails a
// read in any way (a FIFO, a device, a larger file, a read error) gives the defaults and is
// neither read nor written again in the run.
//
// Reading an integer follows the Windows profile service: optional blanks, an optional sign,
// then decimal digits up to the first other character (text after the digits is ignored, a
// value wider than 32 bits wraps). A missing file, section or key, and an empty value, give the
// default; a value that does not start with digits (after the sign) reads as 0.
//
// Services of the seam implemented here:
//   [x] platformProfileGetInt, ProfileWriteString: our own reader and writer of the format
//   [x] platformProfileBeginReading, ProfileEndReading: the reads in between share one read of
//       the file
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "app/posix/posix_io.h"
#include "app/posix/profile_file.h"

namespace {

struct ProfileLine {
    std::string body;    // the line without its ending
    std::string ending;  // "\n", "\r\n" or empty (a last line without one)
};

struct ProfileText {
    std::vector<ProfileLine> lines;
    std::string newLine = "\n";  // ending for added lines: the file's own, "\n" for a new file
};

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string trimmed(const std::string& s)
{
    size_t begin = 0, end = s.size();
    while (begin < end && isBlank(s[begin])) ++begin;
    while (end > begin && isBlank(s[end - 1])) --end;
    return s.substr(begin, end - begin);
}

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool sameName(const std::string& a, const char* b)
{
    size_t i = 0;
    for (; i < a.size() && b[i] != '\0'; ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
    return i == a.size() && b[i] == '\0';
}

enum class ReadOutcome { Read, Missing, Failed };

// No sane settings file comes near this; anything larger is not read at all.
constexpr size_t MaxProfileBytes = 1 << 20;

// Settings files that failed a read this run: they are read no more and never written, so a
// FIFO, a device or a huge file named ini.ini is left exactly as it is.
std::vector<std::string> refusedPaths;

// The path as the refusal remembers it: absolute, so that it names the same file wherever the
// current directory is.
std::string refusalKey(const char* path)
{
    char folder[PATH_MAX];
    if (path[0] == '/' || ::getcwd(folder, sizeof folder) == nullptr) return path;
    return std::string(folder) + "/" + path;
}

bool isRefused(const std::string& key)
{
    for (const std::string& refused : refusedPaths)
        if (refused == key) return true;
    return false;
}

// Reads a regular file of at most MaxProfileBytes whole. The open does not block, so a FIFO
// cannot hang the program, and only a regular file is read, so a device cannot fill memory.
ReadOutcome readBoundedFile(const char* path, std::string* bytes)
{
    int fd = posixIo.open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC, 0);
    if (fd < 0) return errno == ENOENT ? ReadOutcome::Missing : ReadOutcome::Failed;
    struct stat info;
    bool regular = posixIo.fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
                   static_cast<uint64_t>(info.st_size) <= MaxProfileBytes;
    ReadOutcome outcome = regular ? ReadOutcome::Read : ReadOutcome::Failed;
    char buffer[4096];
    while (outcome == ReadOutcome::Read) {
        ssize_t n = posixIo.read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 || bytes->size() + static_cast<size_t>(n) > MaxProfileBytes)
            outcome = ReadOutcome::Failed;
        if (n <= 0) break;
        bytes->append(buffer, static_cast<size_t>(n));
    }
    posixIo.close(fd);
    return outcome;
}

ReadOutcome readWholeFile(const char* path, std::string* bytes)
{
    std::string key = refusalKey(path);
    if (isRefused(key)) return ReadOutcome::Failed;
    ReadOutcome outcome = readBoundedFile(path, bytes);
    if (outcome == ReadOutcome::Failed) refusedPaths.push_back(key);
    return outcome;
}

ProfileText parse(const std::string& bytes)
{
    ProfileText text;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t lf = bytes.find('\n', start);
        size_t stop = lf == std::string::npos ? bytes.size() : lf;
        ProfileLine line;
        line.body = bytes.substr(start, stop - start);
        if (lf != std::string::npos) {
            bool crlf = !line.body.empty() && line.body.back() == '\r';
            if (crlf) line.body.pop_back();
            line.ending = crlf ? "\r\n" : "\n";
            if (text.lines.empty()) text.newLine = line.ending;
        }
        text.lines.push_back(line);
        start = stop + 1;
    }
    return text;
}

// The name of a "[section]" line, or false when the line is none.
bool sectionOf(const std::string& body, std::string* name)
{
    std::string t = trimmed(body);
    size_t close = t.find(']');
    if (t.empty() || t[0] != '[' || close == std::string::npos) return false;
    *name = trimmed(t.substr(1, close - 1));
    return true;
}

// The key and value of a "key=value" line; comments (";") and other lines are none.
bool entryOf(const std::string& body, std::string* key, std::string* value)
{
    std::string t = trimmed(body);
    size_t equals = t.find('=');
    if (t.empty() || t[0] == ';' || t[0] == '[' || equals == std::string::npos) return false;
    *key = trimmed(t.substr(0, equals));
    *value = trimmed(t.substr(equals + 1));
    return true;
}

// Where a section is: its header line and the line after its last line; header -1 when absent.
struct SectionSpan {
    int header = -1;
    int end = 0;
};

SectionSpan findSection(const ProfileText& text, const char* section)
{
    SectionSpan span;
    std::string name;
    for (int i = 0; i < static_cast<int>(text.lines.size()); ++i) {
        if (!sectionOf(text.lines[i].body, &name)) continue;
        if (span.header >= 0) {
            span.end = i;
            return span;
        }
        if (sameName(name, section)) span.header = i;
    }
    span.end = static_cast<int>(text.lines.size());
    return span;
}

// The line of `key` within the span, or -1.
int findKey(const ProfileText& text, const SectionSpan& span, const char* key,
            std::string* value)
{
    std::string name;
    for (int i = span.header + 1; i < span.end; ++i)
        if (entryOf(text.lines[i].body, &name, value) && sameName(name, key)) return i;
    return -1;
}

int parseInteger(const std::string& value)
{
    size_t i = 0;
    bool negative = false;
    if (i < value.size() && (value[i] == '+' || value[i] == '-')) negative = value[i++] == '-';
    uint32_t magnitude = 0;
    for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i)
        magnitude = magnitude * 10u + static_cast<uint32_t>(value[i] - '0');
    if (negative) magnitude = 0u - magnitude;
    return static_cast<int>(static_cast<int32_t>(magnitude));
}

std::string serialize(const ProfileText& text)
{
    std::string bytes;
    for (const ProfileLine& line : text.lines) bytes += line.body + line.ending;
    return bytes;
}

void insertLine(ProfileText* text, int at, const std::string& body)
{
    // A last line without an ending gets one before anything follows it.
    if (at > 0 && text->lines[at - 1].ending.empty()) text->lines[at - 1].ending = text->newLine;
    text->lines.insert(text->lines.begin() + at, ProfileLine{body, text->newLine});
}

void setEntry(ProfileText* text, const char* section, const char* key, const char* value)
{
    SectionSpan span = findSection(*text, section);
    std::string old;
    if (span.header < 0) {
        insertLine(text, static_cast<int>(text->lines.size()), std::string("[") + section + "]");
        insertLine(text, static_cast<int>(text->lines.size()), std::string(key) + "=" + value);
        return;
    }
    int at = findKey(*text, span, key, &old);
    if (at >= 0) {
        std::string name, ignored;
        entryOf(text->lines[at].body, &name, &ignored);
        text->lines[at].body = name + "=" + value;  // the key keeps the spelling it has
        return;
    }
    int last = span.end - 1;  // new keys go after the section's last non-blank line
    while (last > span.header && trimmed(text->lines[last].body).empty()) --last;
    insertLine(text, last + 1, std::string(key) + "=" + value);
}

}  // namespace

void (*profileWriteObserver)(const char* section, const char* key, const char* value) = nullptr;

namespace {

// The one read of the file that the reads between Begin and End share.
struct ProfileBatch {
    bool active = false;
    std::string path;
    ReadOutcome outcome = ReadOutcome::Missing;
    ProfileText text;
};
ProfileBatch batch;

bool inBatch(const char* path) { return batch.active && batch.path == path; }

}  // namespace

void platformProfileBeginReading(const char* path)
{
    std::string bytes;
    batch.outcome = readWholeFile(path, &bytes);
    batch.text = parse(bytes);
    batch.path = path;
    batch.active = true;
}

void platformProfileEndReading() { batch = ProfileBatch{}; }

int platformProfileGetInt(const char* section, const char* key, int defaultValue,
                          const char* path)
{
    ProfileText read;
    if (!inBatch(path)) {
        std::string bytes;
        if (readWholeFile(path, &bytes) != ReadOutcome::Read) return defaultValue;
        read = parse(bytes);
    } else if (batch.outcome != ReadOutcome::Read) {
        return defaultValue;
    }
    const ProfileText& text = inBatch(path) ? batch.text : read;
    SectionSpan span = findSection(text, section);
    std::string value;
    if (span.header < 0 || findKey(text, span, key, &value) < 0 || value.empty())
        return defaultValue;
    return parseInteger(value);
}

void platformProfileWriteString(const char* section, const char* key, const char* value,
                                const char* path)
{
    if (profileWriteObserver) profileWriteObserver(section, key, value);
    std::string old;
    // A missing file is created; one that cannot be read is never overwritten blind.
    ReadOutcome outcome = readWholeFile(path, &old);
    if (outcome == ReadOutcome::Failed) return;
    ProfileText text = parse(old);
    // A key that already holds the text is not written: the file, its time and its flushes stay.
    SectionSpan span = findSection(text, section);
    std::string stored;
    bool alreadyStored = span.header >= 0 && findKey(text, span, key, &stored) >= 0 && stored == value;
    if (!alreadyStored) {
        ProfileText changed = text;
        setEntry(&changed, section, key, value);
        // The same atomic replacement as a deck: a temporary file in the folder, flushed,
        // renamed over the old one; a file or folder the user may not write is left alone.
        std::string bytes = serialize(changed);
        if (platformReplaceFile(path, bytes.data(), bytes.size(), nullptr, nullptr) == ReplaceDone) {
            text = changed;
            outcome = ReadOutcome::Read;
        }
    }
    if (inBatch(path)) {
        batch.text = text;  // the file as it is now
        batch.outcome = outcome;
    }
}
