// The social rewards: the two social pages, each paying one gem on its first visit, with
// their badges on the home screen and the thank-you popup. A component of the home's scene
// object, beside MainMenuScript.
#pragma once

#include <string>

#include "platform/core/component.h"

namespace sb {

class SocialRewards : public Component {
  public:
    SceneObject* afterRateOrLikeReward = nullptr;
    SceneObject* facebookGemIndicator = nullptr;
    SceneObject* instaGemIndicator = nullptr;
    // The two social pages, settings of the scene. Only addresses a browser may open
    // (Browser::IsOpenable) are opened; any other is logged and earns nothing.
    std::string facebookPageUrl;
    std::string instagramPageUrl;

    static SocialRewards* Instance;

    SocialRewards();
    ~SocialRewards() override;
    void Awake() override;
    void OnDestroy() override;

    // The badges show on the home screen until their page has been visited.
    void ShowBadges();
    void OpenFacebook();
    void OpenInstagram();
    void ShowAfterLikeOrRateReward();
    void ShowAfterInstaReward();

  private:
    // Opens a social page; true when it was opened.
    bool openPage(const std::string& url, const char* what);
    void grantSocialGem(SceneObject* indicator);
};

}  // namespace sb
