// Class-level state (Instance slots, shared fields) registers a reset here, so one call
// returns the whole process to a fresh start: the app calls it once at start-up and
// every test calls it in its set-up.
#pragma once

#include <functional>

namespace sb {

class StaticState {
public:
    // Registers a reset; returns true so it can initialise a namespace-scope bool.
    static bool Register(std::function<void()> reset);
    static void ResetAll();
};

}  // namespace sb
