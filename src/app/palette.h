// The colours every screen of the game shares: warm plum and rose, cream panels, a coral
// call to action, gold for gems and stars.
#pragma once

#include "platform/core/vec.h"

namespace sb::palette {

inline constexpr Color kPlum{59, 31, 74, 255};
inline constexpr Color kRose{178, 69, 106, 255};
inline constexpr Color kCoral{255, 122, 89, 255};
inline constexpr Color kCream{255, 243, 228, 255};
inline constexpr Color kGold{255, 210, 90, 255};
inline constexpr Color kInk{74, 36, 64, 255};

}  // namespace sb::palette
