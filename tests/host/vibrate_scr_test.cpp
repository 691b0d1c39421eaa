// Vibration asked for by an animation, through the change-room controller to the host.
#include "host/vibrate_scr.h"

#include <gtest/gtest.h>

#include "changeroom/game_control.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/static_state.h"
#include "platform/services/recording_host_channel.h"

using namespace sb;
using Call = RecordingHostChannel::RecordedCall;

namespace {

// Follows a vibration request from vibrateScr through GameControl::Instance to the host channel,
// and checks both what the host receives and which single line is logged. The confirming line is
// written after a request that went through, and also when no host is installed. A rejected
// request or a missing controller replaces it with an explanation, and neither lets an exception
// out. The fixture installs no host, so each test decides that for itself.
const char* const kVibrated = "Vibrate kroz anim  ispod";

class VibrateScrTest : public ::testing::Test {
  protected:
    void SetUp() override {
        StaticState::ResetAll();
        engine.CreateObject("ChangeRoomControl")->AddComponent<GameControl>();
        animated = engine.CreateObject("Phone");
        vibrate = animated->AddComponent<vibrateScr>();
    }
    void TearDown() override { StaticState::ResetAll(); }

    Engine engine;
    RecordingHostChannel host;
    SceneObject* animated = nullptr;
    vibrateScr* vibrate = nullptr;
};

TEST_F(VibrateScrTest, AnAnimationEventVibratesAndLogs) {
    HostChannel::Install(&host);
    LogCapture log;
    // Sends the message by method name, the way an animation event reaches a component, so
    // renaming Vibrate would break this test while direct calls still compiled. The host gets one
    // empty string as argument, not an empty list.
    EXPECT_TRUE(animated->SendMessage("Vibrate"));
    EXPECT_EQ(host.calls(), (std::vector<Call>{{"Vibrate", {""}}}));
    EXPECT_EQ(log.lines(), std::vector<std::string>{kVibrated});
}

TEST_F(VibrateScrTest, WithoutAHostOnlyTheLineIsWritten) {
    LogCapture log;
    vibrate->Vibrate();
    EXPECT_TRUE(host.calls().empty());
    EXPECT_EQ(log.lines(), std::vector<std::string>{kVibrated});
}

TEST_F(VibrateScrTest, ARejectedVibrationSkipsTheLineAndIsLoggedInstead) {
    HostChannel::Install(&host);
    // Makes the host refuse this method. The error must end inside Vibrate, and its text becomes
    // the tail of the logged line.
    host.FailMethod("Vibrate");
    LogCapture log;
    EXPECT_NO_THROW(vibrate->Vibrate());
    EXPECT_EQ(log.lines(), std::vector<std::string>{
                               "vibrateScr.Vibrate: host request failed: host rejected Vibrate"});
}

TEST_F(VibrateScrTest, WithoutAControllerNothingIsSent) {
    HostChannel::Install(&host);
    engine.FindObject("ChangeRoomControl")->Destroy();
    // The removal has taken effect after a step, and the Instance pointer is then null; the
    // assertion makes sure of this before Vibrate is tried.
    engine.Step(1.0 / 60);
    ASSERT_EQ(GameControl::Instance, nullptr);
    LogCapture log;
    EXPECT_NO_THROW(vibrate->Vibrate());
    EXPECT_TRUE(host.calls().empty());
    EXPECT_EQ(log.lines(),
              std::vector<std::string>{"vibrateScr.Vibrate: no GameControl to vibrate"});
}

TEST(GameControlInstance, PublishedWhenItsObjectFirstActivates) {
    StaticState::ResetAll();
    Engine engine;
    // Created inactive, so adding the component does not yet publish it; the first activation
    // does. The reset then clears the pointer although the engine and the component still exist.
    SceneObject* o = engine.CreateObject("ChangeRoomControl", nullptr, false);
    auto* control = o->AddComponent<GameControl>();
    EXPECT_EQ(GameControl::Instance, nullptr);
    o->SetActive(true);
    EXPECT_EQ(GameControl::Instance, control);
    StaticState::ResetAll();
    EXPECT_EQ(GameControl::Instance, nullptr);
}

}  // namespace
