// Fetches "file:///" addresses (story documents in the data folder, the native ad's
// picture) as text, and PNG or SVG files as pictures too. Like a network request, a fetch
// never completes at once: it completes at the next Pump(), which the frame loop runs
// once per frame, so a routine that starts a fetch waits at least one frame for it.
//
//   auto request = Fetcher::Get("file:///" + Files::PersistentDataPath() + "/en/CHAPTER1.txt");
//   co_await Until([request] { return request->isDone(); });
//   if (request->error().empty()) Parse(request->text());
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/ui/sprite.h"

namespace sb {

class FetchRequest {
  public:
    const std::string& url() const { return url_; }
    bool isDone() const { return done_; }
    // Empty when the fetch succeeded; otherwise what went wrong, naming the address.
    const std::string& error() const { return error_; }
    // The file's bytes (empty on error).
    const std::string& text() const { return text_; }
    // For a PNG (by its signature) or an SVG (by its ".svg" name) that decodes: the picture
    // with its absolute file path and size. Null for other files and on error.
    SpriteRef sprite() const { return sprite_; }

  private:
    friend class Fetcher;
    std::string url_;
    bool done_ = false;
    std::string error_;
    std::string text_;
    SpriteRef sprite_;
};

class Fetcher {
  public:
    // Starts a fetch. Any address may be given; one that is not a readable "file:///"
    // file finishes with an error.
    static std::shared_ptr<FetchRequest> Get(std::string url);
    // Completes every fetch started before this call. Main thread only.
    static void Pump();
    static std::size_t PendingCount();

    // The local file a "file:" address names, or empty when it names none. Accepts
    // "file:///abs/path", "file:////abs/path" (a data folder path glued after "file:///"),
    // and "file://localhost/abs/path"; %XX escapes are decoded.
    static std::string FilePathOf(std::string_view url);
};

}  // namespace sb
