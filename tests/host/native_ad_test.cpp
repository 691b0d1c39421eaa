// Native ads and cross-promotion: the controller's creation, the rotation, the host's
// content and picture, and the slots' clicks and polling.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/desktop_host.h"
#include "app/play_session.h"
#include "host/host_bridge.h"
#include "host/native_ad_control.h"
#include "host/native_ad_unit.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/static_state.h"
#include "platform/services/recording_host_channel.h"
#include "platform/storage/files.h"
#include "platform/storage/folder_resources.h"
#include "platform/storage/resources.h"
#include "platform/ui/ui.h"
#include "support/scratch_folder.h"

using namespace sb;

namespace {

// Drives NativeADControl and its NativeADUnit slots against a recording host, then against the
// desktop host and a real play session. The controller keeps the rotation index, the texts and the
// picture in statics that the slots read, so a test can set them directly and then call a Show
// method. Showing a slot asks the host whether an ad is loaded: if so the slot takes the static
// content, otherwise it takes the next promotion and may poll for an ad later. Since those statics
// outlive an engine, they are reset between tests. Time passes only through engine.Step, one
// sixtieth of a second per kFrame.
constexpr double kFrame = 1.0 / 60;

// A picture of the content, as the host would write it.
std::string picture() {
    // A missing file gives an empty string instead of an error, so the failure would first show up
    // as a picture that does not load.
    return Files::ReadFile(std::string(STAGEBOOK_CONTENT_DIR) + "/UI/promo/native_ad.png")
        .value_or("");
}

// Builds a small scene of four menu panels with a slot each and records what reaches the host.
// TearDown uninstalls the channel while the host member still exists, because the channel is
// installed by address and the members are destroyed after TearDown.
class NativeAdTest : public ::testing::Test {
  protected:
    void SetUp() override {
        StaticState::ResetAll();
        // The scratch folder must be set before a controller is created, because creation derives
        // the NativeAds folder from this path and makes it on disk.
        Files::SetPersistentDataPath(data.str());
        HostChannel::Install(&host);
        for (const char* name : {"Fernwick Garden", "Lunamoth Puzzles", "Lantern Harbor"})
            promos.push_back({name, nullptr, std::string("org.example.") + name});
    }
    void TearDown() override {
        HostChannel::Install(nullptr);
        Files::SetPersistentDataPath("");
        StaticState::ResetAll();
    }

    // A menu panel with one slot in it.
    NativeADUnit* slot(const std::string& menu, bool menuActive = true) {
        SceneObject* panel = engine.CreateObject(menu);
        // The slot starts inactive inside its panel, so a test that finds it active knows that a
        // Show call did it.
        SceneObject* o = panel->AddChild(menu + "Ad", false);
        auto* unit = o->AddComponent<NativeADUnit>();
        unit->nativeAdTexture = o->AddChild("Picture")->AddComponent<Image>();
        unit->headlineContent = o->AddChild("Headline")->AddComponent<Text>();
        unit->callToActionContent = o->AddChild("Action")->AddComponent<Text>();
        // The slot looks at this object to tell whether its menu is open, which is why the tests
        // close a menu by deactivating rootObject and not the slot.
        unit->rootObject = panel;
        panel->SetActive(menuActive);
        return unit;
    }
    // Creates a controller over the given records, with fresh slots. The object stays inactive
    // until its fields are filled in, because activation runs the creation code that needs them. A
    // second call in one test builds a second controller and points main, settings, shop and
    // chapters at the new slots.
    NativeADControl& control(std::vector<CrossPromo> list) {
        SceneObject* o =
            engine.CreateObject(std::string(HostBridge::kNativeAdsObject), nullptr, false);
        auto* c = o->AddComponent<NativeADControl>();
        c->_crossPromos = std::move(list);
        c->_mainMenuAd = main = slot("MainMenu");
        c->_settingsMenuAd = settings = slot("Settings");
        c->_shopMenuAd = shop = slot("Shop");
        c->_chaptersMenuAd = chapters = slot("Chapters");
        o->SetActive(true);
        engine.Step(kFrame);
        return *c;
    }
    std::string headline(NativeADUnit* u) const { return u->headlineContent->text(); }

