/*
 * Holds the current settings store, which is never null: installing nullptr selects the in-memory
 * default.
 */
#include "platform/storage/settings_store.h"

#include "platform/core/static_state.h"
#include "platform/storage/memory_settings_store.h"

namespace sb {
namespace {

MemorySettingsStore& defaultStore() {
    static MemorySettingsStore store;
    return store;
}

SettingsStore*& installed() {
    static SettingsStore* store = &defaultStore();
    return store;
}

[[maybe_unused]] const bool registered = StaticState::Register([] {
    SettingsStore::Install(nullptr);
    // Install only switches the pointer, so the default store's values, flush count and hook must
    // be cleared separately.
    defaultStore().Clear();
});

}  // namespace

SettingsStore& SettingsStore::Current() {
    return *installed();
}

void SettingsStore::Install(SettingsStore* store) {
    installed() = store ? store : &defaultStore();
}

}  // namespace sb
