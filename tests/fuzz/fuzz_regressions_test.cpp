// The fuzz targets' entries run in the ordinary suite over the inputs that once failed
// (fuzz/regressions/<target>/, one file per crash found) and over their hand-made seeds,
// so a fixed crash stays fixed and the entries keep building with the game.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/entries.h"

namespace {

namespace fs = std::filesystem;

struct Target {
    const char* name;
    std::function<void(const std::uint8_t*, std::size_t)> entry;
    std::vector<std::string> bundled;  // content files that are seeds of this target
};

class FuzzRegressions : public ::testing::TestWithParam<Target> {};

TEST_P(FuzzRegressions, EveryKeptInputEndsNormally) {
    const fs::path fuzz = fs::path(STAGEBOOK_TEST_DIR).parent_path() / "fuzz";
    std::vector<fs::path> inputs;
    for (const char* folder : {"regressions", "seeds"}) {
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(fuzz / folder / GetParam().name, ec))
            if (e.is_regular_file()) inputs.push_back(e.path());
    }
    for (const std::string& f : GetParam().bundled) inputs.push_back(f);
    inputs.push_back({});  // the empty input
    for (const fs::path& p : inputs) {
        SCOPED_TRACE(p.string());
        std::string bytes;
        if (!p.empty()) {
            std::ifstream in(p, std::ios::binary);
            ASSERT_TRUE(in) << p;
            bytes.assign(std::istreambuf_iterator<char>(in), {});
        }
        GetParam().entry(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    }
}

const std::string kContent = STAGEBOOK_CONTENT_DIR;
const std::string kGenerated = STAGEBOOK_GENERATED_CONTENT_DIR;

INSTANTIATE_TEST_SUITE_P(
    Targets, FuzzRegressions,
    ::testing::Values(
        Target{"story_json", sb::fuzz::ReadStory, {}},
        Target{"story_twee", sb::fuzz::ReadStory, {kContent + "/stories/ar/CHAPTER1.txt"}},
        Target{"story_html", sb::fuzz::ReadStory, {}},
        Target{"chapter_template", sb::fuzz::LoadTemplate,
               {kGenerated + "/Chapters/local_en/enChapter1.json"}},
        Target{"catalogue", sb::fuzz::ReadCatalogue, {kContent + "/Languages/local_ar.txt"}},
        Target{"stored_values", sb::fuzz::OpenStoredValues, {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
