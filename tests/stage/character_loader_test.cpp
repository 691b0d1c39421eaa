// Building characters from their content folders, and what missing or broken data does.
#include "stage/character_loader.h"

#include <gtest/gtest.h>

#include "platform/storage/folder_resources.h"
#include "platform/ui/animator.h"
#include "platform/ui/sprite_renderer.h"
#include "stage/stage_fixture.h"

using namespace sb;

namespace {

// The tests load a character by name under the scene root and then look at its parts, its script
// and the log. Made-up characters are added to the fixture's resources as text and sprites, so
// each case can leave out exactly the piece it is about.
class CharacterLoaderTest : public sb::testing::StageTest {
  protected:
    SceneObject* load(const std::string& name) { return LoadCharacter(engine.sceneRoot(), name); }
    // The part must exist and have a SpriteRenderer, as neither is checked. An empty result
    // therefore means a part that is there but has no picture.
    static std::string shows(const SceneObject* o, const char* part) {
        auto* r = o->Find(part)->GetComponent<SpriteRenderer>();
        return r->sprite ? r->sprite->path : "";
    }
};

TEST_F(CharacterLoaderTest, PartsStandOnTheirFeetInDrawOrder) {
    SceneObject* simon = load("Simon");
    // A loaded character stays off stage until someone activates it, so the animator's state is
    // checked only after SetActive below.
    EXPECT_FALSE(simon->activeSelf());
    ASSERT_EQ(simon->childCount(), 5u);
    // The order of the children is also the draw order: arm_left gets 10 and face gets 14, so the
    // face is drawn over the head.
    const char* order[] = {"arm_left", "body", "arm_right", "head", "face"};
    for (std::size_t i = 0; i < 5; ++i) {
        SceneObject* part = simon->GetChild(i);
        EXPECT_EQ(part->name(), order[i]);
        auto* r = part->GetComponent<SpriteRenderer>();
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->sortingOrder, 10 + static_cast<int>(i));
        // The pivot is the middle of the bottom edge, so a part's position is the point where it
        // stands.
        EXPECT_EQ(r->pivot, (Vec2{0.5f, 0.0f}));
        EXPECT_EQ(r->pixelsPerUnit, 200.0f);
    }
    EXPECT_EQ(shows(simon, "head"), "characters/Simon/head.svg");
    EXPECT_EQ(shows(simon, "body"), "characters/Simon/body_default.svg") << "dressed by default";

    auto* script = simon->GetComponent<CharacterScript>();
    ASSERT_NE(script, nullptr);
    // The ball costume is loaded along with the character but not worn, as the body above shows.
    EXPECT_EQ(script->ballClothes.bodySprite->path, "characters/Simon/body_ball.svg");
    ASSERT_NE(script->anim, nullptr);
    EXPECT_TRUE(script->anim->HasParameter("isTalking"));
    simon->SetActive(true);
    // Activation puts the animator into its first state, and that state supplies the face picture
    // checked next.
    EXPECT_EQ(script->anim->currentState(), "IDDLENORMAL");
    EXPECT_EQ(shows(simon, "face"), "characters/Simon/face_normal.svg");
}

TEST_F(CharacterLoaderTest, WithoutABallCostumeTheBallIsTheEverydayOne) {
    auto* nick = load("Nick")->GetComponent<CharacterScript>();
    // Nick has no ball costume of his own, so his ball clothes are the default ones. Callers can
    // therefore send the whole cast to the ball without asking who has a costume.
    nick->EqupAltClothes();
    EXPECT_EQ(nick->clothesRends.bodyRend->sprite->path, "characters/Nick/body_default.svg");
}

TEST_F(CharacterLoaderTest, ACharacterWithoutFilesIsLoggedAndStaysUsable) {
    struct Case {
        const char* name;
        const char* json;  // null: no character.json
        const char* line;
    };
    // Each row fails a step later than the one before: no file, text that breaks off inside an
    // array, valid JSON that is not an object, and good parts with an animator that has no states.
    const Case cases[] = {
        {"Ghost", nullptr, "Character Ghost: characters/Ghost/character.json is missing"},
        {"Broken", "{\"parts\": [\"body\"",
         "Character Broken: characters/Broken/character.json is not readable"},
        {"Listed", "[1, 2]", "Character Listed: characters/Listed/character.json: parts"},
        {"NoStates", R"({"parts": ["body"], "animator": {"states": []}})",
         "Character NoStates: characters/NoStates/character.json: animator"},
    };
    for (const Case& c : cases) {
        if (c.json) res.AddText(std::string("characters/") + c.name + "/character.json", c.json);
        LogCapture log;
        SceneObject* o = load(c.name);
        EXPECT_TRUE(log.ContainsText(c.line)) << c.name;
        // Even a failed load returns an object with a CharacterScript, so callers need not handle
        // a missing character separately.
        auto* script = o->GetComponent<CharacterScript>();
        ASSERT_NE(script, nullptr) << c.name;
        o->SetActive(true);
        // The calls from here on have no expectations. They pass by not crashing on a character
        // that has little or nothing loaded.
        script->StartTalking("HAPPY");
        script->StopTalking("HAPPY");
        script->EquipDefaultClothes();
        script->EqupAltClothes();
        engine.Step(kFrame);
    }
}

