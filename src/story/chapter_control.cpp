#include "story/chapter_control.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/static_state.h"
#include "platform/storage/resources.h"
#include "platform/ui/ui.h"
#include "progress/progress.h"
#include "story/chapter_script.h"
#include "story/chapter_template.h"

namespace sb {

ChapterControl* ChapterControl::Instance = nullptr;
int ChapterControl::currentChapterID = 0;
std::map<std::string, std::shared_ptr<const ChapterTemplate>> ChapterControl::handedOver;
std::string ChapterControl::storyFileTitle;

namespace {
const bool registered = StaticState::Register([] {
    ChapterControl::Instance = nullptr;
    ChapterControl::currentChapterID = 0;
    ChapterControl::handedOver.clear();
    ChapterControl::storyFileTitle.clear();
});

constexpr double kStoryDelay = 1.5;
// What the interface language falls back to before one has been stored.
constexpr const char* kDefaultLanguage = "local_en";

bool isNoResumePoint(const std::string& p) {
    return p.empty() || p == "chapterend" || p == "Start" || p == "start";
}
}  // namespace

ChapterControl::ChapterControl() {
    (void)registered;
    OnMessage("StartChapter", [this](const std::string& a) {
        try {
            StartChapter(std::stoi(a));
        } catch (const std::exception&) {
            Log::Write("StartChapter: \"" + a + "\" is not a chapter index");
        }
    });
    OnMessage("ContinueChapter", [this](const std::string&) { ContinueChapter(); });
    OnMessage("StartOverChapter", [this](const std::string&) { StartOverChapter(); });
    OnMessage("ContinueWithDelay", [this](const std::string&) { ContinueWithDelay(); });
    OnMessage("StartOverWithDelay", [this](const std::string&) { StartOverWithDelay(); });
    OnMessage("CloseChapter", [this](const std::string&) { CloseChapter(); });
    OnMessage("SwapChapters", [this](const std::string&) { SwapChapters(); });
}

ChapterControl::~ChapterControl() {
    // An engine torn down without removal hooks must not leave the slot dangling.
    if (Instance == this) Instance = nullptr;
}

void ChapterControl::Awake() {
    Instance = this;
}

void ChapterControl::Start() {
    SwapChapters();
}

void ChapterControl::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

std::string ChapterControl::ChapterPath(const std::string& v, int index) {
    auto cut = v.find('_');
    std::string s = cut == std::string::npos ? v : v.substr(cut + 1);
    return "Chapters/" + v + "/" + s + "Chapter" + std::to_string(index + 1);
}

void ChapterControl::SwapChapters() {
    std::string v = Progress::UsedLanguage();
    if (v.empty()) v = kDefaultLanguage;
    if (v == currentLngForChapters) return;
    currentLngForChapters = v;
    importedChapters = LngSet();
    Resources* res = Resources::Current();
    for (int i = 0; i < LngSet::kChapterCount; ++i) {
        const std::string path = ChapterPath(v, i);
        if (auto given = handedOver.find(path); given != handedOver.end()) {
            importedChapters.chapters[i] = given->second;
            continue;
        }
        if (!res->Exists(path)) continue;
        std::optional<std::string> text = res->LoadText(path);
        if (!text) continue;
        std::string error;
        std::optional<ChapterTemplate> t = ChapterTemplate::FromJson(*text, error);
        if (!t) {
            Log::Write("SwapChapters: " + path + " is not a chapter template: " + error);
            continue;
        }
        importedChapters.chapters[i] = std::make_shared<const ChapterTemplate>(std::move(*t));
    }
}

void ChapterControl::StartChapter(int id) {
    if (id < 0 || id >= LngSet::kChapterCount) {
        Log::Write("StartChapter: no chapter " + std::to_string(id));
        return;
    }
    SwapChapters();
    currentChapterID = id;
    if (dressForStart) dressForStart();
    if (id >= 1 && openTimerIfWaiting && openTimerIfWaiting(id)) return;
    lastPassage = Progress::LastPlayedPassage(currentChapterID);
    Log::Write(lastPassage);
    if (!isNoResumePoint(lastPassage)) {
        if (offerContinue && offerContinue(id)) return;
        ContinueChapter();
        return;
    }
    StartOverChapter();
}

SceneObject* ChapterControl::instantiateCurrent() {
    const int id = currentChapterID;
    const auto& slot =
        (id >= 0 && id < LngSet::kChapterCount) ? importedChapters.chapters[id] : nullptr;
    if (!slot) {
        Log::Write("Chapter " + std::to_string(id) + " has no template in " +
                   currentLngForChapters);
        // Missing in English too (and in the chapters handed over), the game's data is what
        // is missing, not a translation.
        const std::string english = ChapterPath(kDefaultLanguage, id);
        const bool none = !handedOver.count(english) && !Resources::Current()->Exists(english);
        SceneObject* panel = none && dataMissingPanel ? dataMissingPanel : notAvailablePanel;
        if (panel) panel->SetActive(true);
        return nullptr;
    }
    // One live chapter at most: a second start replaces the first.
    CloseChapter();
    SceneObject* parent = chapterParent ? chapterParent : &engine().sceneRoot();
    currentChapter = slot->Instantiate(*parent);
    currentChapter->SetActive(true);
    return currentChapter;
}

void ChapterControl::StartOverChapter() {
    Log::Write(std::to_string(currentChapterID));
    SceneObject* chapter = instantiateCurrent();
    if (!chapter) return;
    if (auto* script = chapter->GetComponent<ChapterScript>()) script->StartOver();
    Invoke("StartOverWithDelay", kStoryDelay, [this] { StartOverWithDelay(); });
}

void ChapterControl::ContinueChapter() {
    SceneObject* chapter = instantiateCurrent();
    if (!chapter) return;
    if (auto* script = chapter->GetComponent<ChapterScript>()) script->ContinueChapter(lastPassage);
    Invoke("ContinueWithDelay", kStoryDelay, [this] { ContinueWithDelay(); });
}

void ChapterControl::ContinueWithDelay() {
    if (showStory) showStory();
}

void ChapterControl::StartOverWithDelay() {
    if (showStory) showStory();
}

void ChapterControl::CloseChapter() {
    if (!currentChapter) return;
    currentChapter->Destroy();
    currentChapter = nullptr;
}

}  // namespace sb
