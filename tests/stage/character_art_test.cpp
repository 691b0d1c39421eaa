// The character art in content: every picture in a character's folder is one the game
// shows (a file nothing names is a drawing that went stale), and every character names
// the rectangle of its face.
#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/core/static_state.h"
#include "platform/storage/folder_resources.h"
#include "platform/ui/animator.h"
#include "platform/ui/sprite_renderer.h"
#include "stage/character_loader.h"
#include "stage/character_script.h"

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

// Emma's lips are a style of their own: while she talks, the open mouth of her talking
// face must draw over whichever lips she wears, or she talks with her mouth shut.
TEST(CharacterArt, EmmasTalkingMouthDrawsOverHerLips) {
    sb::StaticState::ResetAll();
    sb::FolderResources content{STAGEBOOK_CONTENT_DIR};
    sb::Resources::Install(&content);
    {
        sb::Engine engine;
        sb::SceneObject* emma = sb::LoadCharacter(engine.sceneRoot(), "Emma");
        emma->SetActive(true);
        engine.Step(0.01);
        emma->GetComponent<sb::CharacterScript>()->StartTalking("NORMAL");
        auto* face = emma->Find("face")->GetComponent<sb::SpriteRenderer>();
        bool opened = false;
        for (int i = 0; i < 30 && !opened; ++i) {
            engine.Step(0.01);
            opened = face->sprite && face->sprite->path.find("_talk") != std::string::npos;
        }
        ASSERT_TRUE(opened) << "the talking state never shows the open mouth";
        int styles = 0;
        for (const auto& lips : emma->Find("lips_styles")->children()) {
            ++styles;
            auto* r = lips->GetComponent<sb::SpriteRenderer>();
            ASSERT_NE(r, nullptr) << lips->name();
            EXPECT_LT(r->sortingOrder, face->sortingOrder) << lips->name() << " covers the mouth";
        }
        EXPECT_EQ(styles, 4);
    }
    sb::Resources::Install(nullptr);
}

}  // namespace
