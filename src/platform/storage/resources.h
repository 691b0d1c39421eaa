// The resource loader: chapter templates, language catalogues and pictures by path
// relative to the content root ("Languages/local_fr", "BGS/BOSTON"). One loader is
// current at a time; the app installs a FolderResources, tests a MemoryResources.
//
// A path may leave out its extension: text is looked for as given, then with ".txt",
// then ".json"; pictures as given, then ".png", then ".svg". A path that could reach
// outside the root (a ".." part, a leading "/", a backslash or NUL) is refused with a
// log line; a missing resource gives a log line and an empty result.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/sprite.h"

namespace sb {

class Resources {
  public:
    virtual ~Resources() = default;

    // The installed loader; an empty one (every resource missing) when none is installed.
    static Resources* Current();
    // Installs a loader the caller keeps alive; nullptr goes back to the empty one.
    static void Install(Resources* resources);

    virtual std::optional<std::string> LoadText(std::string_view path) = 0;
    // The picture's path (as asked) and size; null when missing or unreadable.
    virtual SpriteRef LoadSprite(std::string_view path) = 0;
    virtual bool Exists(std::string_view path) = 0;
    // The absolute file behind a path, for the frontend to load; empty when none.
    virtual std::string ResolveFile(std::string_view path) = 0;

    // False, with a log line naming the path, when the path may not be used.
    static bool CheckPath(std::string_view path);
    static constexpr const char* kTextExtensions[] = {"", ".txt", ".json"};
    static constexpr const char* kPictureExtensions[] = {"", ".png", ".svg"};
};

}  // namespace sb
