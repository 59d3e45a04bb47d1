// Every input kept for a fuzz target in tests/fuzz/corpus/TARGET/ goes through it again, in every build:
// the small tricky inputs found so far, and the crashes fixed.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "FuzzTargets.h"
#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "TestPaths.h"

namespace {
namespace corpus_replay_test {

namespace {

namespace fs = std::filesystem;

class FuzzCorpus : public ::testing::TestWithParam<fuzz::Target> {};

TEST_P(FuzzCorpus, EveryKeptInputIsHandledAsPromised) {
    const fuzz::Target& target = GetParam();
    fs::path folder = fs::path(testpaths::testDir()) / "fuzz" / "corpus" / target.name;
    ASSERT_TRUE(fs::is_directory(folder)) << folder;
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    ASSERT_GE(files.size(), 10u) << "the corpus of " << target.name << " holds its tricky inputs";
    engine::log::setEcho(false);
    for (const fs::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(target.run(bytes.data(), bytes.size()), "") << file.filename().string();
    }
    engine::log::setEcho(true);
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzCorpus, ::testing::ValuesIn(fuzz::targets()),
                         [](const ::testing::TestParamInfo<fuzz::Target>& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace corpus_replay_test
}  // namespace
