// Folder tests and creation, and the app's persistent data folder (story documents,
// native-ad files): $XDG_DATA_HOME/stagebook, or ~/.local/share/stagebook.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sb {

class Files {
  public:
    static bool DirectoryExists(const std::string& path);
    // Creates the folder and its missing parents; true when it exists afterwards.
    static bool CreateDirectory(const std::string& path);

    // The whole file, or nullopt when it cannot be opened or read.
    static std::optional<std::string> ReadFile(const std::string& path);
    // Writes through a temporary file in the same folder and renames it into place, so a
    // crash leaves either the old file or the new one, never half of it.
    static bool WriteFile(const std::string& path, std::string_view bytes);

    // Absolute, without a trailing "/". Not created here.
    static std::string PersistentDataPath();
    // Points the data folder elsewhere (tests use a temporary folder); empty goes back to
    // the default. Kept across StaticState::ResetAll, so a test run can set it once.
    static void SetPersistentDataPath(std::string path);
};

}  // namespace sb
