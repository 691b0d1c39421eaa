#include "app/play_session.h"

#include <algorithm>
#include <cctype>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <sstream>

#include <unistd.h>

#include "app/desktop_host.h"
#include "app/loading_scene.h"
#include "app/main_scene.h"
#include "changeroom/change_menu_item_swap.h"
#include "changeroom/game_control.h"
#include "localisation/text_manager.h"
#include "localisation/tx_loc.h"
#include "menus/chapter_list.h"
#include "menus/gem_shop.h"
#include "menus/load_scene.h"
#include "menus/main_menu_script.h"
#include "platform/audio/audio.h"
#include "platform/core/application.h"
#include "platform/core/clock.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/manual_clock.h"
#include "platform/core/scene_object.h"
#include "platform/core/static_state.h"
#include "platform/services/host_channel.h"
#include "platform/storage/files.h"
#include "platform/storage/folder_resources.h"
#include "platform/storage/layered_resources.h"
#include "platform/storage/memory_settings_store.h"
#include "platform/storage/settings_store.h"
#include "platform/storage/sqlite_settings_store.h"
#include "platform/storage/temp_folder.h"
#include "platform/text/arabic_shaper.h"
#include "platform/text/date_time.h"
#include "platform/text/unicode.h"
#include "platform/ui/slider.h"
#include "platform/ui/ui.h"
#include "playback/reading.h"
#include "playback/reading_screen.h"
#include "progress/languages.h"
#include "progress/progress.h"
#include "progress/salvage.h"
#include "progress/wallet.h"
#include "story/chapter_control.h"
#include "story/chapter_script.h"
#include "story/passag_script.h"
#include "story/passage_view.h"
#include "story/story_import.h"

