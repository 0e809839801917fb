// A test fixture for everything that reads or writes deck files: a fresh temporary folder as the
// current directory, program state and the scripted back-end reset, real system calls restored.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/scripted/scripted_platform.h"
#include "common/messages.h"
#include "common/shared.h"
#include "deck/deck_file.h"
#include "drill/deck_load.h"
#include "app/posix/posix_io.h"

class DeckFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetProgramState();
        scripted::reset();
        resetPosixIo();
        char pattern[] = "/tmp/zelvo-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
        ASSERT_EQ(chdir(folder.c_str()), 0);
    }

    void TearDown() override
    {
        resetPosixIo();
        EXPECT_EQ(chdir(previous), 0);
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    static void writeFile(const std::string& name, const std::string& bytes)
    {
        std::ofstream out(name, std::ios::binary);
        out << bytes;
    }

    static std::string readFile(const std::string& name)
    {
        std::ifstream in(name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Names in the folder, sorted, so a left-over temporary file shows.
    std::vector<std::string> folderNames() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // Chooses `name` as the chooser would, and loads it.
    static LoadResult load(const std::string& name, unsigned key = 13)
    {
        std::snprintf(deckFileName, sizeof deckFileName, "%s", name.c_str());
        drillState = FileChosen;
        return loadDeck(key);
    }

    static std::vector<std::string> boxTexts()
    {
        std::vector<std::string> texts;
        for (const auto& box : scripted::boxes()) texts.push_back(box.text);
        return texts;
    }

    static std::vector<std::string> slots()
    {
        return std::vector<std::string>(lineTable, lineTable + lineCount);
    }

    std::string folder;
    char previous[4096] = "";
};
