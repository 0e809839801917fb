// Fuzz target for zelvo-deck: the first byte of the input becomes the ResultLength of an ini.ini
// beside the deck (0 leaves the file out), the rest is the deck. check and stats (in both forms)
// run on it as the tool runs them; neither may crash, hang or call a readable deck unreadable.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/deck_tool/deck_tool.h"
#include "fuzz_folder.h"

namespace {

void require(bool property)
{
    if (!property) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_folder::make("zelvo-tool-fuzz");
    // What the tool prints is of no interest here; libFuzzer reports on standard error.
    int null = open("/dev/null", O_WRONLY);
    if (null < 0 || dup2(null, STDOUT_FILENO) < 0) std::abort();
    close(null);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_folder::enter();
    unsigned resultLength = size > 0 ? data[0] : 0;
    if (resultLength == 0) {
        unlink("ini.ini");
    } else {
        std::string ini = "[PrivateProfile]\nResultLength=" + std::to_string(resultLength) + "\n";
        fuzz_folder::writeFile("ini.ini", ini.data(), ini.size());
    }
    fuzz_folder::writeFile("deck.txt", size > 0 ? data + 1 : data, size > 0 ? size - 1 : 0);
    const std::vector<std::vector<std::string>> runs = {
        {"check", "deck.txt"}, {"stats", "deck.txt"}, {"stats", "--csv", "deck.txt"}};
    for (const auto& args : runs) require(runDeckTool(args) != ExitUnreadable);
    std::fflush(stdout);
    fuzz_folder::leave();
    return 0;
}