    sb::testing::ScratchFolder data;
    Engine engine;
    RecordingHostChannel host;
    std::vector<CrossPromo> promos;
    NativeADUnit *main = nullptr, *settings = nullptr, *shop = nullptr, *chapters = nullptr;
};

TEST_F(NativeAdTest, CreationMakesTheFolderTellsTheHostAndAsksForAnAdOncePerProcess) {
    LogCapture log;
    NativeADControl& c = control(promos);
    const std::string folder = data.str() + "/NativeAds";
    EXPECT_EQ(c.nativeAdsPath, folder);
    EXPECT_TRUE(log.Contains("folderNotFound"));
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    // The order matters: the host learns the folder before it is asked for an ad whose picture
    // belongs there.
    EXPECT_EQ(host.methods(),
              (std::vector<std::string>{"SetNativeAdsPath", "refresh_Native_AdMob"}));
    EXPECT_EQ(host.calls()[0].args, std::vector<std::string>{folder});
    EXPECT_TRUE(host.calls()[1].args.empty());
    EXPECT_TRUE(log.Contains("RefreshAD"));

    // The second controller is made without resetting the statics, as when a scene loads again in
    // one process. The folder now exists and its path is sent again, but the request for an ad is
    // not repeated.
    host.Clear();
    log.Clear();
    control(promos);
    EXPECT_TRUE(log.Contains("folder found"));
    EXPECT_EQ(host.CountOf("refresh_Native_AdMob"), 0u);
    EXPECT_EQ(host.CountOf("SetNativeAdsPath"), 1u);
}

TEST_F(NativeAdTest, RotationStartsAfterTheDrawnRecordAndWraps) {
    // Three records, a start of 2: the slots show 0, 1, 2, 0.
    control(promos);
    // Overwrites the random start. The index names the record shown last, so each call advances
    // first: 2 wraps to 0, then come 1, 2 and 0 again.
    NativeADControl::crossPromoId = 2;
    std::vector<std::string> shown;
    for (NativeADUnit* u : {main, settings, shop, main}) {
        NativeADControl::GetNewCrossPromo(*u);
        shown.push_back(headline(u));
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"Fernwick Garden", "Lunamoth Puzzles",
                                               "Lantern Harbor", "Fernwick Garden"}));
}

TEST_F(NativeAdTest, TheStartIsDrawnFromTheSharedGenerator) {
    for (std::uint32_t seed : {1u, 7u, 42u, 1234u}) {
        // Seeding twice with the same value lets the test predict the draw: the first Range call
        // shows what the controller will get from the second seeding. This holds only while
        // creating the controller takes nothing else from the generator before its own draw, and
        // while the bounds match the three records.
        Random::Seed(seed);
        const int drawn = Random::Range(0, 3);
        Random::Seed(seed);
        control(promos);
        ASSERT_EQ(NativeADControl::crossPromoId, drawn) << "seed " << seed;
        NativeADControl::ShowMainMenuNativeAD();
        // The drawn record itself is not the first one shown. A draw of 2 gives (2 + 1) % 3 = 0,
        // the first record.
        EXPECT_EQ(headline(main), promos[(drawn + 1) % 3].name) << "seed " << seed;
        EXPECT_TRUE(main->isCrossPromo);
        EXPECT_EQ(main->callToActionContent->text(), "INSTALL");
        EXPECT_EQ(main->appId, promos[(drawn + 1) % 3].package);
    }
}

// Empty parts between stars are dropped before the parts are assigned, so "*GET IT" has one part,
// which becomes the headline, and "one**two*three" gives "one" and "two" with the third part
// ignored. A text without a part of its own keeps its old value.
TEST_F(NativeAdTest, ContentIsSplitAtStars) {
    struct Case {
        const char* content;
        const char* headline;
        const char* action;
    };
    const Case cases[] = {
        {"Big news*OPEN", "Big news", "OPEN"}, {"Only a headline", "Only a headline", "old action"},
        {"*GET IT", "GET IT", "old action"},   {"one**two*three", "one", "two"},
        {"", "old headline", "old action"},    {"***", "old headline", "old action"},
    };
    NativeADControl& c = control(promos);
    for (const Case& k : cases) {
        // Both statics are set anew for each case, because a case with missing parts would
        // otherwise show what the case before it left behind.
        NativeADControl::headlineContent = "old headline";
        NativeADControl::callToActionContent = "old action";
        c.GetNativeAdContent(k.content);
        EXPECT_EQ(NativeADControl::headlineContent, k.headline) << k.content;
        EXPECT_EQ(NativeADControl::callToActionContent, k.action) << k.content;
    }
}

