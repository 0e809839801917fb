// zelvo-deck: the command-line companion that checks decks, shows what their histories say and
// converts their encoding. It runs the core's own deck code on a back-end of its own that opens
// no box, draws nothing, arms no timer and never writes the settings file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// ---- What the entry point and the system edge provide (tool_posix.cpp, tool_win32.cpp) -------

enum ToolStream { ToolOut, ToolErr };

// Writes UTF-8 text to standard output or standard error (to a Windows console as UTF-16).
void toolWrite(ToolStream stream, const std::string& utf8);
// CP932 bytes as UTF-8 for showing; a byte that is no CP932 character shows as "?".
std::string displayText(const char* cp932, size_t length);
// The offset of the first byte in `bytes` that begins no CP932 character, or std::string::npos.
size_t firstInvalidCp932(const char* bytes, size_t length);
// The bytes as two hex digits each, a space between: "E3 80 9C".
std::string hexBytes(const std::string& bytes);
// The one UTF-8 sequence at `at` of `text`: as many bytes as its first byte announces, within
// the text.
std::string utf8SequenceAt(const std::string& text, size_t at);
// Makes the folder that holds `path` the current one, so the core reads the deck by its bare
// name and finds the ini.ini beside it; `name` receives that bare name. False when the folder
// cannot be entered.
bool enterFolderOf(const std::string& path, std::string* name);
// Returns to the folder the tool started in.
void leaveFolder();
// Why the file at `path` cannot be read, in plain words ("no such file", "is a folder, ...").
std::string whyUnreadable(const std::string& path);

// ---- The tool's back-end: the random draws, served from a script ------------------------------

// The next draws are `first` for `firstCount` draws, then `second` for `secondCount` draws, then
// `first` again for every draw after.
void scriptDraws(uint32_t first, int firstCount, uint32_t second, int secondCount);
// Draws taken since the last scriptDraws.
int drawsTaken();

// ---- Commands ---------------------------------------------------------------------------------

// Runs the tool on its arguments (UTF-8, the program name left out); returns the exit code.
int runDeckTool(const std::vector<std::string>& args);

// One option of a command: "--name" alone, or with a value ("--name VALUE", "--name=VALUE").
struct ToolOption {
    const char* name;
    bool takesValue;
    bool given = false;
    std::string value;
};

// Sorts `args` into the options and the files; "--" ends the options. False when the command
// is to stop with *exitCode: its help was asked for (printed) or the line is wrong (said why).
bool parseCommandLine(const std::vector<std::string>& args, const char* help,
                      std::vector<ToolOption>& options, std::vector<std::string>* files,
                      int* exitCode);
// Every deck the program would list in the current folder, in its order, into `files`; false
// (after saying so) when there is none.
bool listDecksHere(std::vector<std::string>* files);

int runCheck(const std::vector<std::string>& args);
int runStats(const std::vector<std::string>& args);
int runConvert(const std::vector<std::string>& args);

// Exit codes shared by the commands.
constexpr int ExitClean = 0;       // nothing to report
constexpr int ExitProblems = 1;    // a deck has an error
constexpr int ExitUnreadable = 2;  // a named file could not be read, or the command line is wrong
