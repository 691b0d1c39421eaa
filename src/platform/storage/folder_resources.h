// Resources read from a folder on disk, the content root. Besides the path rules of every
// loader, a file is refused when it resolves, through a symbolic link, to a place outside
// the root. Pictures are measured once and cached by path, and each file name is looked up
// on disk once: the content folder does not change while the game runs.
#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "platform/storage/resources.h"

namespace sb {

class FolderResources : public Resources {
  public:
    explicit FolderResources(std::filesystem::path root);

    std::optional<std::string> LoadText(std::string_view path) override;
    SpriteRef LoadSprite(std::string_view path) override;
    bool Exists(std::string_view path) override;
    std::string ResolveFile(std::string_view path) override;

    const std::filesystem::path& root() const { return root_; }

  private:
    // The file for path with the first extension that exists, or empty. Refusals are
    // always logged, misses when asked.
    std::filesystem::path find(std::string_view path, const char* const* extensions,
                               std::size_t count, bool logIfMissing = true);
    bool insideRoot(const std::filesystem::path& file) const;
    // The canonical file behind a name relative to the root, or empty when it is not a
    // regular file; asked of the disk once per name.
    const std::filesystem::path& probe(const std::string& relative);

    std::filesystem::path root_;  // canonical
    std::map<std::string, SpriteRef, std::less<>> sprites_;
    std::map<std::string, std::filesystem::path> probed_;
    std::map<std::string, std::filesystem::path> realFolders_;  // canonical, by folder
};

}  // namespace sb
