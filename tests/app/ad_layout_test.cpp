// The banner and the native ad card share the bottom of the home and settings screens: at
// the usual phone shapes neither covers the other, and nothing of home goes off screen or
// under the banner.
#include <gtest/gtest.h>

#include "app/play_session.h"
#include "app/story_walk.h"
#include "menus/main_menu_script.h"
#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/core/static_state.h"

namespace sb::testing {
namespace {

struct Rect {
    float left, bottom, right, top;
    bool overlaps(const Rect& o) const {
        return left < o.right && o.left < right && bottom < o.top && o.bottom < top;
    }
    bool inside(const Rect& o) const {
        return left >= o.left - 0.5f && right <= o.right + 0.5f && bottom >= o.bottom - 0.5f &&
               top <= o.top + 0.5f;
    }
};

Rect rectOf(const SceneObject& o) {
    Vec3 p = o.position();
    Vec3 s = o.lossyScale();
    Vec2 size = o.size();
    const float w = size.x * s.x / 2, h = size.y * s.y / 2;
    return {p.x - w, p.y - h, p.x + w, p.y + h};
}

class AdLayout : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(AdLayout, BannerAndNativeAdKeepApartOnHomeAndSettings) {
    StaticState::ResetAll();
    PlaySession::Options o;
    o.contentDir = STAGEBOOK_CONTENT_DIR;
    o.generatedDir = STAGEBOOK_GENERATED_CONTENT_DIR;
    std::tie(o.screenWidth, o.screenHeight) = GetParam();
    PlaySession s(o);
    ASSERT_TRUE(s.ok()) << s.error();
    std::string error;
    closeAds(s);
    // Closing the settings shows the banner over home.
    for (const char* c : {"press SettingsButton", "press CloseButton", "wait 1.5"})
        ASSERT_TRUE(s.Run(c, error)) << c << ": " << error;
    Engine& e = s.engine();
    const Rect screen{0, 0, e.screenSize().x, e.screenSize().y};
    SceneObject* banner = e.overlayRoot().FindDeep("DesktopBanner");
    ASSERT_TRUE(banner && banner->activeInHierarchy()) << s.Describe();
    const Rect bannerRect = rectOf(*banner);
    SceneObject* home = MainMenuScript::Instance->mainMenu;
    SceneObject* homeAd = home->FindDeep("MainMenuNativeAd");
    ASSERT_NE(homeAd, nullptr);
    EXPECT_FALSE(rectOf(*homeAd).overlaps(bannerRect));
    EXPECT_TRUE(rectOf(*homeAd).inside(screen));
    for (const auto& c : s.VisibleControls()) {
        if (c.object->IsChildOf(banner) || c.object == banner) continue;
        EXPECT_TRUE(rectOf(*c.object).inside(screen)) << c.call;
        EXPECT_FALSE(rectOf(*c.object).overlaps(bannerRect)) << c.call;
    }
    for (const char* label : {"SettingsButtonLabel", "FacebookButtonLabel", "InstagramButtonLabel"})
        EXPECT_FALSE(rectOf(*home->Find(label)).overlaps(rectOf(*homeAd))) << label;

    ASSERT_TRUE(s.Run("press SettingsButton", error)) << error;
    SceneObject* settings = MainMenuScript::Instance->settingsMenu;
    SceneObject* settingsAd = settings->Find("SettingsNativeAd");
    ASSERT_NE(settingsAd, nullptr);
    const Rect box = rectOf(*settings->Find("Box"));
    EXPECT_FALSE(rectOf(*settingsAd).overlaps(bannerRect));
    EXPECT_FALSE(rectOf(*settingsAd).overlaps(box));
    EXPECT_TRUE(rectOf(*settingsAd).inside(screen));
    EXPECT_TRUE(box.inside(screen));
}

INSTANTIATE_TEST_SUITE_P(PhoneShapes, AdLayout,
                         ::testing::Values(std::make_pair(1080, 1920),  // 9:16
                                           std::make_pair(1200, 1920),  // 0.625
                                           std::make_pair(1200, 1600)   // 3:4
                                           ));

}  // namespace
}  // namespace sb::testing
