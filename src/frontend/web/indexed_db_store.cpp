#include "frontend/web/indexed_db_store.h"

#include <emscripten.h>

namespace sb::web {
namespace {

// clang-format off
EM_JS(void, jsPersist, (), {
    if (Module.stagebookPersist) Module.stagebookPersist();
});
// clang-format on

}  // namespace

IndexedDbStore::IndexedDbStore(const std::filesystem::path& file, bool owned)
    : store_(file), owned_(owned) {
    // Opening may have moved a damaged file aside and begun a fresh one: IndexedDB gets
    // what the folder now holds.
    if (owned_) Persist();
}

int IndexedDbStore::GetInt(const std::string& key, int def) const {
    return store_.GetInt(key, def);
}

void IndexedDbStore::SetInt(const std::string& key, int value) {
    store_.SetInt(key, value);
}

std::string IndexedDbStore::GetString(const std::string& key, const std::string& def) const {
    return store_.GetString(key, def);
}

void IndexedDbStore::SetString(const std::string& key, const std::string& value) {
    store_.SetString(key, value);
}

bool IndexedDbStore::HasKey(const std::string& key) const {
    return store_.HasKey(key);
}

bool IndexedDbStore::Flush() {
    const bool ok = store_.Flush();
    if (ok && owned_) Persist();
    return ok;
}

void IndexedDbStore::Persist() {
    jsPersist();
}

}  // namespace sb::web
