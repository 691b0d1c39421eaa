// What the game carries from a damaged progress store into the fresh one: keys that belong
// together go together or not at all, so that a damaged page never gives back gems that
// were spent nor leaves a state the game never writes.
#pragma once

#include <map>
#include <string>

#include "platform/storage/sqlite_settings_store.h"

namespace sb {

// The rule for SqliteSettingsStore:
// - a gem balance found more than once is kept at its lowest value, never a higher one;
// - without a balance, no purchase is kept either (the option marks, by label and by slot,
//   and the chapters bought early);
// - a chapter's unlock, its unlock moment and its early purchase are kept only as the game
//   writes them: none, or the unlock with its moment (and the purchase, if any);
// - any other key found more than once is left out, as is every value of the wrong kind.
// Each of these says so in a log line.
std::map<std::string, SettingsCache::Value> salvageProgress(
    const SqliteSettingsStore::Salvage& found);

}  // namespace sb
