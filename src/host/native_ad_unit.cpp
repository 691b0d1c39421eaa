/*
 * Runs one slot in two states told apart by isCrossPromo: the host's native ad or one of our own
 * apps. Clicks and checks arrive as named messages. AdOnClick acts on what is showing, asks the
 * controller for a new promotion and leads into DoCheckup, which fills the slot from the host or
 * books itself again while the menu is open.
 */
#include "host/native_ad_unit.h"

#include "host/host_bridge.h"
#include "host/native_ad_control.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/ui/ui.h"

namespace sb {

namespace {
// A HostError ends the wrapped step where it was raised, so the calls after it are skipped; other
// exceptions pass through.
template <class F>
void guarded(const char* operation, F&& f) {
    try {
        f();
    } catch (const HostError& e) {
        HostBridge::LogFailure(operation, e);
    }
}
}  // namespace

NativeADUnit::NativeADUnit() {
    OnMessage("AdOnClick", [this](const std::string&) { AdOnClick(); });
    OnMessage("DoCheckup", [this](const std::string&) { DoCheckup(); });
    OnMessage("AdInfo", [this](const std::string&) { AdInfo(); });
    OnMessage("DeactivateAd", [this](const std::string&) { DeactivateAd(); });
}

NativeADUnit::~NativeADUnit() {
    // The controller's class-level slots outlive the scene; none may point at a removed
    // slot, awoken or not.
    for (NativeADUnit** slot : {&NativeADControl::mainMenuAd, &NativeADControl::settingsMenuAd,
                                &NativeADControl::shopMenuAd, &NativeADControl::chaptersMenuAd})
        if (*slot == this) *slot = nullptr;
}

// A slot without a root object counts as closed: it takes no promotion and does not poll.
bool NativeADUnit::rootActive() const {
    return rootObject && rootObject->activeSelf();
}

void NativeADUnit::ShowAd(SpriteRef contentImg, const std::string& header,
                          const std::string& callToAction) {
    if (nativeAdTexture) {
        nativeAdTexture->sprite = std::move(contentImg);
        nativeAdTexture->preserveAspect = true;
    }
    if (headlineContent) headlineContent->SetText(header);
    if (callToActionContent) callToActionContent->SetText(callToAction);
    gameObject()->SetActive(true);
    isCrossPromo = false;
}

void NativeADUnit::ShowCrossPromoAd(const CrossPromo& cPromo) {
    // Leaving here keeps the earlier texts, appId and isCrossPromo together, so a click still
    // matches the picture.
    if (!rootActive()) return;
    appId = cPromo.package;
    if (headlineContent) headlineContent->SetText(cPromo.name);
    if (nativeAdTexture) {
        nativeAdTexture->sprite = cPromo.icon;
        nativeAdTexture->preserveAspect = true;
    }
    if (callToActionContent) callToActionContent->SetText(kInstallLabel);
    gameObject()->SetActive(true);
    isCrossPromo = true;
}

void NativeADUnit::DeactivateAd() {
    gameObject()->SetActive(false);
    // Drops a check already booked, which could otherwise switch the hidden slot on again.
    CancelInvoke("DoCheckup");
}

void NativeADUnit::AdOnClick() {
    guarded("NativeADUnit.AdOnClick", [this] {
        if (isCrossPromo) {
            Log::Write(appId);
            // Opened before the next promotion is requested, because ShowCrossPromoAd overwrites
            // appId.
            NativeADControl::OpenApp(appId);
            NativeADControl::GetNewCrossPromo(*this);
            DoCheckup();
        } else {
            NativeADControl::ClickOnNativeAd();
            NativeADControl::GetNewCrossPromo(*this);
            // With no ad arriving, checks run 5, 7 and 9 seconds after the click, and so on.
            if (autoRefresh) Invoke("DoCheckup", kRefreshAfterClick, [this] { DoCheckup(); });
        }
    });
}

void NativeADUnit::DoCheckup() {
    guarded("NativeADUnit.DoCheckup", [this] {
        if (NativeADControl::IsNativeAdLoaded()) {
            NativeADControl::PopulateAdOnRequest(nativeAdTexture, headlineContent,
                                                 callToActionContent);
            gameObject()->SetActive(true);
            isCrossPromo = false;
        } else if (rootActive()) {
            Invoke("DoCheckup", kCheckupInterval, [this] { DoCheckup(); });
        }
    });
}

void NativeADUnit::AdInfo() {
    NativeADControl::AdInfo();
}

}  // namespace sb
