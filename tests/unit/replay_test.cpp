// Whole sessions as data: every folder of tests/replay/ holds the files of a working directory
// (decks, maybe ini.ini), an `input` of events and the `expected` transcript. Optional extras:
// `mkdir` (one folder name a line, created before the run), `held` (one lock file name a line,
// whose lock another process, hold_lock, holds through the session) and `after/` (files that
// must hold exactly these bytes once the session is over). Each case runs zelvo-replay in a
// fresh folder.
#include <gtest/gtest.h>

#ifdef ZELVO_REPLAY_BIN

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <memory>
#include <string>
#include <vector>

#include "child_process.h"

namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::vector<std::string> caseNames()
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(ZELVO_REPLAY_CASES))
        if (entry.is_directory()) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

bool isCaseControlFile(const std::string& name)
{
    return name == "input" || name == "expected" || name == "mkdir" || name == "held" ||
           name == "after";
}

// Copies the case's working files into a fresh folder and returns it.
fs::path prepareFolder(const fs::path& source)
{
    char pattern[] = "/tmp/zelvo-replay-XXXXXX";
    fs::path folder = mkdtemp(pattern);
    for (const auto& entry : fs::directory_iterator(source)) {
        std::string name = entry.path().filename().string();
        if (!isCaseControlFile(name)) fs::copy(entry.path(), folder / name);
    }
    std::ifstream folders(source / "mkdir");
    for (std::string line; std::getline(folders, line);)
        if (!line.empty()) fs::create_directory(folder / line);
    return folder;
}

// Another program on the case's decks: one holder of each lock named in `held`, alive until the
// returned list goes.
std::vector<std::unique_ptr<ChildProcess>> holdLocks(const fs::path& source, const fs::path& folder)
{
    std::vector<std::unique_ptr<ChildProcess>> holders;
    std::ifstream names(source / "held");
    for (std::string line; std::getline(names, line);) {
        if (line.empty()) continue;
        holders.push_back(std::make_unique<ChildProcess>(
            std::vector<std::string>{ZELVO_HOLD_LOCK_BIN, line}, folder.string()));
        EXPECT_EQ(holders.back()->waitForLine(""), "held") << line;
    }
    return holders;
}

std::string diffOf(const fs::path& expected, const fs::path& actual)
{
    std::string command = "diff -u '" + expected.string() + "' '" + actual.string() + "' 2>&1";
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

class Replay : public ::testing::TestWithParam<std::string> {};

TEST_P(Replay, TranscriptMatches)
{
    fs::path source = fs::path(ZELVO_REPLAY_CASES) / GetParam();
    fs::path folder = prepareFolder(source);
    auto holders = holdLocks(source, folder);
    fs::path output = folder.string() + ".out";
    std::string command = "cd '" + folder.string() + "' && '" ZELVO_REPLAY_BIN "' < '" +
                          (source / "input").string() + "' > '" + output.string() + "'";
    int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "zelvo-replay failed: " << status;

    EXPECT_EQ(readFile(output), readFile(source / "expected"))
        << diffOf(source / "expected", output);
    if (fs::is_directory(source / "after")) {
        for (const auto& entry : fs::directory_iterator(source / "after")) {
            fs::path written = folder / entry.path().filename();
            EXPECT_EQ(readFile(written), readFile(entry.path()))
                << entry.path().filename() << " after the session\n"
                << diffOf(entry.path(), written);
        }
    }
    fs::remove_all(folder);
    fs::remove(output);
}

std::string testNameOf(const ::testing::TestParamInfo<std::string>& param)
{
    std::string name = param.param;
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

INSTANTIATE_TEST_SUITE_P(Cases, Replay, ::testing::ValuesIn(caseNames()), testNameOf);

}  // namespace

#endif
