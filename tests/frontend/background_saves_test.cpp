// The game sent to the background, or about to end, saves what it has not saved yet: the
// read marks and the history of the passages read since the last change of place. Each
// way it is told arrives as it would in the window (an SDL event) or from the phone or
// the browser (the host's "app paused" callback).
#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/play_session.h"
#include "app/story_walk.h"
#include "frontend/sdl/frontend.h"
#include "host/host_bridge.h"
#include "platform/core/engine.h"
#include "platform/storage/memory_settings_store.h"
#include "platform/storage/settings_store.h"
#include "story/chapter_script.h"
#include "story/passag_script.h"

using namespace sb;

namespace {

void pushWindowEvent(SDL_WindowEventID id) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = static_cast<Uint8>(id);
    SDL_PushEvent(&e);
}

void pushEvent(Uint32 type) {
    SDL_Event e{};
    e.type = type;
    SDL_PushEvent(&e);
}

struct Way {
    const char* name;
    std::function<void()> send;
};

class GoingToTheBackground : public ::testing::TestWithParam<Way> {};

TEST_P(GoingToTheBackground, SavesTheReadMarksOfThePassagesSinceTheLastFlush) {
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    MemorySettingsStore store;
    PlaySession::Options o;
    o.contentDir = STAGEBOOK_CONTENT_DIR;
    o.generatedDir = STAGEBOOK_GENERATED_CONTENT_DIR;
    o.store = &store;
    PlaySession session(o);
    ASSERT_TRUE(session.ok()) << session.error();
    sdl::Window window(session.engine(), sdl::ContentResolver(), {});
    ASSERT_TRUE(window.ok());
    session.SetFrameStep([&](double dt) { window.Frame(dt); });
    std::string error;
    // Any ad on the way is closed, however often they come.
    for (const std::string c :
         {"X", "press Play", "press Play", "wait 1.5", "X", "wait 2", "X", "advance 4"}) {
        if (c == "X")
            sb::testing::closeAds(session);
        else
            ASSERT_TRUE(session.Run(c, error)) << c << ": " << error << "\n" << session.Describe();
    }
    ASSERT_TRUE(store.HasPendingWrites()) << "the passages read since the change of place";
    const std::string shown = ChapterScript::currentPassage->gameObject()->name();
    MemorySettingsStore::SavedValues saved;
    store.SetAfterFlush([&](const MemorySettingsStore::SavedValues& v) { saved = v; });

    GetParam().send();
    window.Frame(1.0 / 60);

    store.SetAfterFlush(nullptr);
    session.SetFrameStep({});
    SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
    EXPECT_FALSE(store.HasPendingWrites());
    auto read = saved.find("readPassages0");
    ASSERT_NE(read, saved.end());
    const std::string marks = "\n" + std::get<std::string>(read->second) + "\n";
    EXPECT_NE(marks.find("\n" + shown + "\n"), std::string::npos) << marks;
}

INSTANTIATE_TEST_SUITE_P(
    Ways, GoingToTheBackground,
    ::testing::Values(
        Way{"WindowClosed", [] { pushEvent(SDL_QUIT); }},
        Way{"PhoneSendsTheAppToTheBackground", [] { pushEvent(SDL_APP_WILLENTERBACKGROUND); }},
        Way{"PhoneEndsTheApp", [] { pushEvent(SDL_APP_TERMINATING); }},
        Way{"WindowLosesTheFocus", [] { pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST); }},
        Way{"HostSaysTheAppIsPaused",
            [] {
                HostChannel::PostCallback(std::string(HostBridge::kAppPausedObject),
                                          std::string(HostBridge::kAppPaused), "");
            }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
