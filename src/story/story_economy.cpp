/*
 * Adds up what playing earns and what buying costs, each figure built from the ones before it, so
 * the order of the lines matters.
 */
#include "story/story_economy.h"

namespace sb {

StoryEconomy ReckonEconomy(int chapters, int gemsAllOptions, const EconomyRules& r) {
    StoryEconomy e;
    e.chapters = chapters;
    e.startGems = r.startGems;
    e.chapterRewards = chapters * r.chapterReward;
    e.gemsAfterChapters = e.startGems + e.chapterRewards;
    e.waits = chapters > 1 ? chapters - 1 : 0;
    e.waitHours = e.waits * r.waitHours;
    if (!r.dailyRewards.empty() && chapters > 0) {
        // Five chapters with waits of 24 hours give 4 waits, 96 hours and 96 / 24 + 1 = 5 days,
        // the first start included.
        e.dailyRewardDays = e.waitHours / 24 + 1;
        for (int day = 0; day < e.dailyRewardDays; ++day)
            e.dailyRewards += r.dailyRewards[static_cast<std::size_t>(day) % r.dailyRewards.size()];
    }
    e.gemsEarned = e.gemsAfterChapters + e.dailyRewards;
    e.earlyOpenPrice = r.earlyOpenPrice;
    e.gemsOpenEarly = e.waits * r.earlyOpenPrice;
    e.gemsAllOptions = gemsAllOptions;
    e.gemsToBuyEverything = e.gemsOpenEarly + e.gemsAllOptions;
    e.balance = e.gemsEarned - e.gemsToBuyEverything;
    return e;
}

}  // namespace sb