TEST_F(NativeAdTest, ThePictureIsFetchedFromTheFolderWithFourSlashes) {
    NativeADControl& c = control(promos);
    LogCapture log;
    c.GetNativeAdContent("Headline*Go");
    const std::string address = "file:///" + data.str() + "/NativeAds/mainImageNativeAd.png";
    EXPECT_EQ(address.substr(0, 9), "file:////");
    EXPECT_TRUE(log.Contains("trying location :" + address));
    // The fetch runs across frames, so its result is looked at after two steps and not straight
    // after the call.
    engine.Step(kFrame);
    engine.Step(kFrame);
    EXPECT_TRUE(log.Contains("ERROR LOADING IMAGE"));
    EXPECT_FALSE(NativeADControl::nativeAdTexture);

    // The same call now succeeds because the file is there. It shows that an earlier failure does
    // not stop a later attempt.
    data.Write("NativeAds/mainImageNativeAd.png", picture());
    c.GetNativeAdContent("Headline*Go");
    engine.Step(kFrame);
    engine.Step(kFrame);
    ASSERT_TRUE(NativeADControl::nativeAdTexture);
    EXPECT_EQ(NativeADControl::nativeAdTexture->width, 480);

    // A later failure keeps the picture there is.
    std::filesystem::remove(data.path() / "NativeAds/mainImageNativeAd.png");
    // Holding the old sprite lets the last check compare identity, so a reload of an equal picture
    // would not pass for keeping it.
    SpriteRef before = NativeADControl::nativeAdTexture;
    c.GetNativeAdContent("x");
    engine.Step(kFrame);
    engine.Step(kFrame);
    EXPECT_EQ(NativeADControl::nativeAdTexture, before);
}

// A refused path leaves the previous one in force. Besides relative and empty paths, a "." or ".."
// segment and a line break are enough for refusal.
TEST_F(NativeAdTest, TheHostMayOnlyNameAnAbsoluteFolderWithoutDotDot) {
    NativeADControl& c = control(promos);
    const std::string kept = c.nativeAdsPath;
    for (const char* bad : {"", "relative/ads", "/data/../../etc", "/data/./ads", "/a\nb"}) {
        c.SetNativeAdsPath(bad);
        EXPECT_EQ(c.nativeAdsPath, kept) << bad;
    }
    c.SetNativeAdsPath("/data/user/0/app/files/NativeAds");
    EXPECT_EQ(c.nativeAdsPath, "/data/user/0/app/files/NativeAds");
    // The address is percent-encoded, so a literal "%" in a folder name becomes "%25" and is not
    // read as the start of an escape. The ".png" ending is added to the given name.
    EXPECT_EQ(NativeADControl::ImageAddress("/tmp/50%off", "pic"), "file:////tmp/50%25off/pic.png");
}

TEST_F(NativeAdTest, ASlotWhoseMenuIsInactiveIgnoresCrossPromotionsButNotNativeAds) {
    control(promos);
    shop->rootObject->SetActive(false);
    NativeADControl::ShowShopMenuNativeAD();
    // The refused promotion leaves the slot untouched: still inactive, with its headline empty.
    EXPECT_FALSE(shop->gameObject()->activeSelf());
    EXPECT_EQ(headline(shop), "");

    host.SetAnswer("IsNativeAdLoaded", true);
    NativeADControl::headlineContent = "Native";
    NativeADControl::ShowShopMenuNativeAD();
    // activeSelf is checked because the closed menu still hides the slot in the hierarchy. The ad
    // is in place and appears once the menu opens.
    EXPECT_TRUE(shop->gameObject()->activeSelf());
    EXPECT_FALSE(shop->isCrossPromo);
    EXPECT_EQ(headline(shop), "Native");
}

