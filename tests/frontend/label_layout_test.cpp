// Every label of the home screen, the settings panel and its Reading page, in every
// language, measured by the very layout that draws them: each fits its own rectangle at a
// size the label may shrink to, and no two labels' drawn text run into each other.
#include <SDL.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "frontend/sdl/scene_renderer.h"
#include "menus/main_scene_fixture.h"
#include "platform/ui/text_measure.h"

namespace sb::testing {
namespace {

constexpr float kGap = 6;

struct Drawn {
    std::string name;
    float left, right, bottom, top;
};

class LabelLayout : public MainSceneTest {
  protected:
    void SetUp() override {
        MainSceneTest::SetUp();
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        surface = SDL_CreateRGBSurfaceWithFormat(0, 1080, 1920, 32, SDL_PIXELFORMAT_RGBA32);
        renderer = SDL_CreateSoftwareRenderer(surface);
        layout = std::make_unique<sdl::SceneRenderer>(
            renderer, [](const std::string&) { return std::string(); });
        ASSERT_TRUE(layout->fontsReady());
    }
    void TearDown() override {
        layout.reset();
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
        MainSceneTest::TearDown();
    }

    // The width one line of `text` takes at the label's size. The layout breaks lines at
    // spaces only, so a single word is measured twice over with a space between.
    float lineWidth(const Text& label, const std::string& text) const {
        if (text.find(' ') == std::string::npos && text.find('\n') == std::string::npos) {
            const float twice = spacedWidth(label, text + " " + text);
            return (twice - static_cast<float>(label.fontSize) * 0.3f) / 2;
        }
        return spacedWidth(label, text);
    }
    float spacedWidth(const Text& label, const std::string& text) const {
        const float one = layout->WrappedHeight(label, text, 100000);
        float lo = 1, hi = 8000;
        for (int i = 0; i < 30 && hi - lo > 0.5f; ++i) {
            const float mid = (lo + hi) / 2;
            (layout->WrappedHeight(label, text, mid) > one ? lo : hi) = mid;
        }
        return hi;
    }

    float longestWord(const Text& label, const std::string& text) const {
        float most = 0;
        std::string word;
        for (char c : text + " ") {
            if (c != ' ' && c != '\n') {
                word += c;
                continue;
            }
            if (!word.empty()) most = std::max(most, lineWidth(label, word));
            word.clear();
        }
        return most;
    }

    // What the label draws: the size it shrinks to so the text fits, and the extent of its
    // text in screen pixels. False when the text does not fit even at its least size.
    bool drawn(const Text& t, Drawn& out) const {
        const SceneObject& o = *t.gameObject();
        const Vec3 scale = o.lossyScale();
        const Vec2 rect = o.size();
        Text probe;
        probe.SetText(t.text());
        probe.fontSize = t.fontSize;
        probe.bold = t.bold;
        probe.lineSpacing = t.lineSpacing;
        probe.displayOrderRtl = t.displayOrderRtl;
        bool fits = false;
        for (int size = t.fontSize; size >= std::max(1, t.minFontSize ? t.minFontSize : t.fontSize);
             --size) {
            probe.fontSize = size;
            // As the drawing does: the lines fit the height and the longest word the width.
            if (layout->WrappedHeight(probe, t.text(), rect.x) <= rect.y + 1 &&
                longestWord(probe, t.text()) <= rect.x + 1) {
                fits = true;
                break;
            }
        }
        // A single word longer than the rectangle is drawn whole: it runs past the edge.
        const float width =
            std::max(std::min(rect.x, lineWidth(probe, t.text())), longestWord(probe, t.text()));
        const float height = std::min(rect.y, layout->WrappedHeight(probe, t.text(), rect.x));
        const Vec3 at = o.position();
        float left = at.x - rect.x * scale.x / 2;
        const int anchor = static_cast<int>(t.alignment) % 3;  // 0 left, 1 centre, 2 right
        if (anchor == 1) left = at.x - width * scale.x / 2;
        if (anchor == 2) left = at.x + rect.x * scale.x / 2 - width * scale.x;
        out = {o.name(), left, left + width * scale.x, at.y - height * scale.y / 2,
               at.y + height * scale.y / 2};
        return fits;
    }

    // Every shown label under `root`, checked alone and against each other.
    void check(SceneObject* root, const std::string& where) {
        std::vector<std::pair<const Text*, Drawn>> labels;
        std::function<void(SceneObject&)> visit = [&](SceneObject& o) {
            if (!o.activeInHierarchy()) return;
            if (const auto* t = o.GetComponent<Text>(); t && !t->text().empty()) {
                Drawn d;
                EXPECT_TRUE(drawn(*t, d)) << where << ": " << o.name() << " \"" << t->text()
                                          << "\" does not fit its rectangle";
                labels.emplace_back(t, d);
            }
            for (auto& ch : o.children()) visit(*ch);
        };
        ASSERT_NE(root, nullptr) << where;
        visit(*root);
        for (std::size_t i = 0; i < labels.size(); ++i)
            for (std::size_t j = i + 1; j < labels.size(); ++j) {
                const Drawn& a = labels[i].second;
                const Drawn& b = labels[j].second;
                const float x = std::min(a.right, b.right) - std::max(a.left, b.left);
                const float y = std::min(a.top, b.top) - std::max(a.bottom, b.bottom);
                // Side by side they keep a gap of a few pixels; one over the other may touch.
                EXPECT_FALSE(x > -kGap && y > 2)
                    << where << ": \"" << labels[i].first->text() << "\" (" << a.name
                    << ") runs into \"" << labels[j].first->text() << "\" (" << b.name << ")";
            }
    }

    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<sdl::SceneRenderer> layout;
};

class EveryLanguage : public LabelLayout, public ::testing::WithParamInterface<const char*> {};

TEST_P(EveryLanguage, HomeSettingsAndReadingLabelsFitAndKeepApart) {
    Progress::SetUsedLanguage(std::string("local_") + GetParam());
    MainMenuScript& m = build();
    run(1.6);
    if (SceneObject* r = find("RateMenu")) r->SetActive(false);
    run(0.1);
    check(m.mainMenu, std::string(GetParam()) + " home");
    m.ShowSettingsMenu();
    run(0.1);
    SceneObject* box = m.settingsMenu->Find("Box");
    check(box, std::string(GetParam()) + " settings");
    m.readingMenu->SetActive(true);
    run(0.1);
    check(m.readingMenu, std::string(GetParam()) + " reading page");
}

INSTANTIATE_TEST_SUITE_P(Languages, EveryLanguage,
                         ::testing::Values("en", "it", "fr", "tr", "ru", "de", "pt", "es", "pl",
                                           "ar"));

}  // namespace
}  // namespace sb::testing
