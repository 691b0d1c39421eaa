#include "host/native_ad_control.h"

#include "host/host_bridge.h"
#include "host/native_ad_unit.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/scene_object.h"
#include "platform/core/static_state.h"
#include "platform/services/browser.h"
#include "platform/storage/fetcher.h"
#include "platform/storage/files.h"
#include "platform/ui/ui.h"

namespace sb {

std::vector<CrossPromo> NativeADControl::crossPromos;
NativeADUnit* NativeADControl::mainMenuAd = nullptr;
NativeADUnit* NativeADControl::settingsMenuAd = nullptr;
NativeADUnit* NativeADControl::shopMenuAd = nullptr;
NativeADUnit* NativeADControl::chaptersMenuAd = nullptr;
SpriteRef NativeADControl::nativeAdTexture;
std::string NativeADControl::headlineContent;
std::string NativeADControl::callToActionContent;
int NativeADControl::crossPromoId = 0;
bool NativeADControl::isInited = false;
std::string NativeADControl::adInfoPage;

namespace {

const bool registered = StaticState::Register([] {
    NativeADControl::crossPromos.clear();
    NativeADControl::mainMenuAd = NativeADControl::settingsMenuAd = nullptr;
    NativeADControl::shopMenuAd = NativeADControl::chaptersMenuAd = nullptr;
    NativeADControl::nativeAdTexture.reset();
    NativeADControl::headlineContent.clear();
    NativeADControl::callToActionContent.clear();
    NativeADControl::crossPromoId = 0;
    NativeADControl::isInited = false;
    NativeADControl::adInfoPage.clear();
});

// Each public operation is a boundary: a host request that fails inside it is logged,
// and the rest of that operation is skipped.
template <class F>
void guarded(const char* operation, F&& f) {
    try {
        f();
    } catch (const HostError& e) {
        HostBridge::LogFailure(operation, e);
    }
}

}  // namespace

NativeADControl::NativeADControl() {
    (void)registered;
    const std::pair<const char*, void (*)()> ops[] = {
        {"ShowMainMenuNativeAD", &ShowMainMenuNativeAD},
        {"ShowSettingsMenuNativeAD", &ShowSettingsMenuNativeAD},
        {"ShowShopMenuNativeAD", &ShowShopMenuNativeAD},
        {"ShowChaptersMenuNativeAD", [] { ShowChaptersMenuNativeAD(); }},
        {"HideMainMenuNativeAD", &HideMainMenuNativeAD},
        {"HideShopMenuNativeAd", &HideShopMenuNativeAd},
        {"RefreshAd", &RefreshAd},
        {"ClickOnNativeAd", &ClickOnNativeAd},
        {"AdInfo", &AdInfo},
    };
    // A named pair rather than a structured binding: clang before 16 cannot capture one.
    for (const auto& op : ops) OnMessage(op.first, [fn = op.second](const std::string&) { fn(); });
    OnMessage("DeleteNativeAdContentFromMemory",
              [this](const std::string&) { DeleteNativeAdContentFromMemory(); });
    OnMessage(std::string(HostBridge::kNativeAdsPathCallback),
              [this](const std::string& s) { SetNativeAdsPath(s); });
    OnMessage(std::string(HostBridge::kNativeAdContentCallback),
              [this](const std::string& s) { GetNativeAdContent(s); });
}

void NativeADControl::Awake() {
    if (gameObject()->name() != HostBridge::kNativeAdsObject)
        Log::Write("NativeADControl is on '" + gameObject()->name() +
                   "'; the host's callbacks go to '" + std::string(HostBridge::kNativeAdsObject) +
                   "'");
    crossPromos = _crossPromos;
    mainMenuAd = _mainMenuAd;
    settingsMenuAd = _settingsMenuAd;
    shopMenuAd = _shopMenuAd;
    chaptersMenuAd = _chaptersMenuAd;
    adInfoPage = _adInfoPage;

    nativeAdsPath = Files::PersistentDataPath() + "/" + kFolderName;
    if (Files::DirectoryExists(nativeAdsPath)) {
        Log::Write("folder found");
    } else {
        Log::Write("folderNotFound");
        if (!Files::CreateDirectory(nativeAdsPath))
            Log::Write("NativeADControl: cannot create " + nativeAdsPath);
    }
    guarded("NativeADControl.Awake", [this] {
        HostBridge::SetNativeAdsPath(nativeAdsPath);
        crossPromoId = Random::Range(0, static_cast<int>(crossPromos.size()));
        if (!isInited) {
            isInited = true;
            RefreshAd();
        }
    });
}

// ---------------------------------------------------------------- the slots

void NativeADControl::fill(NativeADUnit* slot, const char* which) {
    if (!slot) {
        Log::Write(std::string("NativeADControl: no ") + which + " slot");
        return;
    }
    if (IsNativeAdLoaded()) {
        slot->ShowAd(nativeAdTexture, headlineContent, callToActionContent);
    } else if (const CrossPromo* promo = NextCrossPromo()) {
        slot->ShowCrossPromoAd(*promo);
    } else {
        // Nothing to promote and no ad: an empty slot would only be a blank card.
        slot->DeactivateAd();
    }
}

void NativeADControl::ShowMainMenuNativeAD() {
    guarded("NativeADControl.ShowMainMenuNativeAD", [] { fill(mainMenuAd, "main-menu"); });
}
void NativeADControl::ShowSettingsMenuNativeAD() {
    guarded("NativeADControl.ShowSettingsMenuNativeAD", [] { fill(settingsMenuAd, "settings"); });
}
void NativeADControl::ShowShopMenuNativeAD() {
    guarded("NativeADControl.ShowShopMenuNativeAD", [] { fill(shopMenuAd, "shop"); });
}

SceneObject* NativeADControl::ShowChaptersMenuNativeAD() {
    if (!chaptersMenuAd) {
        Log::Write("NativeADControl: no chapter-list slot");
        return nullptr;
    }
    chaptersMenuAd->gameObject()->SetActive(true);
    guarded("NativeADControl.ShowChaptersMenuNativeAD",
            [] { fill(chaptersMenuAd, "chapter-list"); });
    return chaptersMenuAd ? chaptersMenuAd->gameObject() : nullptr;
}

void NativeADControl::HideMainMenuNativeAD() {
    if (mainMenuAd) mainMenuAd->DeactivateAd();
}
void NativeADControl::HideShopMenuNativeAd() {
    if (shopMenuAd) shopMenuAd->DeactivateAd();
}

const CrossPromo* NativeADControl::NextCrossPromo() {
    if (crossPromos.empty()) return nullptr;
    ++crossPromoId;
    // Also catches an index left over from a longer list of an earlier controller.
    if (crossPromoId < 0 || crossPromoId >= static_cast<int>(crossPromos.size())) crossPromoId = 0;
    return &crossPromos[static_cast<std::size_t>(crossPromoId)];
}

void NativeADControl::GetNewCrossPromo(NativeADUnit& unit) {
    if (const CrossPromo* promo = NextCrossPromo())
        unit.ShowCrossPromoAd(*promo);
    else
        unit.DeactivateAd();
}

void NativeADControl::PopulateAdOnRequest(Image* img, Text* headline, Text* action) {
    if (img) {
        img->sprite = nativeAdTexture;
        img->preserveAspect = true;
    }
    if (headline) headline->SetText(headlineContent);
    if (action) action->SetText(callToActionContent);
}

// ---------------------------------------------------------------- host requests

bool NativeADControl::IsNativeAdLoaded() {
    return HostBridge::IsNativeAdLoaded();
}

void NativeADControl::RefreshAd() {
    Log::Write("RefreshAD");
    HostBridge::RefreshNativeAd();
}

void NativeADControl::ClickOnNativeAd() {
    Log::Write("OrrinClickOnAd");
    HostBridge::ClickNativeAd();
    for (NativeADUnit* slot : {mainMenuAd, settingsMenuAd, shopMenuAd})
        if (slot) slot->DeactivateAd();
}

void NativeADControl::DeleteNativeAdContentFromMemory() {
    guarded("NativeADControl.DeleteNativeAdContentFromMemory",
            [] { HostBridge::DeleteNativeAdsContent(); });
}

void NativeADControl::OpenApp(const std::string& s) {
    HostBridge::OpenStore(s);
}

void NativeADControl::AdInfo() {
    if (!Browser::IsOpenable(adInfoPage)) {
        Log::Write("NativeADControl: no usable ad-information page");
        return;
    }
    Browser::Current()->OpenURL(adInfoPage);
}

// ---------------------------------------------------------------- host callbacks

bool NativeADControl::IsUsableFolder(const std::string& path) {
    if (path.empty() || path.front() != '/') return false;
    for (unsigned char c : path)
        if (c < 0x20 || c == 0x7f) return false;
    std::size_t start = 1;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        std::string_view part(path.data() + start, end - start);
        if (part == "." || part == "..") return false;
        start = end + 1;
    }
    return true;
}

