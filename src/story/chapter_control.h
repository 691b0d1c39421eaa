// Chapter control: holds the fourteen chapter templates of the current language and runs
// a chapter from them. It starts a chapter (or shows its waiting timer), offers to go on
// from the saved resume point or start over, builds a fresh live chapter per play and
// removes it when the player goes home.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/ui/sprite.h"

namespace sb {

struct ChapterTemplate;

// The chapter templates of one language: one slot per chapter index 0..13, empty where
// the language has no template.
struct LngSet {
    static constexpr int kChapterCount = 14;
    std::array<std::shared_ptr<const ChapterTemplate>, kChapterCount> chapters{};
};

class ChapterControl : public Component {
  public:
    ChapterControl();
    ~ChapterControl() override;

    static ChapterControl* Instance;
    // The chapter being played, 0 for the first; it outlives the scene objects.
    static int currentChapterID;
    // Templates handed over in memory by their path (a story played straight from its
    // documents); they come before the resource loader's.
    static std::map<std::string, std::shared_ptr<const ChapterTemplate>> handedOver;
    // The title a story file played on its own gives its chapter (its StoryTitle, or the
    // name of its story data), shown on the chapter's card in every language; empty for the
    // game's chapters, whose titles come from the language catalogues.
    static std::string storyFileTitle;

    // Scene data: one icon per chapter index, the price of skipping a wait, where live
    // chapters are built (the scene root when unset), and the message shown for a chapter
    // whose template is missing.
    std::vector<SpriteRef> chapterIcons;
    int chapterGemPrice = 0;
    SceneObject* chapterParent = nullptr;
    SceneObject* notAvailablePanel = nullptr;
    // Shown instead when no chapter of the set has a template: the game's data is missing.
    SceneObject* dataMissingPanel = nullptr;

    // What chapter control asks of the layers above it; the main scene fills these, and a
    // chapter control without them starts chapters with none of it.
    // The cast back in their default costumes before a chapter starts.
    std::function<void()> dressForStart;
    // Chapter `id` still waits: its timer panel opens, and chapter control does nothing more.
    std::function<bool(int id)> openTimerIfWaiting;
    // The panel that offers to go on from the resume point or start over opens; false when
    // there is none, and the chapter goes on at once.
    std::function<bool(int id)> offerContinue;
    // The story screen replaces the menus.
    std::function<void()> showStory;

    LngSet importedChapters;
    SceneObject* currentChapter = nullptr;
    std::string lastPassage;
    std::string currentLngForChapters;

    void Awake() override;
    // Loads the templates of the stored language before the menu can start a chapter.
    void Start() override;
    void OnDestroy() override;

    // Begins chapter id: its timer panel while it waits, the continue panel when it has a
    // resume point, otherwise a fresh start.
    void StartChapter(int id);
    void ContinueChapter();
    void StartOverChapter();
    void ContinueWithDelay();
    void StartOverWithDelay();
    // Removes the live chapter with all its nodes.
    void CloseChapter();
    // Loads "Chapters/<v>/<s>Chapter<N>" for the stored language v, when it changed.
    // Runs when the main scene starts and at the start of every chapter, so a language
    // chosen in the settings is followed by the next chapter started.
    void SwapChapters();

    // The template path of chapter index 0..13 for a stored language value.
    static std::string ChapterPath(const std::string& storedLanguage, int index);

  private:
    // A fresh live chapter of the current index; null (and the not-available message)
    // when its slot is empty.
    SceneObject* instantiateCurrent();
};

}  // namespace sb
