// The seam: every service the core asks of its platform, in the program's own terms (one main
// window with one idle timer and one chooser's list, boxes, text runs, deck and profile files).
// Each back-end (app/fltk and app/posix, app/win32, app/scripted and app/posix) implements all of
// it; the build chooses which one is linked, and each file of a back-end opens with the list of
// the services it implements. The core includes this header and never a toolkit or
// operating-system header; this header includes nothing of the program.
//
// Text passed here is one of two kinds, and the back-end converts it only at its edge:
//   - CP932 bytes: deck text and the program's own messages (converted for display);
//   - file names in the platform's file-name form: UTF-8 on both platforms (on Windows the
//     back-end converts to and from UTF-16 for the W functions, so any name opens).
#pragma once

#include <cstddef>
#include <cstdint>

// ---- Types of the seam ----------------------------------------------------------------------

// A colour as red + 256 * green + 65536 * blue.
using Color = uint32_t;

// What a deck file was when it was read, so that a save never overwrites a later edit.
struct FileStamp {
    bool valid;            // false: nothing known, the save replaces without checking
    uint64_t size;         // bytes
    int64_t modified;      // modification time, in the platform's finest unit
    uint64_t fileId;       // inode on Linux, file index on Windows
    uint64_t volume;       // device on Linux, volume serial number on Windows
    int64_t changed;       // change time (no program can set it back), the same unit
    uint64_t contentHash;  // contentHash() of every byte of the file
};

// Same size, modification time and file: the change time and the bytes are the save's to weigh.
inline bool sameIdentity(const FileStamp& a, const FileStamp& b)
{
    return a.size == b.size && a.modified == b.modified && a.fileId == b.fileId &&
           a.volume == b.volume;
}

// ---- Message boxes ---------------------------------------------------------------------------

enum BoxOwner : int { OwnerNone = 0, OwnerMain = 1 };

// Shows a modal box with one OK button and returns when the user has closed it. `text` is CP932;
// `fileName` (may be null) is appended to it as it stands, in file-name form; `caption` is CP932,
// or null for the platform's default caption. While it is open the platform keeps delivering
// timer expiries (and, for OwnerNone, input) to the main window.
void platformMessageBox(BoxOwner owner, const char* text, const char* fileName,
                        const char* caption);

// ---- Main window -----------------------------------------------------------------------------

// Starts the idle timer (the window's one timer) afresh with `periodMs`, replacing any earlier
// arming. Each expiry reaches the controller as onTimerTick().
void platformArmTimer(int periodMs);
// Requests a full repaint of the client area: the background (settings.backgroundColor, which
// the back-end paints itself) and then paintCardView().
void platformRequestRepaint();
// Requests the close of the main window. Synchronous: the window is destroyed and onDestroy()
// has run before this returns. Does nothing once the window is gone.
void platformRequestClose();
// Tells the message loop to end with `exitCode` once the current event is handled.
void platformPostQuit(int exitCode);
// Sets the main window's title; `title` is in file-name form (the program's title is ASCII).
void platformSetWindowTitle(const char* title);

// ---- The chooser's list control --------------------------------------------------------------

// Creates the chooser's list (there is one) in the main window at x, y with size w x h. A
// selection the user makes on the list itself reaches the controller as onListSelectionChange().
void platformListCreate(int x, int y, int w, int h);
void platformListDestroy();
// Adds `text` (file-name form) as the last entry; the list keeps its own copy.
void platformListAdd(const char* text);
// Number of entries, or -1 when there is no list.
int platformListCount();
// Index of the highlighted entry, or -1 when none is highlighted.
int platformListGetSelection();
// Highlights entry `index` and scrolls it into view.
void platformListSetSelection(int index);
// Copies the text of entry `index` with its NUL into `buffer` (at most `capacity` bytes);
// an empty string when there is no such entry.
void platformListGetText(int index, char* buffer, int capacity);

// ---- Deck-file search ------------------------------------------------------------------------

// Starts a search of the current directory for deck files ("*.txt", regular files only).
// Returns false when the directory cannot be searched or nothing matches.
bool platformDeckSearchBegin();
// The next name found (file-name form, any length), or null when there is none. The pointer
// stays valid until the next call.
const char* platformDeckSearchNext();
void platformDeckSearchEnd();

// ---- Profile (ini) file ----------------------------------------------------------------------

// The integer value of `key` in `section` of the profile file `path`, or `defaultValue` when the
// file, the section or the key is missing. Names are compared without regard to letter case.
int platformProfileGetInt(const char* section, const char* key, int defaultValue,
                          const char* path);
