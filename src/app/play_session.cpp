#include "app/play_session.h"

#include <algorithm>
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
#include "menus/main_menu_script.h"
#include "platform/audio/audio.h"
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
#include "platform/text/date_time.h"
#include "platform/text/unicode.h"
#include "platform/ui/ui.h"
#include "story/chapter_script.h"
#include "story/passag_script.h"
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

std::string oneLine(std::string s) {
    for (char& c : s)
        if (c == '\n') c = ' ';
    return s;
}

}  // namespace

struct PlaySession::State {
    std::unique_ptr<FolderResources> content, generated, imported;
    std::unique_ptr<LayeredResources> resources;
    std::unique_ptr<SettingsStore> store;
    std::unique_ptr<ManualClock> clock;
    std::unique_ptr<SilentAudioBackend> audio;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<DesktopHost> host;
    std::unique_ptr<TempFolder> importFolder, dataFolder;  // removed as the session ends
    std::string importDir;
    std::string dataDir;  // a data folder of the session's own, when it has no save folder
    std::string previousData;
    double step = 1.0 / 60;
};

PlaySession::PlaySession(const Options& o) : s_(std::make_unique<State>()) {
    StaticState::ResetAll();
    TempFolder::RemoveStale();
    s_->step = o.frameStep > 0 ? o.frameStep : 1.0 / 60;
    s_->content = std::make_unique<FolderResources>(o.contentDir);
    std::vector<Resources*> layers;
    if (!o.storiesDir.empty()) {
        // The documents are imported into templates of their own, over the bundled ones.
        std::error_code ec;
        s_->importFolder = std::make_unique<TempFolder>("play");
        if (!s_->importFolder->ok()) {
            error_ = "no temporary folder for the imported story";
            return;
        }
        s_->importDir = s_->importFolder->path().string();
        int found = 0;
        for (const char* code : {"en", "it", "fr", "tr", "ru", "de", "pt", "es", "pl", "ar"})
            for (int n = 1; n <= 14; ++n) {
                ImportedChapter c = ImportStoryChapter(*s_->content, code, o.storiesDir, n);
                if (c.missing) continue;
                ++found;
                for (const StoryProblem& p : c.problems)
                    if (p.error) {
                        error_ = c.file + ": " +
                                 (p.passage.empty() ? "" : "passage '" + p.passage + "': ") +
                                 p.message;
                        return;
                    }
                auto file =
                    std::filesystem::path(s_->importDir) / (TemplatePath(code, n) + ".json");
                std::filesystem::create_directories(file.parent_path(), ec);
                Files::WriteFile(file.string(), c.result.ToJson());
            }
        if (found == 0) {
            error_ = o.storiesDir + ": no story documents (CODE/CHAPTER<N>.txt)";
            return;
        }
        s_->imported = std::make_unique<FolderResources>(s_->importDir);
        layers.push_back(s_->imported.get());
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
            std::make_unique<SqliteSettingsStore>(std::filesystem::path(o.saveDir) / "progress.db");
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
    s_->host = std::make_unique<DesktopHost>(*s_->engine);
    HostChannel::Install(s_->host.get());
    s_->host->serveNativeAds = o.serveNativeAds;
    RegisterLoadingScene(*s_->engine);
    const char* first = o.startOnLoadingScreen ? kLoadingSceneName : kMainSceneName;
    if (!s_->engine->LoadScene(first)) {
        error_ = std::string("the scene ") + first + " could not be built";
        return;
    }
    Wait(0.5);
}

PlaySession::~PlaySession() {
    HostChannel::Install(nullptr);
    s_->host.reset();
    s_->engine.reset();
    AudioBackend::Install(nullptr);
    Clock::Install(nullptr);
    SettingsStore::Install(nullptr);
    Resources::Install(nullptr);
    Files::SetPersistentDataPath(s_->previousData);
}

Engine& PlaySession::engine() {
    return *s_->engine;
}

void PlaySession::Wait(double seconds) {
    int frames = std::max(1, static_cast<int>(seconds / s_->step + 0.5));
    for (int i = 0; i < frames; ++i) s_->engine->Step(s_->step);
}

std::vector<PlaySession::Control> PlaySession::VisibleControls() const {
    std::vector<Control> out;
    std::function<void(SceneObject&)> visit = [&](SceneObject& o) {
        if (!o.activeInHierarchy()) return;
        if (auto* b = o.GetComponent<Button>(); b && b->interactable) {
            // Only what the pointer can reach: a control under a panel is not visible.
            Vec3 p = o.position();
            SceneObject* hit = s_->engine->ObjectAt({p.x, p.y});
            if (hit && (hit == &o || hit->IsChildOf(&o))) {
                const Text* t = labelOf(o);
                out.push_back({o.name(), t ? oneLine(t->text()) : "", &o});
            }
        }
        for (auto& ch : o.children()) visit(*ch);
    };
    for (SceneObject* canvas : s_->engine->CanvasesInDrawOrder(true)) visit(*canvas);
    return out;
}

bool PlaySession::Run(const std::string& line, std::string& error) {
    std::istringstream in(line);
    std::string verb;
    in >> verb;
    std::string rest;
    std::getline(in, rest);
    rest = Unicode::Trim(rest);
    Engine& e = *s_->engine;
    const Vec2 screen = e.screenSize();
    auto settle = [&] { Wait(2 * s_->step); };
    if (verb == "tap") {
        e.input().QueueTap({screen.x / 2, screen.y * 0.2f});
    } else if (verb == "tap-top") {
        e.input().QueueTap({screen.x / 2, screen.y * 0.95f});
    } else if (verb == "back") {
        e.input().QueueBack();
    } else if (verb == "option") {
        int n = std::atoi(rest.c_str());
        PassagScript* node = ChapterScript::currentPassage;
        if (n < 1 || n > 3 || !node || !node->gameObject()->activeInHierarchy() ||
            !node->options[n - 1] || !node->options[n - 1]->gameObject()->activeInHierarchy()) {
            error = "there is no option " + rest + " on the screen";
            return false;
        }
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

std::string PlaySession::Describe() const {
    std::ostringstream out;
    Engine& e = *s_->engine;
    // Panels: what covers the screen, top first.
    std::vector<std::string> panels;
    std::function<void(SceneObject&)> visit = [&](SceneObject& o) {
        if (!o.activeInHierarchy()) return;
        Vec2 size = o.size();
        Vec3 scale = o.lossyScale();
        if (o.GetComponent<Image>() && size.x * scale.x >= e.screenSize().x * 0.95f &&
            size.y * scale.y >= e.screenSize().y * 0.6f)
            panels.push_back(o.name());
        for (auto& ch : o.children()) visit(*ch);
    };
    for (SceneObject* canvas : e.CanvasesInDrawOrder()) visit(*canvas);
    std::reverse(panels.begin(), panels.end());
    out << "screen: " << (panels.empty() ? "(none)" : panels.front());
    for (std::size_t i = 1; i < panels.size(); ++i) out << (i == 1 ? " over " : ", ") << panels[i];
    out << "\n";
    out << "gems: " << MainMenuScript::totalGems << "\n";
    PassagScript* node = ChapterScript::currentPassage;
    if (node && node->gameObject()->activeInHierarchy() && !node->isChangeScene) {
        if (node->charNameDisplay && node->charNameDisplay->gameObject()->activeInHierarchy())
            out << "speaker: " << node->charNameDisplay->text() << "\n";
        else if (node->charName == "Narrator")
            out << "speaker: (narration)\n";
        if (node->contentDisplay)
            out << "text: " << oneLine(node->contentDisplay->text())
                << (node->animateText ? " ..." : "") << "\n";
        for (int i = 0; i < 3; ++i) {
            Text* label = node->options[i];
            if (!label || !label->gameObject()->activeInHierarchy()) continue;
            out << "option " << i + 1 << ": " << oneLine(label->text());
            if (SceneObject* tag = PassagScript::PriceTagOf(*label))
                if (auto* price =
                        tag->GetChild(0) ? tag->GetChild(0)->GetComponent<Text>() : nullptr)
                    out << " [" << price->text() << " gems]";
            out << "\n";
        }
    }
    if (MainMenuScript::showingAd) out << "(a scene change is under way)\n";
    std::vector<Control> controls = VisibleControls();
    out << "controls:";
    for (std::size_t i = 0; i < controls.size(); ++i)
        out << (i ? ", " : " ")
            << (controls[i].label.empty() ? controls[i].name : controls[i].label);
    out << "\n";
    return out.str();
}

}  // namespace sb
