// A picture of the loading screen while it counts, drawn headless.
// They go to the folder named by STAGEBOOK_SHOTS_DIR (`make shots` sets it to
// docs/screenshots), else to a scratch folder.
#include <cstdlib>
#include <filesystem>

#include "app/loading_scene.h"
#include "frontend/sdl/frontend.h"
#include "menus/main_scene_fixture.h"
#include "support/scratch_folder.h"

namespace sb::testing {
namespace {

class LoadSceneShots : public MainSceneTest {
  protected:
    void shoot(const std::string& name) {
        const char* dir = std::getenv("STAGEBOOK_SHOTS_DIR");
        std::filesystem::path folder = dir && *dir ? std::filesystem::path(dir) : scratch.path();
        std::filesystem::create_directories(folder);
        const std::string file = (folder / (name + ".png")).string();
        ASSERT_TRUE(sdl::SaveScreenshot(engine, file, [](const std::string& p) {
            return Resources::Current()->ResolveFile(p);
        }));
        EXPECT_TRUE(std::filesystem::exists(file));
    }
    ScratchFolder scratch;
};

TEST_F(LoadSceneShots, Counting) {
    RegisterLoadingScene(engine);
    ASSERT_TRUE(engine.LoadScene(kLoadingSceneName));
    for (int frame = 0; frame < 120; ++frame) engine.Step(kFrame);
    shoot("loading");
}

// Counted to the end on an Arabic save: the continue button and its hint in Arabic.
TEST_F(LoadSceneShots, ReadyInArabic) {
    Progress::SetUsedLanguage("local_ar");
    RegisterLoadingScene(engine);
    ASSERT_TRUE(engine.LoadScene(kLoadingSceneName));
    for (int frame = 0; frame < 220; ++frame) engine.Step(kFrame);
    shoot("loading-ar");
}

}  // namespace
}  // namespace sb::testing
