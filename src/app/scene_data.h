// Scene data: the JSON documents under content/ that the scene builders read (prices,
// addresses, tables, labels). What is missing or broken gets a log line naming the
// reader and the file, and the reader keeps its defaults.
#pragma once

#include <string>

#include "platform/text/json_reader.h"

namespace sb {

// The parsed document, or one that is not ok (with its log line written) when the file is
// missing or is not JSON.
JsonDocument ReadSceneData(const std::string& path, const std::string& reader);

// The pacing of interstitials (the least gap between two, in seconds) from scene/ads.json,
// given to the ads facade; the default stays when the file or the value is missing.
void LoadAdPacing(const std::string& reader);

}  // namespace sb