TEST_F(CharacterLoaderTest, AMissingPictureIsNamedAndTheRestIsKept) {
    // Of the pictures named here only head.svg is added below, so hat.svg and body.svg are
    // missing. The wing has a picture but is not listed in parts, and there is no animator at all.
    res.AddText(
        "characters/Patchy/character.json",
        R"({"parts": ["body", "head", "hat"], "fixed": {"head": "head.svg", "hat": "hat.svg",
                    "wing": "wing.svg"}, "costumes": {"default": {"body": "body.svg"}}})");
    res.AddSprite("characters/Patchy/head.svg", 800, 1600);
    LogCapture log;
    SceneObject* o = load("Patchy");
    // Each problem gets a line of its own, which shows that loading goes on past the first one.
    EXPECT_TRUE(log.ContainsText("Character Patchy: picture characters/Patchy/hat.svg is missing"));
    EXPECT_TRUE(
        log.ContainsText("Character Patchy: picture characters/Patchy/body.svg is missing"));
    EXPECT_TRUE(log.ContainsText("fixed picture for wing, which is not a part"));
    EXPECT_TRUE(log.ContainsText("Character Patchy: no animator"));
    EXPECT_EQ(shows(o, "head"), "characters/Patchy/head.svg");
    // The hat keeps its place as a part although its picture is missing; it just shows nothing.
    EXPECT_EQ(shows(o, "hat"), "");
    EXPECT_EQ(o->GetComponent<CharacterScript>()->anim, nullptr);
}

// The real cast: every picture that a character.json names is there and readable.
TEST(CastContentTest, EveryCharacterLoadsCompletely) {
    StaticState::ResetAll();
    Engine engine;
    FolderResources content(STAGEBOOK_CONTENT_DIR);
    // Install takes a pointer to this local object, so it is set back to null at the end of the
    // test, before the object goes out of scope.
    Resources::Install(&content);
    for (const char* name : sb::testing::kCastNames) {
        LogCapture log;
        SceneObject* o = LoadCharacter(engine.sceneRoot(), name);
        // Missing files and pictures are logged and not thrown, so an empty log is what proves the
        // character complete.
        EXPECT_TRUE(log.lines().empty())
            << name << ": " << (log.lines().empty() ? "" : log.lines()[0]);
        auto* script = o->GetComponent<CharacterScript>();
        ASSERT_NE(script->anim, nullptr) << name;
        for (const char* e : {"NORMAL", "HAPPY", "SAD", "ANGRY", "THINKING"}) {
            EXPECT_TRUE(script->anim->HasState(e)) << name << " " << e;
            // THINKING has no idle counterpart, so a character needs nine states: five for talking
            // and four for idling.
            if (std::string(e) != "THINKING") {
                EXPECT_TRUE(script->anim->HasState(std::string("IDDLE") + e)) << name << " " << e;
            }
        }
        for (SpriteRenderer* r : {script->clothesRends.bodyRend, script->clothesRends.armRRend,
                                  script->clothesRends.armLRend}) {
            ASSERT_NE(r, nullptr) << name;
            EXPECT_NE(r->sprite, nullptr) << name;
        }
        // A character without a ball costume shares the default sprite, so comparing the two
        // pointers tells who has one. Giving another character a ball costume means adding the
        // name here.
        const bool ball = std::string(name) == "Simon" || std::string(name) == "Chris";
        EXPECT_EQ(script->ballClothes.bodySprite != script->defaultClothes.bodySprite, ball)
            << name;
    }
    Resources::Install(nullptr);
}

// Every background the location table names is there.
TEST(CastContentTest, EveryLocationHasItsBackground) {
    StaticState::ResetAll();
    FolderResources content(STAGEBOOK_CONTENT_DIR);
    // The keyword doubles as the picture's name under BGS, so a new row in the table needs a
    // background of the same name. Only the folder is asked, so no engine or installed resources
    // are needed.
    for (const LocationRow& row : kLocationTable)
        EXPECT_TRUE(content.Exists("BGS/" + std::string(row.keyword))) << row.keyword;
}

}  // namespace
