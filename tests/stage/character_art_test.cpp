// The character art in content: every picture in a character's folder is one the game
// shows (a file nothing names is a drawing that went stale), and every character names
// the rectangle of its face.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string read(const fs::path& p) {
    std::ifstream in(p);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(CharacterArt, EveryPictureIsNamedByTheCharacterOrTheChangeRoom) {
    const fs::path root = fs::path(STAGEBOOK_CONTENT_DIR) / "characters";
    // The change room names Emma's outfits and eye styles, and its own backdrop and tabs.
    const std::string changeRoom =
        read(fs::path(STAGEBOOK_CONTENT_DIR) / "scene" / "change_room.json") +
        " wardrobe_backdrop.svg wardrobe_tab_on.svg wardrobe_tab_off.svg";
    int characters = 0;
    for (const auto& dir : fs::directory_iterator(root)) {
        if (!dir.is_directory()) continue;
        ++characters;
        const std::string name = dir.path().filename().string();
        const std::string json = read(dir.path() / "character.json");
        EXPECT_NE(json.find("\"face\""), std::string::npos) << name << " names no face";
        for (const auto& f : fs::directory_iterator(dir.path())) {
            const std::string file = f.path().filename().string();
            if (f.path().extension() != ".svg") continue;
            const std::string quoted = "\"" + file + "\"";
            const bool named = json.find(quoted) != std::string::npos ||
                               (name == "Emma" && changeRoom.find(file) != std::string::npos);
            EXPECT_TRUE(named) << name << "/" << file << " is shown nowhere";
        }
    }
    EXPECT_EQ(characters, 8);
}

}  // namespace