namespace sb {
namespace {

// The first text below an object, depth first: a button's label.
const Text* labelOf(const SceneObject& o) {
    if (auto* t = o.GetComponent<Text>()) return t;
    for (auto& ch : o.children())
        if (ch->activeSelf())
            if (const Text* t = labelOf(*ch)) return t;
    return nullptr;
}

bool shown(const SceneObject* o) {
    return o && o->activeInHierarchy();
}

std::string oneLine(std::string s) {
    for (char& c : s)
        if (c == '\n') c = ' ';
    return s;
}

// A clock or a count such as "01:59:59": such a label is no name for its control.
bool changesWithTime(const std::string& label) {
    for (std::size_t i = 1; i + 1 < label.size(); ++i)
        if (label[i] == ':' && std::isdigit(static_cast<unsigned char>(label[i - 1])) &&
            std::isdigit(static_cast<unsigned char>(label[i + 1])))
            return true;
    return false;
}

std::string textOf(const SceneObject* o, std::string_view child) {
    const SceneObject* c = o ? o->Find(child) : nullptr;
    const Text* t = c ? c->GetComponent<Text>() : nullptr;
    return t ? oneLine(t->text()) : std::string();
}

// "Closes in 4 s" as it reads inside a sentence: "closes in 4 s".
std::string lowerFirst(std::string s) {
    if (!s.empty() && s[0] >= 'A' && s[0] <= 'Z') s[0] = static_cast<char>(s[0] - 'A' + 'a');
    return s;
}

// What a player calls a full-screen panel, by the panel's object; "" for one they would
// not name (a backdrop, a passage's frame).
std::string panelName(const SceneObject& o) {
    static const std::pair<const char*, const char*> names[] = {
        {"ExitMenu", "quit?"},
        {"DailyRewardPanel", "daily reward"},
        {"RateMenu", "rate the game?"},
        {"ChapterDoneMenu", "chapter done"},
        {"VideoFinished", "video watched"},
        {"VideoNotFinished", "video not finished"},
        {"AskToWatchVideo", "watch a video?"},
        {"AfterRateOrLikeReward", "thank you"},
        {"ShopPanel", "shop"},
        {"HistoryPanel", "history"},
        {"TimerPanel", "chapter timer"},
        {"OptionsPanel", "continue or start over?"},
        {"NotAvailablePanel", "chapter not available"},
        {"DataMissingPanel", "game data missing"},
        {"Splash", "splash"},
        {"ChapterMenu", "chapters"},
        {"MainMenuPanel", "home"},
    };
    const std::string& name = o.name();
    if (name == "DesktopInterstitial")
        return "ad: interstitial (" + lowerFirst(textOf(&o, "Countdown")) + ")";
    if (name == "DesktopRewardVideo")
        return "ad: reward video (" + lowerFirst(textOf(&o, "Status")) + ")";
    if (name == "SettingsMenu") {
        MainMenuScript* m = MainMenuScript::Instance;
        if (m && shown(m->languagesMenu)) return "settings: languages";
        if (m && shown(m->infoMenu)) return "settings: information";
        if (m && shown(m->readingMenu)) return "settings: reading";
        return "settings";
    }
    if (name == "Backdrop" && o.parent() && o.parent()->name() == "LoadingCanvas") {
        const SceneObject* root = o.parent()->parent();
        const SceneObject* load = root ? root->Find("LoadScene") : nullptr;
        const auto* ls = load ? load->GetComponent<LoadScene>() : nullptr;
        return "loading" + (ls && ls->text ? " (" + ls->text->text() + ")" : std::string());
    }
    for (auto& [object, said] : names)
        if (name == object) return said;
    return "";
}

// A label's text as the screen draws it: with Arabic-Indic digits where the label draws
// them.
std::string drawnText(const Text& t) {
    std::string out = oneLine(t.text());
    if (!t.hinduDigits) return out;
    std::string digits;
    for (char c : out) {
        if (c >= '0' && c <= '9') {
            // U+0660 + n, as UTF-8: D9 A0 + n.
            digits += '\xD9';
            digits += static_cast<char>(0xA0 + (c - '0'));
        } else {
            digits += c;
        }
    }
    return digits;
}

// A label's text as it reads once shown: a localised label not shown yet still holds its
// designed English, and takes its translation when it is enabled.
std::string textWhenShown(const SceneObject* o, std::string_view child) {
    const SceneObject* c = o ? o->Find(child) : nullptr;
    const Text* t = c ? c->GetComponent<Text>() : nullptr;
    if (!t) return {};
    const auto* loc = c->GetComponent<tx_LOC>();
    if (!loc || c->activeInHierarchy() || !TextManager::setLng) return drawnText(*t);
    std::string text = TextManager::GetText(loc->STRING);
    return oneLine(PassagScript::isArabic ? ArabicFixer::Fix(text, false, true) : text);
}

// The chapter the list shows, in words: its number and title, then whether it is open,
// locked, or waiting with its countdown and the price of opening it now.
std::string chapterLine(const ChapterList& list) {
    const SceneObject* card = nullptr;
    for (const SceneObject* c : list.chapterButtons)
        if (shown(c)) card = c;
    if (!card) return {};
    const std::string title = textOf(card, "Title");
    if (!card->Find("Number")) return title;  // the card of chapters still to come
    std::string line = textOf(card, "Number") + ": " + title + "; ";
    const SceneObject* lock = card->Find("Lock");
    const SceneObject* timer = card->Find("Timer");
    if (shown(lock)) return line + textOf(lock, "HintBox/Hint");
    if (shown(timer)) {
        const SceneObject* countdown = timer->Find("TimerText");
        line += textOf(timer, "Hint") + " " +
                (countdown ? drawnText(*countdown->GetComponent<Text>()) : std::string());
        const SceneObject* price =
            list.chapterPriceDisplay ? list.chapterPriceDisplay->gameObject()->parent() : nullptr;
        if (price && list.chapterPriceDisplay) {
            Text probe;
            probe.SetText(std::to_string(
                ChapterControl::Instance ? ChapterControl::Instance->chapterGemPrice : 0));
            probe.hinduDigits = PassagScript::isArabic;
            line += "; " + textWhenShown(price, "Label") + ": " + drawnText(probe) + " gems";
        }
        return line;
    }
    return line + textOf(card, "Play/Label");
}

// The change room in words: the page that is open and the item each page shows.
std::string changeRoomLine(const GameControl& game) {
    std::string page, items;
    for (std::size_t i = 0; i < game.tabs.size(); ++i) {
        const SceneObject* tab = game.tabs[i];
        const std::string kind = i < game.buttons.size() && game.buttons[i]
                                     ? textWhenShown(game.buttons[i]->gameObject(), "Label")
                                     : "page " + std::to_string(i + 1);
        if (shown(tab)) page = kind;
        std::string item;
        if (!tab) continue;
        for (const auto& child : tab->children())
            if (auto* swap = child->GetComponent<ChangeMenuItemSwap>()) {
                const int at = swap->currentItem;
                if (at >= 0 && static_cast<std::size_t>(at) < swap->items.size())
                    item = textWhenShown(swap->items[at], "Name");
            }
        if (item.empty()) item = textWhenShown(tab, "Eyes" + std::to_string(game.eyesID) + "/Name");
        if (!item.empty()) items += (items.empty() ? "" : ", ") + kind + ": " + item;
    }
    return "page " + page + "; " + items;
}

// Where the story is between two moves of the player's, for advance.
enum class StoryStep { Ready, Busy, Ended, ChangeRoom, Covered };

StoryStep storyState(const DesktopHost& host, std::string& cover) {
    ChapterControl* control = ChapterControl::Instance;
    if (!control || !control->currentChapter) return StoryStep::Ended;
    if (SceneObject* panel = Reading::CoveringPanel()) {
        if (panel == PassagScript::changeroom) return StoryStep::ChangeRoom;
        cover = panelName(*panel);
        if (cover.empty()) cover = panel->name();
        return StoryStep::Covered;
    }
    if (MainMenuScript::showingAd || host.interstitialShown() || host.rewardVideoPlaying())
        return StoryStep::Busy;
    // Between the chapter's start and the story screen, taps would land on the menus.
    if (MainMenuScript* menu = MainMenuScript::Instance; menu && !shown(menu->gameMenu))
        return StoryStep::Busy;
    PassagScript* node = ChapterScript::currentPassage;
    if (!node || !shown(node->gameObject()) || node->isChangeScene) return StoryStep::Busy;
    return StoryStep::Ready;
}

bool staleFoldersSwept = false;
[[maybe_unused]] const bool sweepRegistered =
    StaticState::Register([] { staleFoldersSwept = false; });

std::string stepsText(int n) {
    return std::to_string(n) + (n == 1 ? " step" : " steps");
}

}  // namespace

struct PlaySession::State {
    std::unique_ptr<FolderResources> content, generated;
    std::unique_ptr<LayeredResources> resources;
    std::unique_ptr<SettingsStore> store;
    std::unique_ptr<ManualClock> clock;
    std::unique_ptr<SilentAudioBackend> audio;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<DesktopHost> host;
    std::string dataDir;  // a data folder of the session's own, when it has no save folder
    std::unique_ptr<TempFolder> dataFolder;  // that folder, removed as the session ends
    std::string previousData;
    double step = 1.0 / 60;
    std::function<void(double)> frameStep;
};

PlaySession::PlaySession(const Options& o) : s_(std::make_unique<State>()) {
    StaticState::ResetAll();
    // What killed runs left in the temporary folder is swept at a fresh start of the
    // process: the first session, and again after every reset of the class-level state.
    if (!staleFoldersSwept) {
        TempFolder::RemoveStale();
        staleFoldersSwept = true;
    }
    s_->step = o.frameStep > 0 ? o.frameStep : 1.0 / 60;
    s_->content = std::make_unique<FolderResources>(o.contentDir);
    std::vector<Resources*> layers;
    if (!o.storiesDir.empty()) {
        // The documents are imported into templates handed to chapter control as they are,
        // over the bundled ones.
        int found = 0;
        ImportOptions importOptions;
        importOptions.story = o.story;
        importOptions.alone = o.storyFileAlone;
        for (const Language& language : kLanguages)
            for (int n = 1; n <= 14; ++n) {
                ImportedChapter c = ImportStoryChapter(*s_->content, std::string(language.code),
                                                       o.storiesDir, n, importOptions);
                if (c.missing) continue;
                ++found;
                for (const StoryProblem& p : c.problems)
                    if (p.error) {
                        error_ = c.file + ": " +
                                 (p.passage.empty() ? "" : "passage '" + p.passage + "': ") +
                                 p.message;
                        return;
                    }
                if (o.storyFileAlone && n == 1 && ChapterControl::storyFileTitle.empty())
                    ChapterControl::storyFileTitle = c.result.title;
                ChapterControl::handedOver[TemplatePath(std::string(language.code), n)] =
                    std::make_shared<const ChapterTemplate>(std::move(c.result));
            }
        if (found == 0) {
            error_ = o.storiesDir + ": no story documents (CODE/CHAPTER<N>.txt)";
            return;
        }
    }
    std::error_code ec;
    if (!o.generatedDir.empty() && std::filesystem::is_directory(o.generatedDir, ec)) {
        s_->generated = std::make_unique<FolderResources>(o.generatedDir);
        layers.push_back(s_->generated.get());
    }
    layers.push_back(s_->content.get());
    s_->resources = std::make_unique<LayeredResources>(layers);
    Resources::Install(s_->resources.get());

    // The data folder (where the host writes native ads) goes with the save: a session
    // playing on a store in memory gets a folder of its own, never the player's.
    s_->previousData = Files::PersistentDataPath();
    if (o.saveDir.empty()) {
        s_->dataFolder = std::make_unique<TempFolder>("data");
        s_->dataDir = s_->dataFolder->path().string();
        Files::SetPersistentDataPath(s_->dataDir);
    } else {
        Files::SetPersistentDataPath(std::filesystem::absolute(o.saveDir, ec).string());
    }
    if (o.saveDir.empty()) {
        if (!o.store) s_->store = std::make_unique<MemorySettingsStore>();
    } else if (!o.store) {
        std::error_code ec2;
        std::filesystem::create_directories(o.saveDir, ec2);
        s_->store =
            std::make_unique<SqliteSettingsStore>(std::filesystem::path(o.saveDir) / "progress.db",
                                                  std::chrono::seconds(2), salvageProgress);
    }
    SettingsStore::Install(o.store ? o.store : s_->store.get());
    if (o.manualClock) {
        s_->clock = std::make_unique<ManualClock>(DateTime::Now());
        Clock::Install(s_->clock.get());
    }
    if (o.audio) {
        AudioBackend::Install(o.audio);
    } else {
        s_->audio = std::make_unique<SilentAudioBackend>();
        AudioBackend::Install(s_->audio.get());
    }

    s_->engine = std::make_unique<Engine>();
    if (o.screenWidth > 0 && o.screenHeight > 0)
        s_->engine->SetScreenSize(
            {static_cast<float>(o.screenWidth), static_cast<float>(o.screenHeight)});
    s_->host = o.makeHost ? o.makeHost(*s_->engine) : std::make_unique<DesktopHost>(*s_->engine);
    HostChannel::Install(s_->host.get());
    s_->host->serveNativeAds = o.serveNativeAds;
    RegisterLoadingScene(*s_->engine);
    const char* first = o.startOnLoadingScreen ? kLoadingSceneName : kMainSceneName;
    if (!s_->engine->LoadScene(first)) {
        error_ = std::string("the scene ") + first + " could not be built";
        return;
    }
    if (o.warmUpSeconds > 0) Wait(o.warmUpSeconds);
}

PlaySession::~PlaySession() {
    // The game ends here, as an app that quits: nothing the player did is left unsaved.
    if (s_->engine) Application::Pause();
    HostChannel::Install(nullptr);
    s_->host.reset();
    s_->engine.reset();
    AudioBackend::Install(nullptr);
    Clock::Install(nullptr);
    SettingsStore::Install(nullptr);
    Resources::Install(nullptr);
    Files::SetPersistentDataPath(s_->previousData);
    s_->dataFolder.reset();
    ChapterControl::handedOver.clear();
    ChapterControl::storyFileTitle.clear();
}

Engine& PlaySession::engine() {
    return *s_->engine;
}

void PlaySession::Wait(double seconds) {
    int frames = std::max(1, static_cast<int>(seconds / s_->step + 0.5));
    for (int i = 0; i < frames; ++i) {
        if (s_->frameStep)
            s_->frameStep(s_->step);
        else
            s_->engine->Step(s_->step);
    }
}

void PlaySession::SetFrameStep(std::function<void(double)> step) {
    s_->frameStep = std::move(step);
}

std::vector<PlaySession::Control> PlaySession::VisibleControls() const {
    std::vector<Control> out;
    std::function<void(SceneObject&)> visit = [&](SceneObject& o) {
        if (!o.activeInHierarchy()) return;
        auto* b = o.GetComponent<Button>();
        if ((b && b->interactable) || o.GetComponent<Slider>()) {
            // Only what the pointer can reach: a control under a panel is not visible.
            Vec3 p = o.position();
            SceneObject* hit = s_->engine->ObjectAt({p.x, p.y});
            if (hit && (hit == &o || hit->IsChildOf(&o))) {
                const Text* t = labelOf(o);
                out.push_back({o.name(), t ? oneLine(t->text()) : "", &o, ""});
            }
        }
        for (auto& ch : o.children()) visit(*ch);
    };
    for (SceneObject* canvas : s_->engine->CanvasesInDrawOrder(true)) visit(*canvas);
    // A control is called by its label where that names it alone and stays put; otherwise
    // by its object's name (a countdown's label changes every second, two "+1" badges).
    for (Control& c : out) {
        const bool unique = std::count_if(out.begin(), out.end(), [&](const Control& o) {
                                return o.label == c.label;
                            }) == 1;
        c.call = !c.label.empty() && unique && !changesWithTime(c.label) ? c.label : c.name;
    }
    return out;
}

bool PlaySession::advance(int limit, std::string& error) {
    if (!ChapterControl::Instance || !ChapterControl::Instance->currentChapter) {
        error = "advance: no chapter is being played";
        return false;
    }
    std::string at, cover;
    int steps = 0;
    for (;;) {
        StoryStep state = StoryStep::Busy;
        // A scene change takes three seconds and an interstitial five; a minute is plenty.
        for (int i = 0; i < 1200 && (state = storyState(*s_->host, cover)) == StoryStep::Busy; ++i)
            Wait(0.05);
        if (PassagScript* node = ChapterScript::currentPassage; node && state != StoryStep::Ended)
            at = node->gameObject()->name();
        const std::string where = "'" + at + "' after " + stepsText(steps);
        switch (state) {
            case StoryStep::Ended:
                // The chapter-done popup follows a moment later.
                Wait(2.0);
                output_ = "advance: the chapter ended at " + where + "\n";
                return true;
            case StoryStep::ChangeRoom:
                if (!Run("press ConfirmButton", error)) return false;
                output_ = "advance: confirmed the change room at " + where + "\n";
                return true;
            case StoryStep::Covered:
                output_ = "advance: stopped at " + where + ": " + cover + " covers the story\n";
                return true;
            case StoryStep::Busy:
                error = "advance: the story does not go on from '" + at + "'";
                return false;
            case StoryStep::Ready:
                break;
        }
        if (steps == limit) {
            output_ = "advance: stopped at " + where + "\n";
            return true;
        }
        PassagScript* node = ChapterScript::currentPassage;
        // The first tap of a passage still typing only shows the rest of its text.
        const std::string move = shown(node->optionsHolder) ? "option 1" : "tap";
        if (move == "tap" && node->animateText && !Run("tap", error)) return false;
        if (!Run(move, error)) return false;
        ++steps;
    }
}

bool PlaySession::Run(const std::string& line, std::string& error) {
    output_.clear();
    std::istringstream in(line);
    std::string verb;
    in >> verb;
    std::string rest;
    std::getline(in, rest);
    rest = Unicode::Trim(rest);
    Engine& e = *s_->engine;
    const Vec2 screen = e.screenSize();
    auto settle = [&] { Wait(2 * s_->step); };
    if (verb == "set") {
        std::istringstream words(rest);
        std::string name, value, extra;
        words >> name >> value >> extra;
        if (!name.empty() && (value.empty() || !extra.empty())) {
            error = "set needs a setting and one value, e.g. set text-speed fast";
            return false;
        }
        if (!name.empty()) {
            if (!Reading::Set(name, value, error)) return false;
            // Settings are kept at once, as the Reading page keeps them when it closes.
            Progress::Flush();
        }
        for (const std::string& setting : Reading::Describe()) output_ += setting + "\n";
        settle();
        return true;
    }
    if (verb == "history") {
        for (const ReadingScreen::Line& l : ReadingScreen::HistoryLines())
            output_ += (l.speaker.empty() ? std::string() : oneLine(l.speaker) + ": ") +
                       oneLine(l.text) + "\n";
        if (output_.empty()) output_ = "(no lines yet)\n";
        return true;
    }
    if (verb == "close-ad") {
        // Whether an interstitial shows depends on how long ago the last one did, so a
        // script closes one if it shows, through its close control, and goes on if not.
        Button* close = s_->host ? s_->host->interstitialCloseButton() : nullptr;
        if (s_->host && s_->host->interstitialShown() && close) {
            Vec3 p = close->gameObject()->position();
            e.input().QueueTap({p.x, p.y});
        } else {
            output_ = "close-ad: no ad shows\n";
        }
    } else if (verb == "slide") {
        // A slider's knob dragged to a step, as a finger drags it.
        std::istringstream words(rest);
        std::string name;
        int step = -1;
        words >> name >> step;
        Slider* slider = nullptr;
        for (const Control& c : VisibleControls())
            if (c.name == name || c.call == name) slider = c.object->GetComponent<Slider>();
        if (!slider || !slider->knob || step < 0 || step >= slider->steps) {
            error =
                "slide needs a visible slider and a step of it, e.g. slide Slider_music-volume 5";
            return false;
        }
        const SceneObject& o = *slider->gameObject();
        const float width = o.size().x * o.lossyScale().x;
        float t = slider->steps > 1 ? static_cast<float>(step) / (slider->steps - 1) : 0;
        if (slider->rightToLeft) t = 1 - t;
        const Vec3 from = slider->knob->position();
        const Vec2 to{o.position().x - width / 2 + t * width, from.y};
        e.input().QueuePress({from.x, from.y});
        e.input().QueueMove({(from.x + to.x) / 2, from.y});
        e.input().QueueMove(to);
        e.input().QueueRelease(to);
    } else if (verb == "scroll") {
        // The mouse wheel or the keys: lines towards the top when positive.
        char* end = nullptr;
        const double lines = std::strtod(rest.c_str(), &end);
        if (rest.empty() || *end || !std::isfinite(lines) || std::abs(lines) > 10000) {
            error = "scroll needs a number of lines, positive towards the top";
            return false;
        }
        e.input().QueueScroll(static_cast<float>(lines));
    } else if (verb == "tap") {
        e.input().QueueTap({screen.x / 2, screen.y * 0.2f});
    } else if (verb == "tap-top") {
        e.input().QueueTap({screen.x / 2, screen.y * 0.95f});
    } else if (verb == "back") {
        e.input().QueueBack();
    } else if (verb == "option") {
        int n = std::atoi(rest.c_str());
        PassagScript* node = ChapterScript::currentPassage;
        if (n < 1 || !node || static_cast<std::size_t>(n) > node->options.size() ||
            !node->gameObject()->activeInHierarchy() || !node->options[n - 1] ||
            !OptionOffered(*node, static_cast<std::size_t>(n - 1))) {
            error = "there is no option " + rest + " on the screen";
            return false;
        }
        // An option of a list is scrolled into view first, as a player would.
        RevealOption(*node, static_cast<std::size_t>(n - 1));
        Vec3 p = node->options[n - 1]->gameObject()->parent()->position();
        e.input().QueueTap({p.x, p.y});
    } else if (verb == "press") {
        if (rest.empty()) {
            error = "press needs the name or label of a control";
            return false;
        }
        std::vector<Control> controls = VisibleControls();
        // The topmost control of that name or label: the last one drawn.
        auto it = std::find_if(controls.rbegin(), controls.rend(),
                               [&](const Control& c) { return c.name == rest || c.label == rest; });
        if (it == controls.rend()) {
            error = "no visible control named '" + rest + "'";
            return false;
        }
        Vec3 p = it->object->position();
        e.input().QueueTap({p.x, p.y});
    } else if (verb == "go") {
        // An author's jump to a passage of the chapter being played, to look at it.
        ChapterScript* chapter = ChapterScript::Instance;
        SceneObject* target =
            chapter && !rest.empty() ? chapter->gameObject()->Find(rest) : nullptr;
        if (!target || !target->GetComponent<PassagScript>()) {
            error = "no passage '" + rest + "' in the chapter being played";
            return false;
        }
        if (PassagScript* now = ChapterScript::currentPassage) now->gameObject()->SetActive(false);
        target->SetActive(true);
    } else if (verb == "wait") {
        char* end = nullptr;
        double s = std::strtod(rest.c_str(), &end);
        if (rest.empty() || *end || !std::isfinite(s) || s < 0 || s > 36000) {
            error = "wait needs a number of seconds";
            return false;
        }
        Wait(s);
        return true;
    } else if (verb == "advance") {
        char* end = nullptr;
        long n = rest.empty() ? 1 : std::strtol(rest.c_str(), &end, 10);
        if ((end && *end) || n < 1 || n > 100000) {
            error = "advance needs a number of steps, from 1 to 100000";
            return false;
        }
        return advance(static_cast<int>(n), error);
    } else if (verb == "advance-clock") {
        char* end = nullptr;
        double h = std::strtod(rest.c_str(), &end);
        if (rest.empty() || *end || !std::isfinite(h) || h < 0 || h > 24 * 365) {
            error = "advance-clock needs a number of hours";
            return false;
        }
        if (!s_->clock) {
            error = "advance-clock works with the session's own clock only";
            return false;
        }
        s_->clock->Advance(TimeSpan(static_cast<std::int64_t>(h * 3600.0 * 1e7)));
        settle();
        return true;
    } else {
        error = "unknown command '" + verb + "'";
        return false;
    }
    settle();
    return true;
}

std::string PlaySession::ScreenName() const {
    Engine& e = *s_->engine;
    // The topmost full-screen panel a player would name; the story screen and the change
    // room have no picture of their own and come after.
    std::string top;
    std::function<void(SceneObject&)> visit = [&](SceneObject& o) {
        if (!o.activeInHierarchy()) return;
        Vec2 size = o.size();
        Vec3 scale = o.lossyScale();
        if (o.GetComponent<Image>() && size.x * scale.x >= e.screenSize().x * 0.95f &&
            size.y * scale.y >= e.screenSize().y * 0.6f)
            if (std::string name = panelName(o); !name.empty()) top = name;
        for (auto& ch : o.children()) visit(*ch);
    };
    for (SceneObject* canvas : e.CanvasesInDrawOrder()) visit(*canvas);
    if (!top.empty()) return top;
    if (GameControl* game = GameControl::Instance; game && shown(game->changeRoom))
        return "change room";
    if (MainMenuScript* m = MainMenuScript::Instance; m && shown(m->gameMenu))
        return shown(m->dropdownMenu) ? "story menu" : "story";
    return "(nothing)";
}

PlaySession::EnterKey PlaySession::Enter() const {
    const std::string screen = ScreenName();
    // The press of a control by its object's name, under the name a script calls it by
    // (its label, which follows the language).
    const std::vector<Control> controls = VisibleControls();
    auto pressOf = [&](const std::string& object) -> std::string {
        for (auto it = controls.rbegin(); it != controls.rend(); ++it)
            if (it->name == object) return "press " + it->call;
        return {};
    };
    if (screen.rfind("ad: interstitial", 0) == 0) return {"close-ad", "close the ad"};
    if (screen.rfind("loading", 0) == 0) {
        if (std::string press = pressOf("ContinueBtn"); !press.empty()) return {press, "continue"};
        return {"wait 0.5", "wait for the game to load"};
    }
    if (screen == "home")
        if (std::string press = pressOf("PlayButton"); !press.empty()) return {press, "play"};
    if (screen == "chapters")
        if (std::string press = pressOf("Play"); !press.empty())
            return {press, "play this chapter"};
    if (screen == "story") return {"tap", "go on"};
    return {"tap", "tap the middle of the screen"};
}

std::string PlaySession::Describe() const {
    std::ostringstream out;
    out << "screen: " << ScreenName() << "\n";
    if (GameControl* game = GameControl::Instance; game && shown(game->changeRoom))
        out << "change room: " << changeRoomLine(*game) << "\n";
    // Before the main menu has read the gem total (the loading screen), the save's own.
    const int gems = MainMenuScript::Instance ? Wallet::Current().Balance()
                     : Progress::HasGems()    ? Progress::Gems()
                                              : MainMenuScript::kFirstGems;
    out << "gems: " << gems << "\n";
    if (MainMenuScript* m = MainMenuScript::Instance; m && shown(m->chapterMenu))
        if (ChapterList* list = ChapterList::Instance)
            if (std::string line = chapterLine(*list); !line.empty())
                out << "chapter: " << line << "\n";
    PassagScript* node = ChapterScript::currentPassage;
    if (node && node->gameObject()->activeInHierarchy() && !node->isChangeScene) {
        if (node->charNameDisplay && node->charNameDisplay->gameObject()->activeInHierarchy())
            out << "speaker: " << node->charNameDisplay->text() << "\n";
        else if (node->charName == "Narrator")
            out << "speaker: (narration)\n";
        if (node->contentDisplay)
            out << "text: " << oneLine(node->contentDisplay->text())
                << (node->animateText ? " ..." : "") << "\n";
        if (node->pages.size() > 1)
            out << "page: " << node->page + 1 << " of " << node->pages.size() << "\n";
        for (std::size_t i = 0; i < node->options.size(); ++i) {
            Text* label = node->options[i];
            if (!label || !OptionOffered(*node, i)) continue;
            out << "option " << i + 1 << ": " << oneLine(label->text());
            if (i < node->webAddresses.size() && !node->webAddresses[i].empty())
                out << " (opens " << node->webAddresses[i] << ")";
            if (SceneObject* tag = PassagScript::PriceTagOf(*label))
                if (auto* price =
                        tag->GetChild(0) ? tag->GetChild(0)->GetComponent<Text>() : nullptr)
                    out << " [" << price->text() << " gems]";
            out << "\n";
        }
    }
    if (MainMenuScript::showingAd) out << "(a scene change is under way)\n";
    for (const std::string& key : ReadingScreen::CaptionKeys()) out << "caption: " << key << "\n";
    // The reading settings a player changed, so scripts see what is in force.
    const std::vector<std::string> changed = Reading::Describe(true);
    if (!changed.empty()) {
        out << "reading:";
        for (std::size_t i = 0; i < changed.size(); ++i) out << (i ? ", " : " ") << changed[i];
        out << "\n";
    }
    std::vector<Control> controls = VisibleControls();
    out << "controls:";
    for (std::size_t i = 0; i < controls.size(); ++i) out << (i ? ", " : " ") << controls[i].call;
    out << "\n";
    return out.str();
}

}  // namespace sb
