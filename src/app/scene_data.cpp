#include "app/scene_data.h"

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

}  // namespace sb
