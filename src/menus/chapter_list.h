// The chapter list and its unlock timer: one chapter shown at a time, each button open,
// waiting or locked as the saved progress says; a newly unlocked chapter waits two hours from
// the first finish of the chapter before it, its button counting down, and the timer panel
// sells the early opening; the first-finish popup with its gem. A component of the home's
// scene object, beside MainMenuScript. Its code is split: chapter_list.cpp, unlock_timer.cpp.
#pragma once

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/routine.h"
#include "platform/text/date_time.h"
#include "platform/text/time_span.h"

namespace sb {

class Image;
class MainMenuScript;
class Text;

class ChapterList : public Component {
  public:
    // ---- Scene data. One button object per chapter index, optionally followed by a
    // placeholder named "ComingSoon". Each has the children "Lock", "Play" and "Timer".
    std::vector<SceneObject*> chapterButtons;
    SceneObject* chapterDoneMenu = nullptr;
    Image* chapIconDisplay = nullptr;
    // Unlock timer panel.
    SceneObject* timerPanel = nullptr;
    Image* timerPanelChapterDisplay = nullptr;
    Text* chapterPriceDisplay = nullptr;
    Text* chapterUnlockTimeDisplay = nullptr;

    // ---- Own state.
    static ChapterList* Instance;
    int currentChapterIndex = 0;
    // The wait before a newly unlocked chapter opens (two hours, whatever the name says).
    static TimeSpan fiveHours;
    DateTime unlockTime;
    TimeSpan tmpSpan;
    Text* timerDisplayToUpdate = nullptr;
    int chapterOnTimerId = 0;
    bool refresh = false;
    WaitAwaiter oneSecond = Seconds(1.0);

    ChapterList();
    ~ChapterList() override;
    void Awake() override;
    void OnDestroy() override;

    // ---- Chapter list (chapter_list.cpp).
    // Shows chapter `index` and sets its button to open, waiting or locked.
    void ProcessChapterIndex(int index);
    // Refreshes the list on the highest unlocked chapter.
    void CheckUnlockedChapters();
    void NextChapter();
    void PreviousChapter();
    void ShowChaptersMenu();
    void CloseChaptersMenu();
    // The first finish of a chapter: one gem, and the popup 1.3 s later.
    void ShowChapterDoneMenu();
    void ShowChapterDoneDelay();
    // Debug: jumps to the current chapter's "chapterend" passage.
    void FinishChapter();

    // ---- Unlock timer (unlock_timer.cpp).
    // Sets chapter chapterID's unlock moment, once: now plus fiveHours.
    void SetChapterUnlockTime(int chapterID);
    // The countdown on the waiting chapter's button, one step a second.
    Routine RefreshTimer();
    void ShowTimerPanel(int price);
    Routine RefreshTimerPanel();
    // Opens the waiting chapter at once for the chapter price.
    void BuyChapter();
    // "HH:MM:SS" of a remaining span, hours modulo 24, each part truncated.
    static std::string FormatCountdown(TimeSpan remaining);

  private:
    MainMenuScript* home() const;
    // The chapter button's child by name; null (logged) when missing.
    SceneObject* buttonPart(int index, const char* part) const;
};

}  // namespace sb
