// The table of languages against the content it names: every language has its catalogue,
// its story documents, its flag and its name set, and a row of its own in the settings list.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "progress/languages.h"

namespace sb {
namespace {

TEST(Languages, EveryLanguageOfTheTableHasItsContentAndItsOwnRow) {
    const std::filesystem::path content = STAGEBOOK_CONTENT_DIR;
    std::ifstream file(content / "scene" / "name_sets.json");
    std::stringstream nameSets;
    nameSets << file.rdbuf();
    std::set<int> rows;
    for (const Language& l : kLanguages) {
        const std::string code(l.code);
        EXPECT_EQ(l.catalogue, "local_" + code);
        EXPECT_TRUE(
            std::filesystem::exists(content / "Languages" / (std::string(l.catalogue) + ".txt")))
            << code;
        EXPECT_TRUE(std::filesystem::exists(content / "stories" / code / "CHAPTER1.txt")) << code;
        EXPECT_TRUE(
            std::filesystem::exists(content / "UI" / "settings" / "flags" / (code + ".svg")))
            << code;
        EXPECT_NE(nameSets.str().find("\"" + std::string(l.nameSet) + "\""), std::string::npos)
            << code;
        EXPECT_TRUE(rows.insert(l.listRow).second) << code << " shares its row";
        EXPECT_EQ(FindLanguage(l.code), &l);
        EXPECT_EQ(FindLanguage(l.catalogue), &l);
    }
    EXPECT_EQ(*rows.begin(), 0);
    EXPECT_EQ(*rows.rbegin(), static_cast<int>(kLanguages.size()) - 1);
    EXPECT_TRUE(RightToLeft("ar"));
    EXPECT_TRUE(RightToLeft("local_ar"));
    EXPECT_FALSE(RightToLeft("en"));
    EXPECT_EQ(FindLanguage("xx"), nullptr);
}

}  // namespace
}  // namespace sb
