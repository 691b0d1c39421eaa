// Every emotion the bundled story gives a speaker, in every language, is a face that speaker
// has: a talking state, and (but for THINKING, which keeps what plays) an idle state.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include "menus/main_scene_fixture.h"
#include "platform/storage/files.h"
#include "platform/ui/animator.h"
#include "stage/character_script.h"
#include "stage/ref_script.h"
#include "story/chapter_template.h"

namespace sb::testing {
namespace {

using Emotions = MainSceneTest;

TEST_F(Emotions, EverySpeakerHasTheFaceOfEveryEmotionTheStoryGivesThem) {
    build();
    RefScript& stage = *RefScript::Instance;
    std::map<std::string, int> seen;  // emotion -> passages
    int checked = 0;
    for (const char* code : {"en", "it", "fr", "tr", "ru", "de", "pt", "es", "pl", "ar"}) {
        stage.SwapNameset(std::string("local_") + code);
        for (int n = 1; n <= 14; ++n) {
            const auto file = std::filesystem::path(STAGEBOOK_GENERATED_CONTENT_DIR) /
                              (TemplatePath(code, n) + ".json");
            std::optional<std::string> text = Files::ReadFile(file.string());
            ASSERT_TRUE(text) << file;
            std::string error;
            std::optional<ChapterTemplate> t = ChapterTemplate::FromJson(*text, error);
            ASSERT_TRUE(t) << file << ": " << error;
            for (const TemplatePassage& p : t->passages) {
                if (p.kind == PassageKind::SceneChange || p.kind == PassageKind::ChangeRoom)
                    continue;
                CharacterScript* who = stage.GetCharScript(p.charName);
                if (!who) continue;  // the narrator, or nobody on the stage
                SCOPED_TRACE(std::string(code) + " chapter " + std::to_string(n) + " " + p.name +
                             ": " + p.charName + " (" + p.emotion + ")");
                ASSERT_NE(who->anim, nullptr);
                ++seen[p.emotion];
                ++checked;
                // What the passage player does with the speaker: idle face at the start,
                // talking while the text types, idle again at its end.
                const std::string face = p.emotion.empty() ? "NORMAL" : p.emotion;
                SceneObject* o = who->gameObject();
                const bool wasActive = o->activeSelf();
                o->SetActive(true);
                who->StartTalking(p.emotion);
                EXPECT_EQ(who->anim->currentState(), face);
                if (p.emotion != "THINKING") {
                    who->StopTalking(p.emotion);
                    EXPECT_EQ(who->anim->currentState(), "IDDLE" + face);
                }
                o->SetActive(wasActive);
            }
        }
    }
    EXPECT_GT(checked, 1000);
    EXPECT_GT(seen["SURPRISED"], 0) << "the story's surprised passages were checked";
}

}  // namespace
}  // namespace sb::testing
