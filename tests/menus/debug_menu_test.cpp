// The debug buttons of the real main scene follow the scene data's debug switch: hidden
// from players, there and working for the authors who turn it on.
#include <fstream>
#include <iterator>

#include "menus/main_scene_fixture.h"
#include "platform/storage/memory_resources.h"
#include "progress/wallet.h"

namespace sb::testing {
namespace {

class DebugMenu : public MainSceneTest {
  protected:
    // The bundled scene data with its debug switch set as given.
    void debugSwitch(bool on) {
        std::ifstream in(std::string(STAGEBOOK_CONTENT_DIR) + "/scene/main_menu.json");
        std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        const std::string off = "\"debug\": false";
        auto at = text.find(off);
        ASSERT_NE(at, std::string::npos) << "the scene data names no debug switch";
        text.replace(at, off.size(), on ? "\"debug\": true" : off);
        overlay.AddText("scene/main_menu.json", text);
        Resources::Install(&withOverlay);
    }
    MemoryResources overlay;
    LayeredResources withOverlay{{&overlay, &generated, &content}};
};

TEST_F(DebugMenu, PlayersNeverSeeTheDebugButtons) {
    debugSwitch(false);
    build();
    EXPECT_FALSE(shown("DebugMenu"));
    EXPECT_FALSE(press("AddGemsButton"));
    ASSERT_TRUE(press("PlayButton"));
    ASSERT_TRUE(press(chapterButton(0)->Find("Play")));
    run(2);
    EXPECT_FALSE(shown("DebugMenu"));
    EXPECT_FALSE(shown("DebugText"));
    EXPECT_FALSE(press("FinishChapterButton"));
}

TEST_F(DebugMenu, TheDebugSwitchShowsButtonsThatWork) {
    debugSwitch(true);
    build();
    EXPECT_TRUE(shown("DebugMenu"));
    const int gems = Wallet::Current().Balance();
    ASSERT_TRUE(press("AddGemsButton"));
    EXPECT_EQ(Wallet::Current().Balance(), gems + 100);
    ASSERT_TRUE(press("PlayButton"));
    ASSERT_TRUE(press(chapterButton(0)->Find("Play")));
    run(2);
    EXPECT_TRUE(shown("DebugText"));
    EXPECT_FALSE(press("FinishChapterButton")) << "under the splash";
    run(1.5);
    EXPECT_TRUE(press("FinishChapterButton"));
}

}  // namespace
}  // namespace sb::testing
