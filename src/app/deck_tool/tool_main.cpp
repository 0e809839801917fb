// The command line of zelvo-deck: one command word, then its options and files. Every command
// prints its own help; errors in the command line go to standard error with exit code 2.
#include "app/deck_tool/deck_tool.h"
#include "drill/file_chooser.h"

namespace {

const char ToolHelp[] =
    "usage: zelvo-deck COMMAND [OPTION...] [FILE...]\n"
    "\n"
    "A companion of the Zelvo drill program for the decks it reads (*.txt).\n"
    "\n"
    "commands:\n"
    "  check     find the mistakes of decks, with the line of each\n"
    "  stats     show what the history lines of decks say\n"
    "  convert   rewrite a deck in UTF-8 or in Shift-JIS (CP932)\n"
    "\n"
    "'zelvo-deck COMMAND --help' tells more about each command.\n";

struct Command {
    const char* name;
    int (*run)(const std::vector<std::string>& args);
};

const Command commands[] = {
    {"check", runCheck},
    {"stats", runStats},
    {"convert", runConvert},
};

}  // namespace

int runDeckTool(const std::vector<std::string>& args)
{
    if (args.empty()) {
        toolWrite(ToolErr, ToolHelp);
        return ExitUnreadable;
    }
    const std::string& word = args[0];
    if (word == "--help" || word == "-h" || word == "help") {
        // Turns "help stats" into the arguments "stats --help", so the command's own parser prints
        // its text. The recursion ends: "help help" becomes "help --help", then "--help --help",
        // which prints the general text.
        if (args.size() >= 2 && word == "help") return runDeckTool({args[1], "--help"});
        toolWrite(ToolOut, ToolHelp);
        return ExitClean;
    }
    for (const Command& command : commands)
        if (word == command.name) return command.run(std::vector<std::string>(args.begin() + 1, args.end()));
    toolWrite(ToolErr, "zelvo-deck: unknown command '" + word + "'\n" + ToolHelp);
    return ExitUnreadable;
}

// Options and files may be mixed. `options` is filled in place and keeps the caller's order; a
// repeated option keeps its last value. `files` is appended to, and *exitCode is written only when
// the answer is false.
bool parseCommandLine(const std::vector<std::string>& args, const char* help,
                      std::vector<ToolOption>& options, std::vector<std::string>* files,
                      int* exitCode)
{
    bool filesOnly = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A lone "-" and an empty argument count as files, and after "--" so does a name such as
        // "-old.txt".
        if (filesOnly || arg.empty() || arg[0] != '-' || arg == "-") {
            files->push_back(arg);
            continue;
        }
        if (arg == "--") {
            filesOnly = true;
            continue;
        }
        if (arg == "--help" || arg == "-h") {
            toolWrite(ToolOut, help);
            *exitCode = ExitClean;
            return false;
        }
        ToolOption* found = nullptr;
        // The "=" in the prefix test keeps "--csvx" from passing as "--csv"; rfind from position 0
        // can match only at the start of the argument.
        for (ToolOption& option : options)
            if (arg == option.name || arg.rfind(std::string(option.name) + "=", 0) == 0) found = &option;
        if (found == nullptr) {
            toolWrite(ToolErr, "zelvo-deck: unknown option '" + arg + "'\n" + help);
            *exitCode = ExitUnreadable;
            return false;
        }
        found->given = true;
        if (!found->takesValue) continue;
        // The value starts after the first "=", so it may hold more of them: "--name=a=b" gives
        // "a=b".
        size_t equals = arg.find('=');
        if (equals != std::string::npos) {
            found->value = arg.substr(equals + 1);
        } else if (i + 1 < args.size()) {
            // Stepping `i` here keeps the loop from reading the value again as a file or an
            // option.
            found->value = args[++i];
        } else {
            toolWrite(ToolErr, "zelvo-deck: option '" + arg + "' needs a value\n");
            *exitCode = ExitUnreadable;
            return false;
        }
    }
    return true;
}

bool listDecksHere(std::vector<std::string>* files)
{
    // The result tests the whole list, so `files` must come in empty for false to mean that no
    // deck was found.
    forEachListableDeck([files](const char* name, int) { files->push_back(name); });
    if (files->empty()) toolWrite(ToolErr, "zelvo-deck: no deck (*.txt) in this folder; name the files to read\n");
    return !files->empty();
}