// With the index at 0 the slot shows record 1. The click must open the store for that record
// before moving on to record 2, or the player would land on the wrong game.
TEST_F(NativeAdTest, AClickOnACrossPromotionOpensTheStoreMovesOnAndPollsAtOnce) {
    control(promos);
    NativeADControl::crossPromoId = 0;
    NativeADControl::ShowMainMenuNativeAD();  // record 1
    // Drops the calls made by creation and by the first showing, so OpenStore is call 0 and the
    // single IsNativeAdLoaded is the poll made by the click.
    host.Clear();
    main->AdOnClick();
    ASSERT_EQ(host.CountOf("OpenStore"), 1u);
    EXPECT_EQ(host.calls()[0].args, std::vector<std::string>{promos[1].package});
    EXPECT_EQ(headline(main), promos[2].name);
    EXPECT_EQ(host.CountOf("IsNativeAdLoaded"), 1u);
    EXPECT_TRUE(main->IsInvoking("DoCheckup"));

    // The host gets an ad: the next checkup shows it in place of the promotion.
    host.SetAnswer("IsNativeAdLoaded", true);
    NativeADControl::headlineContent = "Native";
    // 130 frames are about 2.2 seconds, long enough for the pending checkup to run. Once it finds
    // an ad, the polling ends.
    for (int i = 0; i < 130; ++i) engine.Step(kFrame);
    EXPECT_FALSE(main->isCrossPromo);
    EXPECT_EQ(headline(main), "Native");
    EXPECT_FALSE(main->IsInvoking("DoCheckup"));
}

TEST_F(NativeAdTest, AClickOnANativeAdHidesThreeSlotsAndTheClickedOneShowsAPromotion) {
    control(promos);
    host.SetAnswer("IsNativeAdLoaded", true);
    for (auto* show :
         {&NativeADControl::ShowMainMenuNativeAD, &NativeADControl::ShowSettingsMenuNativeAD,
          &NativeADControl::ShowShopMenuNativeAD})
        show();
    NativeADControl::ShowChaptersMenuNativeAD();
    // The host has no further ad after this, so the clicked slot has to fall back to a promotion.
    host.SetAnswer("IsNativeAdLoaded", false);
    host.Clear();
    // Closing this menu before the first click prepares the second half, where the settings slot
    // is clicked while no promotion may be shown in it.
    settings->rootObject->SetActive(false);
    LogCapture log;

    chapters->AdOnClick();
    EXPECT_TRUE(log.Contains("OrrinClickOnAd"));
    EXPECT_EQ(host.CountOf("prikaziNativeP"), 1u);
    EXPECT_FALSE(main->gameObject()->activeSelf());
    EXPECT_FALSE(settings->gameObject()->activeSelf());
    EXPECT_FALSE(shop->gameObject()->activeSelf());
    EXPECT_TRUE(chapters->gameObject()->activeSelf());
    EXPECT_TRUE(chapters->isCrossPromo);

    // With autoRefresh set, the click schedules a checkup even though the slot's own object stays
    // inactive.
    settings->autoRefresh = true;
    settings->AdOnClick();
    // Its menu is closed: no promotion, but a checkup in 5 seconds.
    EXPECT_FALSE(settings->gameObject()->activeSelf());
    EXPECT_TRUE(settings->IsInvoking("DoCheckup"));
}

TEST_F(NativeAdTest, HidingASlotStopsItsPolling) {
    control(promos);
    NativeADControl::ShowMainMenuNativeAD();
    main->AdOnClick();
    ASSERT_TRUE(main->IsInvoking("DoCheckup"));
    NativeADControl::HideMainMenuNativeAD();
    EXPECT_FALSE(main->gameObject()->activeSelf());
    EXPECT_FALSE(main->IsInvoking("DoCheckup"));
    host.Clear();
    // 300 frames are five seconds, well past the time in which the click test sees its next
    // checkup, so a surviving timer would have asked the host by now.
    for (int i = 0; i < 300; ++i) engine.Step(kFrame);
    EXPECT_EQ(host.CountOf("IsNativeAdLoaded"), 0u);
}

TEST_F(NativeAdTest, AnEmptyListHidesTheSlot) {
    control({});
    // Slots start inactive, so this one is switched on by hand; otherwise the check below would
    // pass without anything being hidden.
    main->gameObject()->SetActive(true);
    NativeADControl::ShowMainMenuNativeAD();
    EXPECT_FALSE(main->gameObject()->activeSelf());
    EXPECT_EQ(NativeADControl::NextCrossPromo(), nullptr);
}

TEST_F(NativeAdTest, WithoutAHostEverySlotShowsPromotionsAndTheFolderIsStillMade) {
    // The channel is removed before the controller exists, so creation itself runs without a host,
    // not just the later showing.
    HostChannel::Install(nullptr);
    control(promos);
    EXPECT_TRUE(std::filesystem::is_directory(data.path() / "NativeAds"));
    NativeADControl::ShowMainMenuNativeAD();
    EXPECT_TRUE(main->isCrossPromo);
    EXPECT_TRUE(main->gameObject()->activeSelf());
}

