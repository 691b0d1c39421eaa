// One ad slot in a menu: shows the host's native ad, or a cross-promotion of one of our
// apps while the host has none, and after a click polls the host every two seconds until
// a native ad is ready, its menu closes or the slot is hidden.
#pragma once

#include <string>

#include "host/native_ad_cross_promo.h"
#include "platform/core/component.h"

namespace sb {

class Image;
class SceneObject;
class Text;

class NativeADUnit : public Component {
  public:
    NativeADUnit();
    ~NativeADUnit() override;

    // Scene-set.
    bool autoRefresh = false;
    Image* nativeAdTexture = nullptr;
    Text* headlineContent = nullptr;
    Text* callToActionContent = nullptr;
    SceneObject* rootObject = nullptr;  // the menu panel that holds the slot

    // Set at run time.
    std::string appId;
    bool isCrossPromo = false;

    static constexpr double kCheckupInterval = 2.0;
    static constexpr double kRefreshAfterClick = 5.0;
    static constexpr const char* kInstallLabel = "INSTALL";

    void ShowAd(SpriteRef contentImg, const std::string& header, const std::string& callToAction);
    void ShowCrossPromoAd(const CrossPromo& cPromo);
    void DeactivateAd();
    void AdOnClick();
    void DoCheckup();
    void AdInfo();

  private:
    bool rootActive() const;
};

}  // namespace sb
