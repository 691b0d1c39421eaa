#include "playback/reading_screen.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/palette.h"
#include "localisation/text_manager.h"
#include "menus/main_menu_script.h"
#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/core/static_state.h"
#include "platform/text/arabic_shaper.h"
#include "platform/ui/text_measure.h"
#include "platform/ui/ui.h"
#include "playback/reading.h"
#include "progress/reading_progress.h"
#include "stage/audio_manager.h"
#include "stage/ref_script.h"
#include "story/chapter_control.h"
#include "story/chapter_script.h"
#include "story/passag_script.h"

namespace sb {
namespace {

const bool kRegistered = StaticState::Register([] { ReadingScreen::Instance = nullptr; });

constexpr Color kSkipOff = palette::kPlumGlass;
constexpr Color kSkipOn = palette::kSkipOn;
constexpr Color kSpeakerInk = palette::kSpeakerRose;
constexpr Color kHistoryInk = palette::kOptionInk;
constexpr float kHistoryWidth = 820;
constexpr int kHistoryFont = 40;
constexpr float kEntryGap = 28;

// The captions' designed English, shown until a catalogue has loaded.
constexpr std::pair<const char*, const char*> kCaptions[] = {
    {"captionRinging", "[phone ringing]"},
    {"captionKnocking", "[knocking]"},
    {"captionSchoolBell", "[school bell]"},
    {"captionSuspense", "[suspenseful music]"},
};

// Catalogue text for the screen, shaped in Arabic mode.
std::string localised(const std::string& key, Text& label) {
    std::string text = key;
    for (auto& [k, english] : kCaptions)
        if (key == k) text = english;
    if (TextManager::setLng) text = TextManager::GetText(key);
    label.displayOrderRtl = PassagScript::isArabic;
    return PassagScript::isArabic ? ArabicFixer::Fix(text, false, true) : text;
}

Text* addText(SceneObject* parent, const std::string& name, const std::string& text, Vec2 pos,
              Vec2 size, int font, Color color, bool bold) {
    SceneObject* o = parent->AddChild(name);
    o->SetLocalPosition({pos.x, pos.y, 0});
    o->SetSize(size);
    auto* t = o->AddComponent<Text>();
    t->SetText(text);
    t->fontSize = font;
    t->bold = bold;
    t->color = color;
    t->displayOrderRtl = PassagScript::isArabic;
    t->alignment = PassagScript::isArabic ? TextAnchor::UpperRight : TextAnchor::UpperLeft;
    return t;
}

}  // namespace

ReadingScreen* ReadingScreen::Instance = nullptr;

ReadingScreen::ReadingScreen() = default;
void ReadingScreen::Awake() {
    Instance = this;
}
ReadingScreen::~ReadingScreen() {
    if (Instance == this) Instance = nullptr;
}

void ReadingScreen::Update() {
    // The cues wait with the story, and go on where they were when it goes on.
    const bool waits = Reading::StoryWaits();
    if (waits != cuesHeld_ && AudioManager::Instance) AudioManager::Instance->PauseCues(waits);
    cuesHeld_ = waits;

    if (skipButton) {
        const bool offered = ReadingProgress::SkipRead();
        if (skipButton->activeSelf() != offered) skipButton->SetActive(offered);
        if (!offered) Reading::skipping = false;
        const Color want = Reading::skipping ? kSkipOn : kSkipOff;
        if (skipImage && (skipImage->color.r != want.r || skipImage->color.a != want.a))
            skipImage->color = want;
    }
    showCaptions();
    showWaitMarker();
    scrollHistory();
}

void ReadingScreen::scrollHistory() {
    if (!historyPanel || !historyPanel->activeInHierarchy() || !historyView) return;
    SceneObject* content = historyView->content;
    if (!content) return;
    const float viewH = historyView->gameObject()->size().y;
    const float contentH = content->size().y;
    const float room = contentH - viewH;
    // The wheel and the keys move the lines; a line is the history's own line height.
    if (const float lines = engine().input().scrollThisFrame(); lines != 0 && room > 0) {
        const float lineH = static_cast<float>(kHistoryFont) *
                            static_cast<float>(ReadingProgress::TextSize()) / 100.0f * 1.3f;
        const float at = historyView->verticalNormalizedPosition() + lines * lineH / room;
        historyView->SetVerticalNormalizedPosition(std::clamp(at, 0.0f, 1.0f));
    }
    if (!historyBar || !historyThumb) return;
    const bool fits = room <= 0;
    if (historyBar->activeSelf() == fits) historyBar->SetActive(!fits);
    if (fits) return;
    // The thumb is as long as the view is of the content, and stands where the view is.
    const float trackH = historyBar->size().y;
    const float thumbH = std::max(60.0f, trackH * viewH / contentH);
    const float y = (historyView->verticalNormalizedPosition() - 0.5f) * (trackH - thumbH);
    const Vec2 size{historyThumb->size().x, thumbH};
    if (historyThumb->size().y != size.y) historyThumb->SetSize(size);
    const Vec3 at = historyThumb->localPosition();
    if (at.y != y) historyThumb->SetLocalPosition({at.x, y, 0});
}

bool ReadingScreen::LineWaitsForTap() {
    PassagScript* node = ChapterScript::currentPassage;
    if (!node || node->animateText || node->isChangeScene || node->isChangeRoom) return false;
    if (!node->gameObject()->activeInHierarchy() || !node->contentDisplay ||
        !node->contentDisplay->gameObject()->activeInHierarchy())
        return false;
    if (node->optionsHolder && node->optionsHolder->activeInHierarchy()) return false;
    return !Reading::StoryWaits() && !MainMenuScript::showingAd;
}

void ReadingScreen::showWaitMarker() {
    if (!waitMarker) return;
    if (!LineWaitsForTap()) {
        if (waitMarker->activeSelf()) waitMarker->SetActive(false);
        markerSince_ = -1;
        return;
    }
    const double now = engine().time();
    if (markerSince_ < 0) markerSince_ = now;
    // At the end corner of the text box: the bottom right, the bottom left in Arabic.
    SceneObject* box = ChapterScript::currentPassage->contentDisplay->gameObject()->parent();
    const Vec3 at = box->position();
    const Vec2 size = box->size();
    const float side = PassagScript::isArabic ? -1.0f : 1.0f;
    float bob = 0;
    if (!ReadingProgress::ReducedMotion())
        bob = 8.0f * static_cast<float>(std::sin((now - markerSince_) * 2 * 3.14159265 / 1.2));
    const Vec3 place{at.x + side * (size.x / 2 - 56), at.y - size.y / 2 + 44 + bob, 0};
    const Vec3 was = waitMarker->position();
    if (was.x != place.x || was.y != place.y) waitMarker->SetPosition(place);
    if (!waitMarker->activeSelf()) waitMarker->SetActive(true);
}

void ReadingScreen::OnDisable() {
    // Leaving the story (home) never leaves a cue held.
    if (cuesHeld_ && AudioManager::Instance) AudioManager::Instance->PauseCues(false);
    cuesHeld_ = false;
    Reading::skipping = false;
}

std::vector<std::string> ReadingScreen::CaptionKeys() {
    std::vector<std::string> keys;
    AudioManager* audio = AudioManager::Instance;
    if (!ReadingProgress::Captions() || !audio) return keys;
    if (AudioSource* ring = audio->ringingAsrc; ring && ring->clip && ring->isPlaying()) {
        if (ring->clip == audio->ringingSound || ring->clip == audio->outgoingSound)
            keys.emplace_back("captionRinging");
        else if (ring->clip == audio->schoolRingSound)
            keys.emplace_back("captionSchoolBell");
        else if (ring->clip == audio->knockingSound)
            keys.emplace_back("captionKnocking");
    }
    if (AudioSource* music = audio->musicAsrc;
        music && music->clip && music->clip == audio->suspensfulAudio && music->isPlaying())
        keys.emplace_back("captionSuspense");
    return keys;
}

void ReadingScreen::showCaptions() {
    if (!captionBox || !captionText) return;
    const std::vector<std::string> keys = CaptionKeys();
    PassagScript* node = ChapterScript::currentPassage;
    Text* content =
        node && node->gameObject()->activeInHierarchy() ? node->contentDisplay : nullptr;
    if (keys.empty() || !content) {
        if (captionBox->activeSelf()) captionBox->SetActive(false);
        return;
    }
    std::string line;
    for (const std::string& k : keys)
        line += (line.empty() ? "" : "  ") + localised(k, *captionText);
    // Written only when it changes: a still screen stays still for the frontend.
    if (captionText->text() != line) captionText->SetText(line);
    // On the text box's top edge, across from the speaker's tag.
    SceneObject* box = content->gameObject()->parent();
    Vec3 at = box->position();
    const float top = at.y + box->size().y / 2;
    const float side = PassagScript::isArabic ? -1.0f : 1.0f;
    const Vec3 place{at.x + side * 230, top + 20, 0};
    Vec3 now = captionBox->position();
    if (now.x != place.x || now.y != place.y) captionBox->SetPosition(place);
    if (!captionBox->activeSelf()) captionBox->SetActive(true);
}

std::vector<ReadingScreen::Line> ReadingScreen::HistoryLines() {
    std::vector<Line> lines;
    ChapterScript* chapter = ChapterScript::Instance;
    if (!chapter) return lines;
    RefScript* stage = RefScript::Instance;
    for (const std::string& entry : ReadingProgress::History(ChapterControl::currentChapterID)) {
        std::string name = entry;
        int slot = -1;
        const bool choice = ReadingProgress::IsChoice(entry, name, slot);
        SceneObject* o = chapter->gameObject()->Find(name);
        PassagScript* node = o ? o->GetComponent<PassagScript>() : nullptr;
        if (!node || node->isChangeScene || node->isChangeRoom) continue;
        if (choice) {
            // The option as it showed, said by the heroine.
            const Text* label = static_cast<std::size_t>(slot) < node->options.size()
                                    ? node->options[slot]
                                    : nullptr;
            if (!label || label->text().empty()) continue;
            Line line;
            line.chosen = true;
            line.text = label->text();
            line.speaker = RefScript::currNameset.Emma.empty() ? std::string("Emma")
                                                               : RefScript::currNameset.Emma;
            if (PassagScript::isArabic && stage)
                line.speaker = stage->ReplaceArabicNames("Emma", line.speaker);
            lines.push_back(std::move(line));
            continue;
        }
        Line line;
        line.text = node->text;
        if (node->charNameDisplay)
            line.speaker = node->charNameDisplay->text();
        else if (node->charName != "Narrator")
            line.speaker = node->charName;
        if (PassagScript::isArabic && stage) {
            line.text = stage->ReplaceArabicNames(line.text, "");
            if (!node->charNameDisplay && !line.speaker.empty())
                line.speaker = stage->ReplaceArabicNames(line.speaker, line.speaker);
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

void ReadingScreen::OpenHistory() {
    if (!historyPanel) return;
    historyPanel->SetActive(true);
    fillHistory();
}

void ReadingScreen::CloseHistory() {
    if (historyPanel) historyPanel->SetActive(false);
}

void ReadingScreen::fillHistory() {
    SceneObject* content = historyView ? historyView->content : nullptr;
    if (!content) return;
    for (const auto& child : content->children()) {
        child->SetActive(false);
        child->Destroy();
    }
    const std::vector<Line> lines = HistoryLines();
    if (historyEmpty) historyEmpty->gameObject()->SetActive(lines.empty());
    const float scale = static_cast<float>(ReadingProgress::TextSize()) / 100.0f;
    const int font = static_cast<int>(kHistoryFont * scale + 0.5f);
    const bool rtl = PassagScript::isArabic;
    // Heights first: the content is as tall as its lines, newest at the bottom.
    struct Placed {
        const Line* line;
        float speakerH, textH;
    };
    std::vector<Placed> placed;
    float total = 0;
    Text probe;
    probe.fontSize = font;
    probe.lineSpacing = rtl ? -1.1f : 1.1f;
    probe.displayOrderRtl = rtl;
    for (const Line& l : lines) {
        Placed p{&l, 0, 0};
        if (!l.speaker.empty()) p.speakerH = static_cast<float>(font) * 1.3f;
        p.textH = TextMeasure::Current().WrappedHeight(probe, l.text, kHistoryWidth) + 6;
        total += p.speakerH + p.textH + kEntryGap;
        placed.push_back(p);
    }
    const float viewH = historyView->gameObject()->size().y;
    const float height = std::max(total, viewH);
    content->SetSize({kHistoryWidth, height});
    float y = height / 2;
    int i = 0;
    for (const Placed& p : placed) {
        SceneObject* entry = content->AddChild("Line" + std::to_string(i++));
        const float h = p.speakerH + p.textH;
        entry->SetLocalPosition({0, y - h / 2, 0});
        entry->SetSize({kHistoryWidth, h});
        if (p.speakerH > 0) {
            Text* who = addText(entry, "Speaker", p.line->speaker, {0, h / 2 - p.speakerH / 2},
                                {kHistoryWidth, p.speakerH}, font, kSpeakerInk, true);
            who->minFontSize = font * 2 / 3;
        }
        // The player's own choices read as the heroine's lines, in the speaker's colour.
        Text* said = addText(entry, p.line->chosen ? "Chosen" : "Text", p.line->text,
                             {0, -h / 2 + p.textH / 2}, {kHistoryWidth, p.textH}, font,
                             p.line->chosen ? kSpeakerInk : kHistoryInk, p.line->chosen);
        said->lineSpacing = probe.lineSpacing;
        y -= h + kEntryGap;
    }
    // Newest at the bottom, and the view opens on it.
    historyView->SetVerticalNormalizedPosition(0);
}

}  // namespace sb
