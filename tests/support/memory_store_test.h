// A test on a progress store in memory: the class-level state is reset and the store installed
// before each test, and both undone after it.
#pragma once

#include <gtest/gtest.h>

#include "platform/core/static_state.h"
#include "platform/storage/memory_settings_store.h"
#include "platform/storage/settings_store.h"

namespace sb::testing {

class MemoryStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        StaticState::ResetAll();
        SettingsStore::Install(&store);
    }
    void TearDown() override {
        SettingsStore::Install(nullptr);
        StaticState::ResetAll();
    }
    MemorySettingsStore store;
};

}  // namespace sb::testing