void NativeADControl::SetNativeAdsPath(const std::string& s) {
    if (!IsUsableFolder(s)) {
        Log::Write("SetNativeAdsPath: refused \"" + s + "\"; keeping " + nativeAdsPath);
        return;
    }
    nativeAdsPath = s;
}

std::vector<std::string> NativeADControl::SplitContent(const std::string& content) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (start <= content.size()) {
        std::size_t end = content.find(splitChars, start);
        if (end == std::string::npos) end = content.size();
        if (end > start) pieces.push_back(content.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

void NativeADControl::GetNativeAdContent(const std::string& content) {
    const std::vector<std::string> pieces = SplitContent(content);
    if (!pieces.empty()) headlineContent = pieces[0];
    if (pieces.size() > 1) callToActionContent = pieces[1];
    // Started on this object, so it needs the object active; the engine refuses and logs
    // otherwise, and the texts above still count.
    StartRoutine(fetchImage(kImageName));
}

std::string NativeADControl::ImageAddress(const std::string& folder, const std::string& name) {
    // A "%" in a folder name would be read back as an escape by the fetcher.
    std::string escaped;
    for (char c : folder) escaped += c == '%' ? std::string("%25") : std::string(1, c);
    return "file:///" + escaped + "/" + name + ".png";
}

Routine NativeADControl::fetchImage(std::string name) {
    const std::string address = ImageAddress(nativeAdsPath, name);
    Log::Write("trying location :" + address);
    std::shared_ptr<FetchRequest> request = Fetcher::Get(address);
    co_await Done(request);
    if (!request->error().empty()) {
        Log::Write("ERROR LOADING IMAGE");
        Log::Write(request->error());
        co_return;
    }
    if (!request->sprite()) {
        Log::Write("ERROR LOADING IMAGE");
        Log::Write(address + " is not a picture");
        co_return;
    }
    nativeAdTexture = request->sprite();
}

}  // namespace sb
