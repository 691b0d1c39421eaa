// Choosing on the real main scene: paid options and the end of a chapter.
#include <gtest/gtest.h>

#include "app/play_session.h"
#include "app/story_walk.h"
#include "menus/gem_shop.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/storage/memory_settings_store.h"
#include "platform/storage/settings_store.h"
#include "platform/ui/ui.h"
#include "progress/wallet.h"
#include "story/chapter_control.h"

using namespace sb;

namespace {

class ChoiceSelection : public ::testing::Test {
  protected:
    void SetUp() override {
        PlaySession::Options o;
        o.contentDir = STAGEBOOK_CONTENT_DIR;
        o.generatedDir = STAGEBOOK_GENERATED_CONTENT_DIR;
        s = std::make_unique<PlaySession>(o);
        ASSERT_TRUE(s->ok()) << s->error();
        startChapterOne();
    }
    void startChapterOne() {
        sb::testing::closeAds(*s);
        ChapterControl::Instance->StartChapter(0);
        s->Wait(1.6);
        sb::testing::closeAds(*s);
        s->Wait(2);
    }
    void run(const std::string& command) {
        std::string error;
        ASSERT_TRUE(s->Run(command, error)) << command << ": " << error << "\n" << s->Describe();
    }
    PassagScript* current() const { return ChapterScript::currentPassage; }
    std::unique_ptr<PlaySession> s;
};

TEST_F(ChoiceSelection, PaidOptionWithTooFewGemsOpensTheShopAndWithExactlyEnoughIsBought) {
    const std::string label = "Ask for a song just for me";
    run("go GuitarChoice");
    Wallet::Current().SetBalance(1);
    run("option 3");
    EXPECT_EQ(current()->gameObject()->name(), "GuitarChoice") << "the story stays";
    EXPECT_TRUE(sb::testing::shown(MainMenuScript::Instance->shop->shopPanel));
    EXPECT_FALSE(SettingsStore::Current().HasKey(label));
    EXPECT_EQ(Wallet::Current().Balance(), 1);

    MainMenuScript::Instance->shop->CloseShopPanel();
    Wallet::Current().SetBalance(2);
    run("option 3");
    EXPECT_EQ(Wallet::Current().Balance(), 0);
    EXPECT_EQ(SettingsStore::Current().GetInt("gems"), 0) << "the deduction is saved";
    EXPECT_EQ(SettingsStore::Current().GetInt(label), 1);
    EXPECT_EQ(current()->gameObject()->name(), "SongAsk");

    // Shown again, the bought option is free.
    run("go GuitarChoice");
    s->Wait(0.05);
    EXPECT_EQ(PassagScript::PriceTagOf(*current()->options[2]), nullptr);
    run("option 3");
    EXPECT_EQ(Wallet::Current().Balance(), 0);
    EXPECT_EQ(current()->gameObject()->name(), "SongAsk");
}

TEST_F(ChoiceSelection, ThePriceIsTheChaptersWhateverTheTagShows) {
    // The tag only shows the price: its digits (Arabic ones, a translator's slip) never
    // decide what the option costs.
    for (const char* shown : {"two", "-5", "0", "\u0660"}) {
        run("go GuitarChoice");
        SceneObject* tag = PassagScript::PriceTagOf(*current()->options[2]);
        ASSERT_NE(tag, nullptr) << shown;
        tag->GetChild(0)->GetComponent<Text>()->SetText(shown);
        Wallet::Current().SetBalance(1);
        run("option 3");
        EXPECT_EQ(current()->gameObject()->name(), "GuitarChoice") << shown;
        EXPECT_EQ(Wallet::Current().Balance(), 1) << shown;
        MainMenuScript::Instance->shop->CloseShopPanel();
    }
    Wallet::Current().SetBalance(2);
    run("option 3");
    EXPECT_EQ(current()->gameObject()->name(), "SongAsk");
    EXPECT_EQ(Wallet::Current().Balance(), 0);
}

TEST_F(ChoiceSelection, TheEndPaysOneGemOnceUnlocksTheNextChapterAndKeepsItsFirstMoment) {
    const int gems = Wallet::Current().Balance();
    run("go CHAPTEREND");
    run("tap");
    run("tap");
    s->Wait(0.5);
    EXPECT_EQ(Wallet::Current().Balance(), gems + 1);
    EXPECT_TRUE(Progress::ChapterUnlocked(1));
    EXPECT_EQ(Progress::LastPlayedPassage(0), "Start");
    const std::string moment = SettingsStore::Current().GetString("chapterUnlockTime1");
    EXPECT_FALSE(moment.empty());
    EXPECT_FALSE(sb::testing::shown(MainMenuScript::Instance->gameMenu)) << "back home";
    SceneObject* timer = s->engine().FindObjectIncludingInactive("Chapter2")->Find("Timer");
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->activeSelf()) << "the second chapter waits";
    run("advance-clock 0.0002");  // under a second later
    s->Wait(1.1);
    EXPECT_EQ(timer->GetChild(0)->GetComponent<Text>()->text(), "01:59:59");

    run("advance-clock 1");
    startChapterOne();
    run("go CHAPTEREND");
    run("tap");
    run("tap");
    s->Wait(0.5);
    EXPECT_EQ(Wallet::Current().Balance(), gems + 1) << "the gem came only the first time";
    EXPECT_EQ(SettingsStore::Current().GetString("chapterUnlockTime1"), moment);
}

// Every flush made on the way home holds the chapter's gem with the unlock that marks it
// paid, so a replay after an abrupt end neither pays the gem again nor loses it.
TEST_F(ChoiceSelection, EveryFlushAtTheEndHoldsTheGemWithTheUnlock) {
    auto* store = dynamic_cast<MemorySettingsStore*>(&SettingsStore::Current());
    ASSERT_NE(store, nullptr);
    const int gems = Wallet::Current().Balance();
    std::vector<std::string> seen;
    store->SetAfterFlush([&](const MemorySettingsStore::SavedValues& saved) {
        auto get = [&](const char* key) {
            auto it = saved.find(key);
            if (it == saved.end()) return std::string("absent");
            if (auto* i = std::get_if<std::int32_t>(&it->second)) return std::to_string(*i);
            return std::get<std::string>(it->second).empty() ? std::string("\"\"") : "set";
        };
        seen.push_back("gems " + get("gems") + ", unlocked " + get("chapterUnlocked1") +
                       ", moment " + get("chapterUnlockTime1") + ", resume " +
                       get("lastPlayedPassage0"));
    });
    run("go CHAPTEREND");
    run("tap");
    run("tap");
    s->Wait(0.5);
    ASSERT_FALSE(seen.empty());
    for (const std::string& line : seen)
        EXPECT_EQ(line,
                  "gems " + std::to_string(gems + 1) + ", unlocked 1, moment set, resume set");
    store->SetAfterFlush(nullptr);  // the session saves once more as it closes
}

}  // namespace
