// A passage node: one passage of a chapter, as a scene object under the chapter root.
// The story document parser fills the fields that come from the document; the chapter
// template adds the displays, the option slots, the link targets and the action lists.
// Activating a node plays it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/core/action_list.h"
#include "platform/core/component.h"
#include "platform/core/routine.h"
#include "story/chapter_run.h"
#include "story/story_script.h"

namespace sb {

class AudioManager;
class Text;
class CharacterScript;
struct ChapterTemplate;

class PassagScript : public Component {
  public:
    PassagScript();

    // Filled by the parser.
    bool isChangeScene = false;
    bool isChangeRoom = false;
    int isChangeCharsDefaultClothes = 0;  // 0 none, -1 default, 1 ball, 2 first dress
    std::vector<std::string> itemsToActivate;
    // The passage's tag STRANGER: the story has not named the speaker yet, so the speaker's
    // tag shows the stand-in ("Stranger" in the player's language) instead of the name.
    bool speakerStandIn = false;
    // Filled by the chapter template.
    Text* contentDisplay = nullptr;
    Text* charNameDisplay = nullptr;
    SceneObject* optionsHolder = nullptr;
    // The option labels by slot: always three slots or more (a list in a story file played
    // on its own). On a passage that is not a branch, its links to web addresses.
    std::vector<Text*> options = std::vector<Text*>(3, nullptr);
    // The web address each option opens, by slot; empty for an option that leads on.
    std::vector<std::string> webAddresses = std::vector<std::string>(3);
    // Filled by the parser.
    std::string charName;
    std::string text;
    // Filled by the chapter template: the node that option i leads to.
    std::vector<SceneObject*> linkRefs;
    // Filled by the chapter template: moving on from this node ends the chapter. Besides
    // CHAPTEREND, a passage without links in a chapter that has no CHAPTEREND.
    bool endsChapter = false;
    // Filled by the template: the chapter run the node shows. What an option costs, whether
    // it was bought and where a move leads are the run's; the node shows them. Null for a
    // node made without a template, whose options are all free.
    ChapterRun* run = nullptr;
    // Filled by the parser.
    std::vector<std::string> links;
    std::string emotion;
    // Set at each activation by the player.
    CharacterScript* myChar = nullptr;
    ActionList OnStartEvent;
    ActionList OnDisableEvent;
    bool animateText = false;
    bool checkForInput = false;
    // The text cut to the box at the player's text size (set at each activation), and the
    // page on screen. A tap on a page that has typed shows the next; a branch's options
    // come with its last page.
    std::vector<std::string> pages;
    std::size_t page = 0;
    // The text of the page on screen: the whole text while there are no pages.
    const std::string& PageText() const;
    bool OnLastPage() const { return page + 1 >= pages.size(); }
    // Builds the node's displays the first time it is activated (set by the template).
    std::function<void(PassagScript&)> prepare;
    // Set by the template for a passage with story-format markup: the chapter it belongs
    // to and its place there. Such a passage is played on the story state each time it
    // shows, and its text, speaker, options and displays come from what it shows then.
    std::shared_ptr<const ChapterTemplate> chapterTemplate;
    std::size_t templateIndex = 0;

    // Playing the node: activation, taps, leaving.
    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void OnDisable() override;
    // The passage's view covers the screen, its box and options stand from its bottom:
    // a passage on screen lays them out again (the others do as they show).
    void OnScreenResized() override;

    // Scene change: stage items on, then on to linkRefs entry 0.
    void ActivateItems();
    // The speaker's character back to its idle face.
    void StopTalking();
    // The two typing routines, at the player's text speed (normally one character every
    // two frames); both wait while a menu covers the story.
    Routine AnimateText();
    Routine AnimateTextArabic();
    // With the Skip control on, a plain passage this save has read already moves on by
    // itself; a choice, a change room, the chapter end or an unread passage stop it.
    void SkipIfRead();

    // Choose option 0, 1 or 2; SelectOption0 is also the move-on of a plain passage and
    // of a change room.
    void SelectOption0();
    void SelectOption1();
    void SelectOption2();
    // Opens the web address of option `slot` in the browser; the passage stays.
    void OpenWebLink(std::size_t slot);

    // Shared by all nodes.
    static PassagScript* Instance;
    static float topLimit;
    static bool isArabic;
    static SceneObject* shopPanel;
    static SceneObject* videoFinished;
    static SceneObject* videoNotFinished;
    static SceneObject* askTowatchVideo;
    static SceneObject* dropDownMenu;
    static SceneObject* changeroom;

    // Sound cues, the targets of the action lists ("IncomingCall" and so on by name).
    void IncomingCall();
    void OutgoingCall();
    void SchoolRing();
    void Knocking();
    void StopRinging();
    void SuspensfulMusic();
    void StopSuspensfulMusic();

    // The stand-in a speaker's tag shows before the story names them: the catalogue's
    // "stranger_<field>" for a character whose language needs a word of their own (a
    // woman's "Незнакомка"), else its "stranger", or the English word before a catalogue is
    // chosen; shaped for Arabic. `field` is the name-set field ("Samantha").
    static constexpr const char* kStandIn = "Stranger";
    static std::string StandInName(const std::string& field, bool arabic);

    // The price tag of an option's label (its button's second child), or null for a free
    // option.
    static SceneObject* PriceTagOf(const Text& label);
    // True when moving on from this node ends the chapter: a passage named CHAPTEREND or
    // CHAPTEREND1 (any case), or one the template marks so.
    bool EndsChapter() const;

    // The operations above by name, for action lists and buttons.
    bool ReceiveMessage(const std::string& operation, const std::string& argument) override;

  private:
    // The run's answer to choosing `slot` here; short of gems, the shop opens. A node
    // without a run moves on for free.
    ChapterRun::Move choose(int slot);
    void SelectOption(int slot);
    // Activates linkRefs entry `index` and deactivates this node.
    bool MoveTo(std::size_t index);
    // Typing done: auto-forward, when on, moves on after a wait that grows with the text.
    void typed();
    // What a tap on a shown page does: the next page, or on the last one moving on.
    void tapOn();
    // Shows page `index` (typed on a plain passage, at once on a branch).
    void showPage(std::size_t index);
    // A branch's options, shown with its last page.
    void showOptions();
    Routine autoForward();
    Routine skipOn();
    // The run hears that this passage shows: read mark and history line.
    void recordShown();
    std::int64_t activatedInFrame_ = -1;
    bool readBefore_ = false;

    // Plays the passage's markup on the story state and builds its displays from what it
    // shows; false when it moves on at once instead.
    bool playScript();
    // A link of the played markup is chosen: its setter or body runs, a hook it opens
    // shows, or it moves by a macro. True when that took the place of moving on.
    bool chooseScripted(std::size_t index);
    // Shows the passage again in place: `restore` first takes the state back to before it.
    void showAgain(bool restore);
    Routine moveAtOnce(SceneObject* target);
    SceneObject* sibling(const std::string& name) const;
    // The chapter run's story state; a node played without a run keeps one of its own.
    StoryStateKeeper& story();
    StoryStateKeeper ownStory_;
    std::vector<ScriptLink> scriptLinks_;
    std::multiset<int> revealed_;  // once per press: (link-repeat:) counts them
    enum class Again { No, Reveal, Keep } again_ = Again::No;
    // The audio manager's count of ringing-type cues when this node was activated, or once
    // it started one of its own.
    std::uint64_t cueMark_ = 0;
    void startCue(void (AudioManager::*play)());
};

}  // namespace sb
