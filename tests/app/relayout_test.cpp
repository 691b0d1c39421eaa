// The game laid out again for a screen of another shape while it runs, as a resized window
// does it: what is on screen stands where a game started at that size puts it, and the
// controls answer where they now show.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/play_session.h"
#include "app/screen_fit.h"
#include "app/story_walk.h"
#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/ui/relayout.h"
#include "platform/ui/ui.h"
#include "story/chapter_script.h"
#include "story/passag_script.h"

using namespace sb;

namespace {

// Plays one command script in two sessions, one opened at the target size and one opened at
// another size and then passed to RelayoutScene, and compares the two trees of shown objects path
// by path. The helpers open, play and placesOf are the shared steps; the cases supply sizes and a
// script. Separate tests choose an option after a resize and compare FitScreen's layout and scale
// with a table.
struct Place {
    Vec3 position;
    Vec2 size;
    Vec3 scale;
    // Stays 0 for an object without a Text, so such objects compare equal on both sides.
    int fontSize = 0;
};

// Every shown object of the scene by its path of names (a repeated name counted).
std::map<std::string, Place> placesOf(Engine& e) {
    std::map<std::string, Place> out;
    // A std::function, because the visitor has to call itself by name for the children.
    std::function<void(SceneObject&, const std::string&)> visit = [&](SceneObject& o,
                                                                      const std::string& path) {
        // Counted afresh for each parent and after hidden children are skipped: two shown siblings
        // named Star become Star#0 and Star#1, whatever hidden ones stand between them.
        std::map<std::string, int> seen;
        for (const auto& c : o.children()) {
            if (!c->activeInHierarchy()) continue;
            const std::string p = path + "/" + c->name() + "#" + std::to_string(seen[c->name()]++);
            Place place{c->position(), c->size(), c->lossyScale()};
            if (auto* t = c->GetComponent<Text>()) place.fontSize = t->fontSize;
            out[p] = place;
            visit(*c, p);
        }
    };
    // The root itself gets no entry; its children's paths start with a slash after the empty
    // string.
    visit(e.sceneRoot(), "");
    return out;
}

// No save folder is given, so each session has its own temporary data and the first playthrough
// cannot change what the second one finds. The check is an EXPECT because ASSERT cannot be used in
// a function that returns a value.
std::unique_ptr<PlaySession> open(Vec2 size) {
    PlaySession::Options o;
    o.contentDir = STAGEBOOK_CONTENT_DIR;
    o.generatedDir = STAGEBOOK_GENERATED_CONTENT_DIR;
    o.screenWidth = static_cast<int>(size.x);
    o.screenHeight = static_cast<int>(size.y);
    auto s = std::make_unique<PlaySession>(o);
    EXPECT_TRUE(s->ok()) << s->error();
    return s;
}

// Ads are closed before the first command and after each one, so that the next command reaches the
// game's own controls. A failed ASSERT leaves this helper but not the test that called it.
void play(PlaySession& s, const std::vector<std::string>& commands) {
    sb::testing::closeAds(s);
    for (const std::string& c : commands) {
        std::string error;
        ASSERT_TRUE(s.Run(c, error)) << c << ": " << error << "\n" << s.Describe();
        sb::testing::closeAds(s);
    }
}

// The Blue Note's choice: the stage with Emma, the text box, three options, one paid.
const std::vector<std::string> kToTheChoice = {
    "press Play", "press Play",    "wait 1.5", "wait 2", "go NoteScene", "wait 1.5",
    "wait 2",     "go GuitarCast", "wait 0.3", "tap",    "tap",          "wait 0.5"};
const std::vector<std::string> kHome = {"wait 0.5"};
// In Arabic the interface stands mirrored, and the choice with it.
const std::vector<std::string> kArabic = {"press SettingsButton",
                                          "press LanguageButton",
                                          "press ListDown",
                                          "wait 1",
                                          "press ListDown",
                                          "wait 1",
                                          "press Language_local_ar",
                                          "press CloseButton",
                                          "wait 0.5"};
// Has to stay below kArabic: objects in one file are initialised from top to bottom, and this one
// copies that list.
std::vector<std::string> kArabicChoice = [] {
    std::vector<std::string> c = kArabic;
    c.insert(c.end(),
             {"press PlayButton", "press Play", "wait 1.5", "wait 2", "go NoteScene", "wait 1.5",
              "wait 2", "go GuitarCast", "wait 0.3", "tap", "tap", "wait 0.5"});
    return c;
}();
const std::vector<std::string> kSettings = {"press SettingsButton", "wait 0.5"};

// The name becomes part of the test's name, so it may hold letters and digits but no spaces or
// dashes. The commands are pointed to, so the list must live as long as the tests, as the
// file-level ones do.
struct Case {
    const char* name;
    Vec2 from, to;
    const std::vector<std::string>* commands;
};

class Relayout : public ::testing::TestWithParam<Case> {};

TEST_P(Relayout, AResizedGameStandsWhereOneStartedAtThatSizeStands) {
    const Case& c = GetParam();
    std::map<std::string, Place> wanted;
    {
        // This session ends with its scope, before the second opens, since the scene is partly
        // reached through statics such as ChapterScript::currentPassage.
        auto s = open(c.to);
        play(*s, *c.commands);
        wanted = placesOf(s->engine());
    }
    auto s = open(c.from);
    play(*s, *c.commands);
    RelayoutScene(s->engine(), c.to);
    EXPECT_TRUE(s->engine().screenSize() == c.to);
    const std::map<std::string, Place> got = placesOf(s->engine());
    // Guards against two nearly empty scenes matching each other.
    ASSERT_GT(wanted.size(), 50u);
    int compared = 0;
    for (const auto& [path, w] : wanted) {
        auto it = got.find(path);
        if (it == got.end()) {
            // Not fatal, so one run names every object that went missing.
            ADD_FAILURE() << path << " is not shown after the resize";
            continue;
        }
        const Place& g = it->second;
        ++compared;
        const float near = 0.5f;
        EXPECT_NEAR(g.position.x, w.position.x, near) << path;
        EXPECT_NEAR(g.position.y, w.position.y, near) << path;
        EXPECT_NEAR(g.size.x, w.size.x, near) << path;
        EXPECT_NEAR(g.size.y, w.size.y, near) << path;
        // Scale gets a much tighter tolerance than position because it multiplies sizes: an error
        // of 0.001 already moves the edge of a 1000-wide object by half a unit.
        EXPECT_NEAR(g.scale.x, w.scale.x, 1e-3) << path;
        EXPECT_NEAR(g.scale.y, w.scale.y, 1e-3) << path;
        EXPECT_EQ(g.fontSize, w.fontSize) << path;
    }
    // The loop walks the wanted objects only; this catches extra ones shown after the resize.
    EXPECT_EQ(got.size(), wanted.size());
    EXPECT_GT(compared, 50);
}

const Case kCases[] = {
    {"HomeFrom9x16To3x4", {1080, 1920}, {1200, 1600}, &kHome},
    {"HomeFrom3x4To9x16", {1200, 1600}, {1080, 1920}, &kHome},
    {"SettingsFrom9x16To0625", {1080, 1920}, {1200, 1920}, &kSettings},
    {"ChoiceFrom9x16To3x4", {1080, 1920}, {1200, 1600}, &kToTheChoice},
    {"ChoiceFrom3x4ToATallPhone", {1200, 1600}, {1080, 2340}, &kToTheChoice},
    {"ArabicHomeFrom9x16To3x4", {1080, 1920}, {1200, 1600}, &kArabic},
    {"ArabicChoiceFrom3x4To0625", {1200, 1600}, {1200, 1920}, &kArabicChoice},
};
INSTANTIATE_TEST_SUITE_P(Shapes, Relayout, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RelayoutControls, AnOptionAnswersWhereItShowsAfterTheResize) {
    auto s = open({1080, 1920});
    play(*s, kToTheChoice);
    PassagScript* choice = ChapterScript::currentPassage;
    // Confirms that the script really ended at an open choice before the resize is tried.
    ASSERT_TRUE(choice && choice->optionsHolder && choice->optionsHolder->activeInHierarchy())
        << s->Describe();
    const std::string before = choice->gameObject()->name();
    RelayoutScene(s->engine(), {1200, 1600});
    std::string error;
    // `option 1` taps the option's button where it now stands.
    ASSERT_TRUE(s->Run("option 1", error)) << error;
    s->Wait(0.5);
    ASSERT_TRUE(ChapterScript::currentPassage);
    EXPECT_NE(ChapterScript::currentPassage->gameObject()->name(), before) << s->Describe();
}

TEST(ScreenFit, EachScreenShapeGetsTheLayoutItsShapeAsksFor) {
    struct Row {
        Vec2 pixels, layout;
        float scale;
    };
    // The scale is screen pixels per layout unit: 1440 / 1080 and 2560 / 1920 both give 4/3.
    // Screens wider than 3:4 keep the 1200x1600 layout and the height decides: 1920x1080 gives
    // 1080 / 1600 = 0.675, so the layout covers 1200 * 0.675 = 810 pixels of the width.
    const Row rows[] = {
        {{1080, 1920}, {1080, 1920}, 1},        {{540, 960}, {1080, 1920}, 0.5f},
        {{1440, 2560}, {1080, 1920}, 4.0f / 3}, {{1200, 1920}, {1200, 1920}, 1},
        {{1200, 1600}, {1200, 1600}, 1},        {{1536, 2048}, {1200, 1600}, 1.28f},
        {{1152, 1920}, {1152, 1920}, 1},        {{1200, 1800}, {1200, 1800}, 1},
        {{1080, 2340}, {1080, 2340}, 1},        {{1600, 1600}, {1200, 1600}, 1},
        {{1920, 1080}, {1200, 1600}, 0.675f},
    };
    for (const Row& r : rows) {
        const ScreenFit fit = FitScreen(r.pixels);
        EXPECT_FLOAT_EQ(fit.layout.x, r.layout.x) << r.pixels.x << "x" << r.pixels.y;
        EXPECT_FLOAT_EQ(fit.layout.y, r.layout.y) << r.pixels.x << "x" << r.pixels.y;
        EXPECT_NEAR(fit.scale, r.scale, 1e-4) << r.pixels.x << "x" << r.pixels.y;
    }
}

}  // namespace
