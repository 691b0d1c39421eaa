// The stage keeps the Arabic names in the shaped, display-order form of the passage texts
// they are put into; a name inserted in reading order would show reversed.
#include <gtest/gtest.h>

#include "app/stage_scene.h"
#include "platform/core/engine.h"
#include "platform/core/static_state.h"
#include "platform/storage/folder_resources.h"
#include "platform/text/arabic_shaper.h"
#include "stage/ref_script.h"

using namespace sb;

TEST(ArabicNames, TheStageShapesThemOnceWhenItIsBuilt) {
    StaticState::ResetAll();
    FolderResources content(STAGEBOOK_CONTENT_DIR);
    Resources::Install(&content);
    {
        Engine engine;
        BuildStageScene(engine.sceneRoot());
        engine.Step(1.0 / 60);
        RefScript* stage = RefScript::Instance;
        ASSERT_NE(stage, nullptr);
        EXPECT_EQ(stage->arabicNames.Chris, ArabicFixer::Fix("كريس", false));
        // Shaped text in display order holds the name as shaped text does.
        const std::string line = ArabicFixer::Fix("أنا Chris", true);
        EXPECT_EQ(stage->ReplaceArabicNames(line, ""), ArabicFixer::Fix("أنا كريس", true));
    }
    Resources::Install(nullptr);
}
