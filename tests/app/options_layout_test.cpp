// The options of a branch never cover the speaker's face, on the screens phones have:
// a small chapter in which each of the eight characters asks with three options (one
// paid, one long enough to wrap), played on the real game at 9:16, 0.625 and 3:4. Each
// option's rectangle on the screen is measured against the face rectangle the speaker's
// character names, where the camera comes to rest.
#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>

#include "app/play_session.h"
#include "app/story_walk.h"
#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/ui/camera.h"
#include "stage/character_script.h"
#include "stage/ref_script.h"
#include "story/chapter_script.h"
#include "story/passag_script.h"

using namespace sb;

namespace {

struct Rect {
    float left, right, bottom, top;  // screen pixels, y up
    bool overlaps(const Rect& o) const {
        return left < o.right && o.left < right && bottom < o.top && o.bottom < top;
    }
};

std::ostream& operator<<(std::ostream& os, const Rect& r) {
    return os << "[" << r.left << ".." << r.right << " x " << r.bottom << ".." << r.top << "]";
}

Rect faceOnScreen(const CharacterScript& who) {
    const Camera* cam = Camera::main();
    const Vec3 feet = who.gameObject()->position();
    const Vec2 a = cam->WorldToScreen({feet.x + who.face.left, feet.y + who.face.bottom, 0});
    const Vec2 b = cam->WorldToScreen({feet.x + who.face.right, feet.y + who.face.top, 0});
    return {a.x, b.x, a.y, b.y};
}

Rect onScreen(const SceneObject& o) {
    const Vec3 p = o.position();
    const Vec2 s = o.size();
    return {p.x - s.x / 2, p.x + s.x / 2, p.y - s.y / 2, p.y + s.y / 2};
}

class OptionsLayout : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(OptionsLayout, OptionsStayClearOfEverySpeakersFace) {
    PlaySession::Options o;
    o.contentDir = STAGEBOOK_CONTENT_DIR;
    o.generatedDir = STAGEBOOK_GENERATED_CONTENT_DIR;
    o.storiesDir = std::string(STAGEBOOK_TEST_DIR) + "/app/fixtures/faces";
    o.screenWidth = GetParam().first;
    o.screenHeight = GetParam().second;
    PlaySession s(o);
    ASSERT_TRUE(s.ok()) << s.error();
    std::string error;
    auto run = [&](const std::string& c) { ASSERT_TRUE(s.Run(c, error)) << c << ": " << error; };
    sb::testing::closeAds(s);
    run("press Play");
    run("press Play");
    run("wait 1.5");
    sb::testing::closeAds(s);
    run("wait 2");

    std::set<std::string> asked;
    for (int branch = 0; branch < 8; ++branch) {
        run("wait 1.5");  // the camera comes to rest on the speaker
        PassagScript* node = ChapterScript::currentPassage;
        ASSERT_NE(node, nullptr);
        ASSERT_TRUE(node->optionsHolder && node->optionsHolder->activeInHierarchy())
            << "no options at branch " << branch << "\n"
            << s.Describe();
        CharacterScript* who = RefScript::Instance->GetCharScript(node->charName);
        ASSERT_NE(who, nullptr) << node->charName;
        ASSERT_FALSE(who->face.empty()) << node->charName << " names no face";
        ASSERT_TRUE(who->gameObject()->activeInHierarchy()) << node->charName;
        asked.insert(node->charName);
        const Rect face = faceOnScreen(*who);
        const Vec2 screen = s.engine().screenSize();
        int shown = 0;
        for (const auto& button : node->optionsHolder->children()) {
            if (!button->activeInHierarchy()) continue;
            ++shown;
            const Rect r = onScreen(*button);
            EXPECT_FALSE(r.overlaps(face)) << node->charName << ": " << button->name() << " " << r
                                           << " covers the face " << face;
            EXPECT_GE(r.left, 0) << button->name();
            EXPECT_LE(r.right, screen.x) << button->name();
            EXPECT_GE(r.top - r.bottom, 90) << button->name() << " is too small to press";
        }
        EXPECT_EQ(shown, 3) << node->charName;
        run("option 1");
        run("wait 0.5");
    }
    EXPECT_EQ(asked.size(), 8u);
}

INSTANTIATE_TEST_SUITE_P(Screens, OptionsLayout,
                         ::testing::Values(std::pair{1080, 1920}, std::pair{1200, 1920},
                                           std::pair{1200, 1600}),
                         [](const auto& info) {
                             return std::to_string(info.param.first) + "x" +
                                    std::to_string(info.param.second);
                         });

}  // namespace
