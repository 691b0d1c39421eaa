// Every colour of the game, named once: the menus' warm plum and rose, cream panels, a coral
// call to action, gold for gems and stars; the story screen's text box, options and price
// tags; the splash and the stage; and the desktop host's simulated ads. Builders refer to
// colours by these names only, so a change of look is made here.
#pragma once

#include "platform/core/vec.h"

namespace sb::palette {

// ---- The menus.
inline constexpr Color kPlum{59, 31, 74, 255};
inline constexpr Color kRose{178, 69, 106, 255};
inline constexpr Color kCoral{255, 122, 89, 255};
inline constexpr Color kCream{255, 243, 228, 255};
inline constexpr Color kGold{255, 210, 90, 255};
inline constexpr Color kInk{74, 36, 64, 255};
inline constexpr Color kWhite{255, 255, 255, 255};
inline constexpr Color kBlack{0, 0, 0, 255};
// Plum over what lies behind: a locked chapter's veil, the home's round buttons and the
// loading bar's track, the glass of the gem counter and the story's buttons.
inline constexpr Color kPlumVeil{59, 31, 74, 190};
inline constexpr Color kPlumShade{59, 31, 74, 200};
inline constexpr Color kPlumGlass{59, 31, 74, 215};
inline constexpr Color kDim{20, 8, 26, 170};  // the shield behind a popup
inline constexpr Color kBadge{255, 190, 70, 255};
inline constexpr Color kAdCard{255, 250, 242, 255};  // a native ad's card
inline constexpr Color kDayTile{246, 222, 206, 255};
inline constexpr Color kSubtitle{255, 226, 200, 255};
inline constexpr Color kChapterListBack{170, 140, 175, 255};
inline constexpr Color kSliderTrack{222, 196, 206, 255};  // a slider's track, a scroll bar
inline constexpr Color kMuted{150, 120, 140, 255};        // the rating prompt's "never"
inline constexpr Color kDebugButton{90, 90, 110, 230};
inline constexpr Color kCaptionBack{0, 0, 0, 220};
inline constexpr Color kBlush{246, 214, 222, 255};  // the change room
inline constexpr Color kShine{255, 255, 255, 110};
inline constexpr Color kRow{245, 222, 212, 255};  // the settings' language rows
inline constexpr Color kCurrentRow{255, 205, 170, 255};

// ---- The story screen.
inline constexpr Color kTextBox{24, 22, 40, 232};
inline constexpr Color kTextInk{246, 240, 232, 255};
inline constexpr Color kSpeakerRose{214, 88, 120, 255};
inline constexpr Color kOption{250, 244, 236, 245};
inline constexpr Color kOptionInk{52, 40, 70, 255};
inline constexpr Color kPriceTag{255, 196, 70, 255};
inline constexpr Color kContrastOption{16, 16, 16, 255};
inline constexpr Color kSkipOn{232, 96, 92, 255};

// ---- The splash, the stage and the engine's demo.
inline constexpr Color kSplashBack{24, 18, 40, 255};
inline constexpr Color kSplashTitle{246, 214, 228, 255};
inline constexpr Color kSplashFrame{255, 243, 230, 255};
inline constexpr Color kStageBack{12, 12, 20, 255};
inline constexpr Color kDemoSky{40, 44, 70, 255};
inline constexpr Color kDemoPanel{20, 22, 38, 225};
inline constexpr Color kDemoInk{245, 240, 230, 255};

// ---- The desktop host's simulated ads, which look like no part of the game.
inline constexpr Color kAdInk{25, 28, 36, 255};
inline constexpr Color kAdAccent{255, 193, 7, 255};
inline constexpr Color kAdBanner{248, 248, 250, 255};
inline constexpr Color kAdEdge{205, 208, 215, 255};
inline constexpr Color kAdBodyInk{100, 104, 115, 255};
inline constexpr Color kAdAction{33, 110, 235, 255};
inline constexpr Color kAdInterstitial{10, 12, 20, 255};
inline constexpr Color kAdClose{255, 255, 255, 48};
inline constexpr Color kAdCardDark{36, 42, 62, 255};
inline constexpr Color kAdPicture{64, 112, 220, 255};
inline constexpr Color kAdPictureInk{255, 255, 255, 215};
inline constexpr Color kAdText{190, 196, 210, 255};
inline constexpr Color kAdMuted{170, 176, 190, 255};  // an ad's hints
inline constexpr Color kAdVideoFrame{28, 58, 110, 255};
inline constexpr Color kAdPlayInk{255, 255, 255, 200};
inline constexpr Color kAdProgressBack{70, 74, 88, 255};
inline constexpr Color kAdNotice{22, 24, 34, 235};

}  // namespace sb::palette
