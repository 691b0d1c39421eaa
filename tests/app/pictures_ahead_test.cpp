// Chapter 1 played through the real main scene: while a passage that leads to a change of
// scene reads, the pictures that change brings (the characters who come on stage, the
// splash's picture of the new place) are already the frontend's to prepare, so the window
// does not hold the frame they show in.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <utility>

#include "app/story_walk.h"
#include "platform/ui/animator.h"
#include "platform/ui/sprite_renderer.h"
#include "platform/ui/ui.h"
#include "stage/ref_script.h"

namespace sb::testing {
namespace {

class PicturesAhead : public PlayedSceneTest {};

bool plain(const PassagScript& p) {
    return !p.isChangeScene && !p.isChangeRoom && !p.optionsHolder;
}

void renderersOf(SceneObject& o, std::vector<const SpriteRenderer*>& out) {
    if (auto* r = o.GetComponent<SpriteRenderer>(); r && r->sprite) out.push_back(r);
    for (const auto& child : o.children())
        if (child->activeSelf()) renderersOf(*child, out);
}

TEST_F(PicturesAhead, WhatASceneChangeBringsIsAskedForWhileThePassageBeforeItReads) {
    run("press Play");
    run("press Play");
    RefScript* stage = RefScript::Instance;
    ASSERT_NE(stage, nullptr);
    const auto cast = stage->castObjects();
    std::array<bool, 8> onStage{};
    const PassagScript* shownLast = nullptr;
    // The plain passage the one showing came from by a tap, and what was asked for ahead
    // while it read.
    const PassagScript* cameFrom = nullptr;
    std::set<const Component*> asking, asked;
    std::set<std::string> askingPictures, askedPictures;
    int arrivals = 0, placesShown = 0;
    s.SetFrameStep([&](double dt) {
        s.engine().Step(dt);
        const PassagScript* now = ChapterScript::currentPassage;
        if (now && now != shownLast) {
            const bool tapped = shownLast && plain(*shownLast) && shownLast->linkRefs.size() == 1 &&
                                shownLast->linkRefs[0] == now->gameObject();
            cameFrom = tapped ? shownLast : nullptr;
            asked = std::exchange(asking, {});
            askedPictures = std::exchange(askingPictures, {});
            shownLast = now;
        }
        for (const Engine::PictureAhead& a : s.engine().picturesAhead()) {
            asking.insert(a.shownBy);
            if (a.sprite) askingPictures.insert(a.sprite->path);
        }
        for (std::size_t i = 0; i < cast.size(); ++i) {
            const bool active = cast[i] && cast[i]->activeSelf();
            if (active && !onStage[i] && cameFrom) {
                ++arrivals;
                std::vector<const SpriteRenderer*> parts;
                renderersOf(*cast[i], parts);
                ASSERT_FALSE(parts.empty());
                for (const SpriteRenderer* r : parts)
                    EXPECT_TRUE(asked.count(r))
                        << cast[i]->name() << " came on at " << now->gameObject()->name()
                        << " with " << r->sprite->path << " not asked for ahead";
            }
            onStage[i] = active;
        }
        MainMenuScript* m = MainMenuScript::Instance;
        if (cameFrom && now && now->isChangeScene && m && m->splashAnimator &&
            shown(m->splashAnimator->gameObject())) {
            const Image* place =
                m->splashAnimator->gameObject()->Find("Frame/Place")->GetComponent<Image>();
            if (place && place->sprite) {
                EXPECT_TRUE(askedPictures.count(place->sprite->path))
                    << place->sprite->path << " shown by the splash, not asked for ahead";
                ++placesShown;
                cameFrom = nullptr;  // counted once
            }
        }
    });
    std::string trail;
    ASSERT_TRUE(WalkChapter(s, 0, trail)) << "stopped at " << trail;
    s.SetFrameStep({});
    EXPECT_GE(arrivals, 2) << "characters who came on after a plain passage";
    EXPECT_GE(placesShown, 3) << "changes of place after a plain passage";
}

}  // namespace
}  // namespace sb::testing
