// The unlock timer: a newly unlocked chapter waits two hours from the first finish of the
// chapter before it; its button counts down, and the timer panel sells the early opening.
#include <cstdio>

#include "menus/chapter_list.h"
#include "menus/gem_shop.h"
#include "menus/main_menu_script.h"
#include "menus/panels.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/ui/ui.h"
#include "progress/grouped_writes.h"
#include "progress/progress.h"
#include "progress/wallet.h"
#include "story/chapter_control.h"

namespace sb {

using panels::Hide;
using panels::Show;
using panels::Shown;

std::string ChapterList::FormatCountdown(TimeSpan remaining) {
    // A moment already passed reads as a time ago, with one sign in front of two-digit
    // parts: "-03:00:00", never "-3:00:00" or "-02:-59:-59".
    const TimeSpan size = remaining < TimeSpan() ? -remaining : remaining;
    const bool past = remaining < TimeSpan() && size >= TimeSpan::FromSeconds(1);
    char text[32];
    std::snprintf(text, sizeof text, "%s%02d:%02d:%02d", past ? "-" : "", size.Hours(),
                  size.Minutes(), size.Seconds());
    return text;
}

void ChapterList::SetChapterUnlockTime(int chapterID) {
    if (chapterID < 0) {
        Log::Write("SetChapterUnlockTime: no chapter " + std::to_string(chapterID));
        return;
    }
    if (Progress::HasChapterUnlockTime(chapterID)) return;
    DateTime t = DateTime::Now() + fiveHours;
    Progress::SetChapterUnlockTime(chapterID, t);
    Progress::SetUnlockDayAndTime(t);
    Progress::SetHasActiveTimer(1);
    Progress::Flush();
}

Routine ChapterList::RefreshTimer() {
    refresh = true;
    Log::Write("StartedRefres");
    while (home() && Shown(home()->chapterMenu) && refresh) {
        DateTime now = DateTime::Now();
        tmpSpan = unlockTime - now;
        if (timerDisplayToUpdate) timerDisplayToUpdate->SetText(FormatCountdown(tmpSpan));
        if (now > unlockTime) {
            Hide(buttonPart(chapterOnTimerId, "Lock"));
            Show(buttonPart(chapterOnTimerId, "Play"));
            Hide(buttonPart(chapterOnTimerId, "Timer"));
            refresh = false;
            Progress::SetHasActiveTimer(0);
        }
        co_await WaitAwaiter(oneSecond);
    }
}

void ChapterList::ShowTimerPanel(int price) {
    Show(timerPanel);
    if (chapterPriceDisplay) chapterPriceDisplay->SetText(std::to_string(price));
    // The panel shows the button's countdown at once rather than a stale text.
    if (chapterUnlockTimeDisplay && timerDisplayToUpdate)
        chapterUnlockTimeDisplay->SetText(timerDisplayToUpdate->text());
    StartRoutine(RefreshTimerPanel());
}

Routine ChapterList::RefreshTimerPanel() {
    while (Shown(timerPanel)) {
        if (chapterUnlockTimeDisplay && timerDisplayToUpdate)
            chapterUnlockTimeDisplay->SetText(timerDisplayToUpdate->text());
        co_await WaitAwaiter(oneSecond);
    }
}

void ChapterList::BuyChapter() {
    ChapterControl* control = ChapterControl::Instance;
    if (!control) {
        Log::Write("BuyChapter: no chapter control");
        return;
    }
    const int chapter = chapterOnTimerId;
    // The gems paid and the chapter they bought are saved together or not at all.
    GroupedWrites purchase;
    // The wait may have ended while the panel was open: then the chapter opens for free.
    std::optional<DateTime> moment = Progress::ChapterUnlockTime(chapter);
    const bool waitOver = !moment || DateTime::Now() > *moment;
    if (!waitOver) {
        const int price = control->chapterGemPrice;
        Wallet& wallet = Wallet::Current();
        if (const int lacking = wallet.ShortOf(price); lacking > 0) {
            Hide(timerPanel);
            if (GemShop::Instance) GemShop::Instance->ShowShopPanelShortOf(lacking);
            return;
        }
        wallet.Spend(price);
        if (GemShop::Instance) GemShop::Instance->CheckForVideo();
    }
    Hide(buttonPart(chapter, "Timer"));
    Hide(timerPanel);
    control->StartChapter(ChapterControl::currentChapterID);
    if (!waitOver) Progress::SetChapterBought(chapter);
    Progress::SetHasActiveTimer(0);
    Progress::Flush();
}

}  // namespace sb
