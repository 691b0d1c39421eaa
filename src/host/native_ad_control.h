// Native ads and cross-promotion for the four menu slots (main menu, settings, shop,
// chapter list). The host writes the native ad's picture into the native-ads folder and
// hands over its texts with GetNativeAdContent; while it has no ad loaded, the slots show
// our own apps in turn. The component sits on the main scene's object named
// HostBridge::kNativeAdsObject, where the host's callbacks arrive.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/native_ad_cross_promo.h"
#include "platform/core/component.h"

namespace sb {

class Image;
class NativeADUnit;
class SceneObject;
class Text;

class NativeADControl : public Component {
  public:
    NativeADControl();

    // Scene-set; taken over into the class-level fields at creation.
    std::vector<CrossPromo> _crossPromos;
    NativeADUnit* _mainMenuAd = nullptr;
    NativeADUnit* _settingsMenuAd = nullptr;
    NativeADUnit* _shopMenuAd = nullptr;
    NativeADUnit* _chaptersMenuAd = nullptr;
    // The ad-information page; only http and https addresses are opened.
    std::string _adInfoPage;

    std::string nativeAdsPath;

    // Class-level, for the life of the process. A slot that is removed clears itself.
    static std::vector<CrossPromo> crossPromos;
    static NativeADUnit* mainMenuAd;
    static NativeADUnit* settingsMenuAd;
    static NativeADUnit* shopMenuAd;
    static NativeADUnit* chaptersMenuAd;
    static SpriteRef nativeAdTexture;
    static std::string headlineContent;
    static std::string callToActionContent;
    static constexpr char splitChars = '*';
    static int crossPromoId;
    static bool isInited;
    static std::string adInfoPage;

    static constexpr const char* kFolderName = "NativeAds";
    static constexpr const char* kImageName = "mainImageNativeAd";

    static void ShowMainMenuNativeAD();
    static void ShowSettingsMenuNativeAD();
    static void ShowShopMenuNativeAD();
    static SceneObject* ShowChaptersMenuNativeAD();
    static void HideMainMenuNativeAD();
    static void HideShopMenuNativeAd();
    static bool IsNativeAdLoaded();
    static void RefreshAd();
    static void ClickOnNativeAd();
    void DeleteNativeAdContentFromMemory();
    static void OpenApp(const std::string& s);
    static void AdInfo();
    // Null when there is nothing to promote.
    static const CrossPromo* NextCrossPromo();
    static void GetNewCrossPromo(NativeADUnit& unit);
    static void PopulateAdOnRequest(Image* img, Text* headline, Text* action);

    // Host callbacks.
    void SetNativeAdsPath(const std::string& s);
    void GetNativeAdContent(const std::string& content);

    // The pieces of a host's content: split at every "*", empty pieces dropped.
    static std::vector<std::string> SplitContent(const std::string& content);
    // The address the picture is fetched from: "file:///" + folder + "/" + name + ".png".
    static std::string ImageAddress(const std::string& folder, const std::string& name);
    // A folder the host may name: absolute, without "." or ".." parts or control
    // characters. Anything else could make the game read files outside that folder.
    static bool IsUsableFolder(const std::string& path);

    void Awake() override;

  private:
    static void fill(NativeADUnit* slot, const char* which);
    Routine fetchImage(std::string name);
};

}  // namespace sb
