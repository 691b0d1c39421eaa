// The story's economy: the gems a player earns by playing every chapter once, against
// what it costs to buy every paid option and to open every waiting chapter early.
#pragma once

#include <vector>

namespace sb {

// The game's own figures, handed in by whoever knows them (the menus and the scene data).
struct EconomyRules {
    int startGems = 0;       // a fresh install
    int chapterReward = 0;   // each chapter's first finish
    int waitHours = 0;       // before each chapter after the first opens
    int earlyOpenPrice = 0;  // opening a waiting chapter at once
    std::vector<int> dailyRewards;  // the day table, collected once a day, starting again after its end
};

struct StoryEconomy {
    int chapters = 0;
    int startGems = 0;
    int chapterRewards = 0;     // every chapter finished once
    int gemsAfterChapters = 0;  // start plus chapter rewards
    int waits = 0;              // chapters that wait before they open
    int waitHours = 0;          // all the waits one after another
    int dailyRewardDays = 0;    // days on which a daily reward is collected over those hours
    int dailyRewards = 0;
    int gemsEarned = 0;         // start, chapter rewards and daily rewards
    int earlyOpenPrice = 0;
    int gemsOpenEarly = 0;      // opening every waiting chapter at once
    int gemsAllOptions = 0;     // buying every paid option once
    int gemsToBuyEverything = 0;
    int balance = 0;            // earned less everything; below 0, what the player must find elsewhere
};

// A player who never opens a chapter early waits out every wait; one who collects the
// daily reward on the day of the first start and on each day those waits reach into.
StoryEconomy ReckonEconomy(int chapters, int gemsAllOptions, const EconomyRules& rules);

}  // namespace sb
