// The story's economy, with the game's own figures and with the edges of its rules.
#include <gtest/gtest.h>

#include "menus/main_menu_script.h"
#include "story/story_economy.h"

namespace sb {
namespace {

// Fourteen chapters have 13 waits of 2 hours, 26 hours in all, which passes one midnight's worth
// of 24 and so reaches 2 reward days. Earned: 5 + 14 + 2 = 21. Needed: 13 waits at 3 gems make 39,
// plus the 41 passed in gives 80, so the balance is 21 - 80 = -59.
TEST(StoryEconomy, FourteenChaptersWithTheGamesOwnFigures) {
    EconomyRules rules{MainMenuScript::kFirstGems, MainMenuScript::kChapterGems, MainMenuScript::kWaitHours,
                       3, {1, 1, 2, 2, 3, 3, 5}};
    StoryEconomy e = ReckonEconomy(14, 41, rules);
    EXPECT_EQ(e.startGems, 5);
    EXPECT_EQ(e.chapterRewards, 14);
    EXPECT_EQ(e.gemsAfterChapters, 19);
    EXPECT_EQ(e.waits, 13);
    EXPECT_EQ(e.waitHours, 26);
    EXPECT_EQ(e.dailyRewardDays, 2) << "the day of the first start, and the next";
    EXPECT_EQ(e.dailyRewards, 2);
    EXPECT_EQ(e.gemsEarned, 21);
    EXPECT_EQ(e.gemsOpenEarly, 39);
    EXPECT_EQ(e.gemsToBuyEverything, 80);
    EXPECT_EQ(e.balance, -59);
}

TEST(StoryEconomy, EdgesOfTheRules) {
    // Days are the full 24 hours waited plus the first day: 3 waits of 48 hours are 144 hours, so
    // 6 + 1 = 7 days. No chapters or an empty table give 0 days.
    struct Case {
        const char* name;
        int chapters, waitHours;
        std::vector<int> table;
        int waits, days, daily;
    } cases[] = {
        {"one chapter never waits", 1, 2, {1, 2}, 0, 1, 1},
        {"no chapter at all", 0, 2, {1, 2}, 0, 0, 0},
        {"a wait of exactly a day reaches the second day", 2, 24, {1, 2}, 1, 2, 3},
        {"the table starts again after its last day", 4, 48, {1, 2, 5}, 3, 7, 1 + 2 + 5 + 1 + 2 + 5 + 1},
        {"no table, no daily reward", 14, 2, {}, 13, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoryEconomy e = ReckonEconomy(c.chapters, 0, {5, 1, c.waitHours, 3, c.table});
        EXPECT_EQ(e.waits, c.waits);
        EXPECT_EQ(e.waitHours, c.waits * c.waitHours);
        EXPECT_EQ(e.dailyRewardDays, c.days);
        EXPECT_EQ(e.dailyRewards, c.daily);
        EXPECT_EQ(e.gemsOpenEarly, 3 * c.waits);
    }
}

}  // namespace
}  // namespace sb
