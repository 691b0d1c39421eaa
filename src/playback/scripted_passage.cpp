// A passage written with story-format markup, played on the story state each time it
// shows: its text with conditions decided and values printed, the speaker and emotion read
// from that text, the options it offers then, and the moves its macros make.
#include <string>

#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/scene_object.h"
#include "platform/text/arabic_shaper.h"
#include "progress/languages.h"
#include "story/chapter_run.h"
#include "story/chapter_template.h"
#include "story/passag_script.h"
#include "story/passage_view.h"
#include "story/story_script.h"
#include "story/story_state_keeper.h"

namespace sb {
namespace {

ScriptOptions optionsFor(const ChapterTemplate& t, const std::multiset<int>& revealed) {
    ScriptOptions o;
    o.revealed = revealed;
    o.random01 = [] { return Random::Range(0, 1 << 24) / static_cast<double>(1 << 24); };
    o.passageText = [&t](const std::string& name) -> const std::string* {
        for (const TemplatePassage& p : t.passages)
            if (p.name == name) return p.script.empty() ? &p.text : &p.script;
        return nullptr;
    };
    return o;
}

void logNotes(const std::string& passage, const ScriptRun& run) {
    for (const std::string& note : run.notes) Log::Write("Passage " + passage + ": " + note);
}

}  // namespace

StoryStateKeeper& PassagScript::story() {
    return run ? run->Story() : ownStory_;
}

SceneObject* PassagScript::sibling(const std::string& name) const {
    SceneObject* root = gameObject()->parent();
    if (!root) return nullptr;
    for (const auto& child : root->children())
        if (child->name() == name && !child->pendingDestroy()) return child.get();
    return nullptr;
}

Routine PassagScript::moveAtOnce(SceneObject* target) {
    co_await NextFrame();
    if (!gameObject()->activeInHierarchy()) co_return;
    target->SetActive(true);
    gameObject()->SetActive(false);
}

bool PassagScript::playScript() {
    const ChapterTemplate& t = *chapterTemplate;
    const TemplatePassage& tp = t.passages[templateIndex];
    const ScriptFormat format = ScriptFormatNamed(t.format);
    const bool rtl = RightToLeft(t.language);
    ScriptRun played =
        RunScript(tp.name, tp.script, format, story().Live(), optionsFor(t, revealed_));
    logNotes(tp.name, played);
    if (!played.goTo.empty()) {
        SceneObject* target = sibling(played.goTo);
        int& moves = story().MovesWithoutChoice();
        if (!target) {
            Log::Write("Passage " + tp.name + " moves to '" + played.goTo +
                       "', which is not a passage of this chapter; it stays here");
        } else if (++moves > StoryStateKeeper::kMoveLimit) {
            Log::Write("Passage " + tp.name + ": the story moved " +
                       std::to_string(StoryStateKeeper::kMoveLimit) +
                       " times by itself without a choice; it stops here");
        } else {
            StartRoutine(moveAtOnce(target));
            return false;
        }
    }

    TemplatePassage shown;
    shown.name = tp.name;
    shown.kind = tp.kind;
    shown.isChangeScene = tp.isChangeScene;
    shown.isChangeRoom = tp.isChangeRoom;
    SpeakerLine line = SplitSpeakerLine(played.text);
    shown.charName = line.hasSpeaker ? line.speaker : "";
    shown.emotion = line.emotion;
    shown.text = line.body;
    if (rtl) {
        shown.charName = ArabicFixer::Fix(shown.charName, true);
        shown.text = ArabicFixer::Fix(shown.text, true);
    }
    shown.speakerLabel = shown.charName == "Narrator" ? "" : shown.charName;
    // A link to a web address opens the browser and leads nowhere: it is no way on.
    auto isWeb = [&](const ScriptLink& l) {
        return !l.target.empty() && !sibling(l.target) && IsWebAddress(l.target);
    };
    std::size_t waysOn = 0;
    // A macro's link ((link:), (link-goto:), <<link>>, {reveal link}...) is there for its
    // words, which the text does not show: it is offered as an option, even alone.
    bool labelled = false;
    for (const ScriptLink& l : played.links) {
        TemplateOption o;
        o.label = l.label;
        std::string problem;
        o.price = TakePrice(o.label, problem);
        if (rtl) o.label = ArabicFixer::Fix(o.label, true);
        o.target = l.target.empty() ? tp.name : l.target;
        if (isWeb(l)) o.url = l.target;
        waysOn += o.url.empty();
        labelled = labelled || (l.byMacro && o.url.empty());
        shown.next.push_back(o.url.empty() ? o.target : "");
        shown.links.push_back(o.target);
        shown.options.push_back(std::move(o));
    }
    if (!tp.isChangeScene && !tp.isChangeRoom) {
        // One [[link]] is a tap to go on, as in any passage; a macro's link is offered.
        shown.kind = waysOn == 0                ? PassageKind::End
                     : waysOn == 1 && !labelled ? PassageKind::Plain
                                                : PassageKind::Branch;
    }
    if (shown.kind != PassageKind::Branch) {
        // Only its web links stay, as buttons beside its text; a tap takes its way on.
        std::vector<TemplateOption> web;
        std::vector<std::string> next;
        std::vector<ScriptLink> ways;
        for (std::size_t j = 0; j < shown.options.size(); ++j) {
            if (!shown.options[j].url.empty()) {
                web.push_back(std::move(shown.options[j]));
            } else {
                next.push_back(shown.next[j]);
                ways.push_back(played.links[j]);
            }
        }
        shown.options = std::move(web);
        shown.next = std::move(next);
        played.links = std::move(ways);
    }

    // The displays of the last showing go; this showing's are built.
    for (const char* part : {"TextBox", "Speaker", "Options"})
        for (const auto& child : gameObject()->children())
            if (child->name() == part && !child->pendingDestroy()) {
                child->SetActive(false);
                child->Destroy();
            }
    contentDisplay = nullptr;
    charNameDisplay = nullptr;
    optionsHolder = nullptr;
    options = {};
    BuildPassageView(*this, shown, rtl);

    charName = shown.charName;
    emotion = shown.emotion;
    text = shown.text;
    links = shown.links;
    endsChapter = shown.kind == PassageKind::End;
    linkRefs.clear();
    for (const std::string& target : shown.next) linkRefs.push_back(sibling(target));
    scriptLinks_ = std::move(played.links);
    if (run) run->ShowAs(std::move(shown));
    return true;
}

void PassagScript::showAgain(bool restore) {
    if (restore) story().BackToBeforePassage();
    again_ = restore ? Again::Reveal : Again::Keep;
    gameObject()->SetActive(false);
    gameObject()->SetActive(true);
}

bool PassagScript::chooseScripted(std::size_t index) {
    if (!chapterTemplate || index >= scriptLinks_.size()) return false;
    const ScriptLink link = scriptLinks_[index];
    story().MovesWithoutChoice() = 0;
    if (link.reveal >= 0) {
        // The hook opens in place: the passage shows again from the state before it, with
        // the hook's text (and what it sets) where the link stood.
        revealed_.insert(link.reveal);
        showAgain(true);
        return true;
    }
    const ChapterTemplate& t = *chapterTemplate;
    if (!link.action.empty()) {
        ScriptRun run = RunLinkAction(gameObject()->name(), link, ScriptFormatNamed(t.format),
                                      story().Live(), optionsFor(t, revealed_));
        logNotes(gameObject()->name(), run);
        if (!run.goTo.empty()) {
            if (SceneObject* target = sibling(run.goTo)) {
                target->SetActive(true);
                gameObject()->SetActive(false);
                return true;
            }
            Log::Write("Passage " + gameObject()->name() + " moves to '" + run.goTo +
                       "', which is not a passage of this chapter");
        }
    }
    if (link.target.empty()) {
        showAgain(false);
        return true;
    }
    return false;
}

}  // namespace sb
