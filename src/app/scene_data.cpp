#include "app/scene_data.h"

#include "host/ad_manager.h"
#include "platform/core/log.h"
#include "platform/storage/resources.h"

namespace sb {

JsonDocument ReadSceneData(const std::string& path, const std::string& reader) {
    std::optional<std::string> text = Resources::Current()->LoadText(path);
    if (!text) {
        Log::Write(reader + ": " + path + " is missing");
        return JsonDocument();
    }
    JsonDocument doc = JsonDocument::Parse(std::move(*text));
    if (!doc.ok()) Log::Write(reader + ": " + path + ": " + doc.error());
    return doc;
}

void LoadAdPacing(const std::string& reader) {
    constexpr const char* kFile = "scene/ads.json";
    JsonDocument doc = ReadSceneData(kFile, reader);
    if (!doc.ok()) return;
    try {
        JsonValue root = doc.Root();
        if (!root.Has("interstitialGapSeconds")) return;
        const double gap = static_cast<double>(root["interstitialGapSeconds"].Int());
        if (gap >= 0)
            AdManager::interstitialGap = gap;
        else
            Log::Write(reader + ": " + kFile + ": a negative interstitial gap is ignored");
    } catch (const JsonError& e) {
        Log::Write(reader + ": " + kFile + ": " + e.what());
    }
}

}  // namespace sb