TEST_F(NativeAdTest, ARemovedSlotLeavesNoPointerBehind) {
    control(promos);
    // Destroying the menu takes its slot along, and the removal is looked at after a step. From
    // then on the fixture's shop pointer must not be used; the static one is cleared and can be
    // tested for null.
    shop->rootObject->Destroy();
    engine.Step(kFrame);
    EXPECT_EQ(NativeADControl::shopMenuAd, nullptr);
    NativeADControl::ShowShopMenuNativeAD();  // logged, no crash
}

// The desktop host serves an ad when asked: it writes the picture into the folder and
// hands over the texts, and the controller fetches the picture.
TEST(DesktopHostNativeAd, ServesAPictureAndItsTexts) {
    StaticState::ResetAll();
    sb::testing::ScratchFolder data;
    Files::SetPersistentDataPath(data.str());
    FolderResources content(STAGEBOOK_CONTENT_DIR);
    Resources::Install(&content);
    {
        Engine engine;
        DesktopHost host(engine);
        // Must be set before the component is added, because the controller asks for an ad during
        // its creation.
        host.serveNativeAds = true;
        HostChannel::Install(&host);
        SceneObject* o = engine.CreateObject(std::string(HostBridge::kNativeAdsObject));
        o->AddComponent<NativeADControl>();
        EXPECT_FALSE(HostBridge::IsNativeAdLoaded());
        // The ad is not there at once: the host needs time to load it and the controller to fetch
        // the picture. 70 frames are about 1.2 seconds.
        for (int i = 0; i < 70; ++i) engine.Step(kFrame);
        EXPECT_TRUE(host.nativeAdLoaded());
        EXPECT_TRUE(HostBridge::IsNativeAdLoaded());
        EXPECT_TRUE(std::filesystem::exists(data.path() / "NativeAds/mainImageNativeAd.png"));
        EXPECT_EQ(NativeADControl::headlineContent, "Desktop native ad");
        EXPECT_EQ(NativeADControl::callToActionContent, "LEARN MORE");
        ASSERT_TRUE(NativeADControl::nativeAdTexture);
        EXPECT_EQ(NativeADControl::nativeAdTexture->width, 480);

        // A click consumes it; the next one follows.
        HostBridge::ClickNativeAd();
        EXPECT_FALSE(HostBridge::IsNativeAdLoaded());
        for (int i = 0; i < 70; ++i) engine.Step(kFrame);
        EXPECT_TRUE(HostBridge::IsNativeAdLoaded());
        // Uninstalls the channel while the desktop host it points to still exists.
        HostChannel::Install(nullptr);
    }
    Resources::Install(nullptr);
    Files::SetPersistentDataPath("");
    StaticState::ResetAll();
}

// The whole exchange in the real scene: the desktop host loads an ad when the controller
// asks at creation, and the shop opened afterwards shows it instead of a promotion.
TEST(NativeAdSession, TheShopShowsTheHostsAdOnceItIsLoaded) {
    sb::testing::ScratchFolder data;
    Files::SetPersistentDataPath(data.str());
    {
        PlaySession::Options o;
        o.contentDir = STAGEBOOK_CONTENT_DIR;
        o.generatedDir = STAGEBOOK_GENERATED_CONTENT_DIR;
        o.serveNativeAds = true;
        PlaySession session(o);
        ASSERT_TRUE(session.ok()) << session.error();
        std::string error;
        ASSERT_TRUE(session.Run("press X", error)) << error;  // the start's interstitial
        ASSERT_TRUE(session.Run("wait 1", error)) << error;
        ASSERT_TRUE(session.Run("press ShopButton", error)) << error;
        ASSERT_TRUE(session.Run("wait 1", error)) << error;
        NativeADUnit* shop = NativeADControl::shopMenuAd;
        ASSERT_NE(shop, nullptr);
        // Unlike activeSelf, this also requires the menu around the slot to be open, so it proves
        // that the player sees the ad.
        EXPECT_TRUE(shop->gameObject()->activeInHierarchy());
        EXPECT_FALSE(shop->isCrossPromo);
        EXPECT_EQ(shop->headlineContent->text(), "Desktop native ad");
        EXPECT_EQ(shop->callToActionContent->text(), "LEARN MORE");
        ASSERT_TRUE(shop->nativeAdTexture->sprite);
        EXPECT_EQ(shop->nativeAdTexture->sprite->width, 480);
    }
    Files::SetPersistentDataPath("");
}

}  // namespace