// Writes `key`=`value` into `section` of `path`, creating what is missing and keeping every other
// line. A key that holds that text already is left as it stands (the file is read afresh for
// each write, so an edit made meanwhile counts). Failures are not reported.
void platformProfileWriteString(const char* section, const char* key, const char* value,
                                const char* path);
// From Begin to End, the reads of the profile file `path` come from one read of it (the
// settings reader reads every key at once); the writes in between are seen by the reads after
// them. A platform whose profile service reads key by key may do nothing here.
void platformProfileBeginReading(const char* path);
void platformProfileEndReading();

// ---- Deck files ------------------------------------------------------------------------------

using PlatformFile = intptr_t;
constexpr PlatformFile NoFile = -1;

// Opens `name` for binary reading; NoFile when it cannot be opened (or is no regular file).
PlatformFile platformOpenRead(const char* name);
// Reads up to `capacity` bytes; returns the count, 0 at the end of the file, -1 on an error.
int platformRead(PlatformFile file, char* buffer, int capacity);
// The identity of an open file (size, modification time, file id).
bool platformStampOf(PlatformFile file, FileStamp* stamp);
void platformCloseRead(PlatformFile file);

enum ReplaceResult : int {
    ReplaceDone = 0,      // the file now holds exactly `bytes`
    ReplaceFailed = 1,    // nothing changed: the old file is byte for byte as it was
    ReplaceChanged = 2,   // the file is not what `expected` says; nothing was written
};

// Removes what killed saves left beside the file `name` (through a link, beside the file it
// names): the temporary files of this program on this host whose process is gone. Every save
// does this as well.
void platformClearStaleTempFiles(const char* name);

// Whether `name` may be written as a file of its own: it does not exist, or it is a regular
// file that is no link, has no second hard link and is not the file `other` (may be null)
// describes. A file that fails this is written through, or is another name of `other`.
bool platformIsSeparateFile(const char* name, const FileStamp* other);

// Replaces `name` with `bytes` atomically: a temporary file in the same folder, flushed, then
// renamed over it, keeping the old file's permission bits. When `expected` is valid the file
// must still match it. On success `written` (may be null) receives the new file's identity.
ReplaceResult platformReplaceFile(const char* name, const char* bytes, size_t length,
                                  const FileStamp* expected, FileStamp* written);

// ---- Deck lock ---------------------------------------------------------------------------------

enum DeckLockResult : int {
    DeckLocked = 0,  // this process holds the deck's lock until platformUnlockDeck()
    DeckInUse = 1,   // another holder has it: the deck must be neither read nor written
    DeckNoLock = 2,  // no lock could be taken for another reason; the deck is drilled without
};

// Takes the lock of deck `name` (file-name form), giving up any lock this process still holds.
// The lock lives on a hidden, empty file beside the deck, ".NAME.lock", created when missing and
// never deleted, so the save's replacement of the deck leaves it in place; it ends with the
// process, however the process ends. Only a lock that another holder has means "in use".
DeckLockResult platformLockDeck(const char* name);
// Gives up the deck lock this process holds, if any.
void platformUnlockDeck();

// ---- Clock and random generator --------------------------------------------------------------

// The current calendar time in seconds.
uint32_t platformTimeSeconds();
// Seeds the generator; the program seeds it at every deck load.
void platformSeedRandom(uint32_t seed);
// The next raw value of the generator (0 to 32767); the program reduces it as it needs.
uint32_t platformNextRandom();

// ---- Card view drawing -----------------------------------------------------------------------

void platformBeginPaint();
void platformEndPaint();
// Width and height of the main window's client area.
void platformClientSize(int* width, int* height);
// Draws `text` (CP932, NUL-terminated, any line ending shows nothing) opaque into the rectangle
// left, top, right, bottom in the card font at `fontSize` and `weight` (400 or 900), left and
// top aligned, a word that does not fit cut with an ellipsis, "&" as it stands. Returns the
// width of the whole text in that font, whatever was shown.
int platformDrawText(const char* text, int left, int top, int right, int bottom, int fontSize,
                     int weight, Color textColor, Color backColor);
// Draws the bar that hides a keyword: what platformDrawText would draw for `text` with both
// colours `color`, so the bar covers exactly the text's cells. Returns the text's width.
int platformDrawBar(const char* text, int left, int top, int right, int bottom, int fontSize,
                    int weight, Color color);
