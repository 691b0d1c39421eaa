// The chapter run alone, with no engine and no scene: paying, choosing, the same-label rule
// in every language, the chapter's end, skipping and resuming, on a small chapter built in
// memory and a store in memory.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/static_state.h"
#include "platform/storage/memory_settings_store.h"
#include "platform/storage/settings_store.h"
#include "progress/progress.h"
#include "progress/reading_progress.h"
#include "progress/wallet.h"
#include "story/chapter_run.h"
#include "story/chapter_template.h"
#include "support/memory_store_test.h"

namespace sb {
namespace {

// Start -> Gown (a choice: the silver gown for 3 gems, or walk on) -> Hall -> Again (the
// same paid label once more, and a third free option) -> CHAPTEREND. `words` stands for a
// language: it is put in front of every label, as a translation changes every label.
std::shared_ptr<const ChapterTemplate> chapter(const std::string& words = "") {
    // Only the labels vary with the words put in front. Passage names and targets stay the same,
    // which is what lets a mark made in one language be found in another.
    auto t = std::make_shared<ChapterTemplate>();
    t->name = "enChapter1";
    t->firstPassage = "Start";
    auto plain = [](std::string name, std::string next) {
        TemplatePassage p;
        p.name = std::move(name);
        p.next = {std::move(next)};
        return p;
    };
    // An empty price makes the option free.
    auto option = [&](const std::string& label, std::optional<int> price, std::string target) {
        return TemplateOption{words + label, price, std::move(target)};
    };
    t->passages.push_back(plain("Start", "Gown"));
    TemplatePassage gown;
    gown.name = "Gown";
    gown.kind = PassageKind::Branch;
    // The position in this list is the slot that Choose() takes: 0 is the paid gown, 1 the free
    // way on. The next list below has one entry for each option, in the same order.
    gown.options = {option("Wear the silver gown", 3, "Hall"), option("Walk on", {}, "Hall")};
    gown.next = {"Hall", "Hall"};
    t->passages.push_back(gown);
    t->passages.push_back(plain("Hall", "Again"));
    TemplatePassage again;
    again.name = "Again";
    again.kind = PassageKind::Branch;
    // The gown's label sits in slot 2 here and in slot 0 at Gown, so a match between the two
    // cannot come from the slot number.
    again.options = {option("Walk on", {}, "CHAPTEREND"), option("Dance", 1, "CHAPTEREND"),
                     option("Wear the silver gown", 3, "CHAPTEREND")};
    again.next = {"CHAPTEREND", "CHAPTEREND", "CHAPTEREND"};
    t->passages.push_back(again);
    TemplatePassage end;
    end.name = "CHAPTEREND";
    end.kind = PassageKind::End;
    t->passages.push_back(end);
    return t;
}

class ChapterRunTest : public sb::testing::MemoryStoreTest {
  protected:
    // Plays from the start to `passage` by first options.
    static void playTo(ChapterRun& run, const std::string& passage) {
        // StartOver() returns the name of the first passage, and Arrive() enters it. Marks in the
        // store stay, so a second call on the same store replays passages already read.
        run.Arrive(run.StartOver());
        Wallet free;
        // Takes slot 1 at Gown, because slot 0 there costs gems, and slot 0 elsewhere, so the way
        // never pays. A failed assertion leaves only this helper, not the test that called it.
        while (run.current() && run.current()->name != passage)
            ASSERT_EQ(run.Choose(run.current()->name == "Gown" ? 1 : 0, free).kind,
                      ChapterRun::Move::Moved);
    }
    Wallet wallet;
};

TEST_F(ChapterRunTest, APaidOptionIsBoughtWithEnoughGemsAndLeftAloneWithTooFew) {
    struct Case {
        int gems;
        ChapterRun::Move::Kind kind;
        int gemsAfter;
        int gemsShort;
    };
    // With 10 gems the price of 3 leaves 7; with 2 the reader is 1 short and keeps both. Exactly 3
    // is enough.
    for (const Case c :
         {Case{3, ChapterRun::Move::Moved, 0, 0}, Case{10, ChapterRun::Move::Moved, 7, 0},
          Case{2, ChapterRun::Move::ShortOf, 2, 1}, Case{0, ChapterRun::Move::ShortOf, 0, 3}}) {
        // The marks of a purchase would make the option free in the next case, so each case starts
        // from an empty store.
        store.Clear();
        ChapterRun run(chapter(), 0);
        playTo(run, "Gown");
        // Taken after playTo(), so that whatever the way to Gown saved is not counted.
        const int flushes = store.FlushCount();
        wallet.SetBalance(c.gems);
        const ChapterRun::Move move = run.Choose(0, wallet);
        EXPECT_EQ(move.kind, c.kind) << c.gems;
        EXPECT_EQ(move.gemsShort, c.gemsShort) << c.gems;
        EXPECT_EQ(wallet.Balance(), c.gemsAfter) << c.gems;
        const bool bought = c.kind == ChapterRun::Move::Moved;
        // A purchase leaves two marks, one for chapter, passage and slot and one for the label.
        // Both must be there, or neither.
        EXPECT_EQ(Progress::OptionBought(0, "Gown", 0), bought) << c.gems;
        EXPECT_EQ(Progress::OptionBought("Wear the silver gown"), bought) << c.gems;
        if (bought) {
            EXPECT_EQ(move.paid, 3);
            EXPECT_EQ(run.current()->name, "Hall");
            EXPECT_EQ(store.FlushCount(), flushes + 1) << "the gems and the marks in one flush";
            EXPECT_EQ(SettingsStore::Current().GetInt("gems"), c.gemsAfter);
        } else {
            EXPECT_EQ(run.current()->name, "Gown") << "the reader stays";
            EXPECT_EQ(store.FlushCount(), flushes) << "nothing to save";
            // Setting the balance does not write it to the store, and a refused purchase does not
            // either.
            EXPECT_FALSE(Progress::HasGems());
        }
    }
}

TEST_F(ChapterRunTest, ABoughtOptionIsFreeAndSoIsEveryOptionOfTheChapterWithItsLabel) {
    ChapterRun run(chapter(), 0);
    playTo(run, "Gown");
    EXPECT_EQ(run.PriceOf(0), 3);
    EXPECT_EQ(run.PriceOf(1), 0) << "a free option";
    // Just enough for one purchase. If the gown were charged again at Again, the move there would
    // come back as ShortOf.
    wallet.SetBalance(3);
    ASSERT_EQ(run.Choose(0, wallet).kind, ChapterRun::Move::Moved);
    ASSERT_EQ(run.Choose(0, wallet).kind, ChapterRun::Move::Moved);  // Hall -> Again
    const std::vector<ChapterRun::Option> options = run.Options();
    ASSERT_EQ(options.size(), 3u);
    EXPECT_TRUE(options[2].bought) << "the same label, bought at Gown";
    EXPECT_FALSE(options[1].bought);
    EXPECT_EQ(options[1].price, 1);
    EXPECT_EQ(run.PriceOf(2), 0);
    ASSERT_EQ(run.Choose(2, wallet).kind, ChapterRun::Move::Moved);
    EXPECT_EQ(wallet.Balance(), 0) << "nothing charged twice";
}

TEST_F(ChapterRunTest, TheSameLabelRuleHoldsAfterAChangeOfLanguage) {
    // Bought in English at Gown, then read in another language at Again: the label there is
    // another text, and the option is free all the same.
    {
        // This run ends with its block, so only the store and the wallet carry over to the other
        // language.
        ChapterRun english(chapter(), 0);
        playTo(english, "Gown");
        wallet.SetBalance(5);
        ASSERT_EQ(english.Choose(0, wallet).kind, ChapterRun::Move::Moved);
    }
    // Both gown labels now read "ar: Wear the silver gown", which no stored label mark matches.
    // The slot mark made at Gown still counts, and through the shared label it covers slot 2 of
    // Again.
    ChapterRun arabic(chapter("ar: "), 0);
    playTo(arabic, "Again");
    EXPECT_TRUE(arabic.Bought(2));
    ASSERT_EQ(arabic.Choose(2, wallet).kind, ChapterRun::Move::Moved);
    // 5 gems less the 3 paid in English; the second choice costs nothing.
    EXPECT_EQ(wallet.Balance(), 2);
}

TEST_F(ChapterRunTest, MarksOfEarlierSavesKeepTheirOptionsBought) {
    struct Case {
        const char* what;
        std::string key;
        std::string words;  // the language the chapter is read in
        std::string earlierMark;
    };
    // Each case stores a single mark, so each kind must be enough by itself. A slot's key is built
    // from chapter, passage and slot, as in boughtOption0:Gown:0.
    for (const Case& c : {
             Case{"the label's mark, as always written", "Wear the silver gown", "", ""},
             Case{"the slot's mark, read in another language", "boughtOption0:Gown:0", "ar: ", ""},
             Case{"the slot's mark of another option with the label", "boughtOption0:Again:2",
                  "ar: ", ""},
             Case{"the mark of an unshaped label", "unshaped gown", "ar: ", "unshaped gown"},
         }) {
        store.Clear();
        store.SetInt(c.key, 1);
        // The template is built fresh for each case and was created as a non-const object, so
        // changing it through the cast is well defined and touches no other case.
        auto t = std::const_pointer_cast<ChapterTemplate>(chapter(c.words));
        t->passages[1].options[0].earlierMark = c.earlierMark;
        ChapterRun run(t, 0);
        playTo(run, "Gown");
        EXPECT_TRUE(run.Bought(0)) << c.what;
        // The mark belongs to the gown alone; the other option of the same passage must not pick
        // it up.
        EXPECT_FALSE(run.Bought(1)) << c.what;
    }
}

TEST_F(ChapterRunTest, TheLabelMarkIsTheLabelAsShown) {
    ChapterRun run(chapter(), 0);
    // Changes the label between the template and the reader. The mark is stored under the changed
    // text, so it must match what Options() returns.
    run.labelAsShown = [](const std::string& label) { return label + " (named)"; };
    playTo(run, "Gown");
    EXPECT_EQ(run.Options()[0].label, "Wear the silver gown (named)");
    wallet.SetBalance(3);
    ASSERT_EQ(run.Choose(0, wallet).kind, ChapterRun::Move::Moved);
    EXPECT_TRUE(Progress::OptionBought("Wear the silver gown (named)"));
}

TEST_F(ChapterRunTest, MovesThatAreNotThereChangeNothing) {
    ChapterRun run(chapter(), 0);
    EXPECT_EQ(run.Choose(0, wallet).kind, ChapterRun::Move::NoOption) << "before the start";
    playTo(run, "Gown");
    // Gown has slots 0 and 1, so these are one below the range, the first above it and one
    // further.
    for (int slot : {-1, 2, 3})
        EXPECT_EQ(run.Choose(slot, wallet).kind, ChapterRun::Move::NoOption) << slot;
    playTo(run, "Hall");
    // A plain passage moves on with slot 0 only.
    EXPECT_EQ(run.Choose(1, wallet).kind, ChapterRun::Move::NoOption) << "a plain passage";
    EXPECT_EQ(run.current()->name, "Hall");
}

TEST_F(ChapterRunTest, TheEndUnlocksTheNextChapterAndIsAFirstFinishOnce) {
    // Both rounds share one store. The finish recorded in the first is what makes the second no
    // longer a first one.
    for (bool first : {true, false}) {
        ChapterRun run(chapter(), 2);
        playTo(run, "CHAPTEREND");
        // Puts the resume point somewhere other than the start, so the check below shows that
        // ending the chapter moved it back.
        Progress::SetLastPlayedPassage(2, "Hall");
        const ChapterRun::Move move = run.Choose(0, wallet);
        EXPECT_EQ(move.kind, ChapterRun::Move::Ended);
        EXPECT_EQ(move.firstFinish, first);
        EXPECT_TRUE(Progress::ChapterUnlocked(3));
        EXPECT_EQ(Progress::LastPlayedPassage(2), "Start");
    }
}

TEST_F(ChapterRunTest, TheSkipControlPassesOnlyPlainPassagesReadBefore) {
    ChapterRun run(chapter(), 0);
    // Arriving at Hall must not count as having read it before; only the second time through may
    // it be skipped.
    playTo(run, "Hall");
    EXPECT_FALSE(run.CanSkip()) << "read for the first time";
    playTo(run, "Hall");
    EXPECT_TRUE(run.CanSkip());
    playTo(run, "Gown");
    EXPECT_FALSE(run.CanSkip()) << "a choice";
    // Played twice so that the end has been read before. It then cannot be skipped because it is
    // the end, not because it is new.
    playTo(run, "CHAPTEREND");
    playTo(run, "CHAPTEREND");
    EXPECT_FALSE(run.CanSkip()) << "the end";
}

TEST_F(ChapterRunTest, ResumingRewindsTheHistoryAndAMissingPassageStartsOver) {
    ChapterRun run(chapter(), 0);
    playTo(run, "Again");
    // The choice made at Gown follows it, as the player's own line.
    EXPECT_EQ(ReadingProgress::History(0),
              (std::vector<std::string>{"Start", "Gown", "Gown\t1", "Hall", "Again"}))
        << "a passage reached by a move is one line, however its node then shows";
    // A new run on the same store, as after a restart: the history comes from the store and not
    // from the run.
    ChapterRun again(chapter(), 0);
    // The history is cut from Hall onward, Hall included, while the line of the choice before it,
    // passage, tab and slot, is kept.
    EXPECT_EQ(again.Resume("Hall"), "Hall");
    EXPECT_EQ(ReadingProgress::History(0), (std::vector<std::string>{"Start", "Gown", "Gown\t1"}))
        << "the choice that led to the resume point stays";
    // A name the chapter does not have gives an empty result, and the caller then goes on with
    // StartOver(), which empties the history and sets the resume point to the first passage.
    EXPECT_EQ(again.Resume("Renamed"), "");
    EXPECT_EQ(again.StartOver(), "Start");
    EXPECT_TRUE(ReadingProgress::History(0).empty());
    EXPECT_EQ(Progress::LastPlayedPassage(0), "Start");
}

}  // namespace
}  // namespace sb
