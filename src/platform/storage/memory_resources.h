// Resources held in memory, for tests: texts and picture sizes by path, with the same
// path rules and extension fallbacks as the loader over a folder.
#pragma once

#include <map>
#include <string>

#include "platform/storage/resources.h"

namespace sb {

class MemoryResources : public Resources {
  public:
    void AddText(std::string path, std::string text);
    void AddSprite(std::string path, int width, int height);

    std::optional<std::string> LoadText(std::string_view path) override;
    SpriteRef LoadSprite(std::string_view path) override;
    bool Exists(std::string_view path) override;
    std::string ResolveFile(std::string_view path) override;  // always empty: no files

  private:
    std::map<std::string, std::string, std::less<>> texts_;
    std::map<std::string, SpriteRef, std::less<>> sprites_;
};

}  // namespace sb
