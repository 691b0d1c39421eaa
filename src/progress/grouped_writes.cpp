#include "progress/grouped_writes.h"

#include "platform/core/static_state.h"
#include "platform/storage/settings_store.h"

namespace sb {
namespace {

int depth = 0;

[[maybe_unused]] const bool registered = StaticState::Register([] { depth = 0; });

}  // namespace

GroupedWrites::GroupedWrites() {
    ++depth;
}

GroupedWrites::~GroupedWrites() {
    if (depth > 0 && --depth == 0) SettingsStore::Current().Flush();
}

bool GroupedWrites::Open() {
    return depth > 0;
}

}  // namespace sb
