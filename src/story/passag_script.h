// A passage node: one passage of a chapter, as a scene object under the chapter root.
// The story document parser fills the fields that come from the document; the chapter
// template adds the displays, the option slots, the link targets and the action lists.
// Activating a node plays it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/action_list.h"
#include "platform/core/component.h"
#include "platform/core/routine.h"

namespace sb {

class AudioManager;
class Text;
class CharacterScript;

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
    std::array<Text*, 3> options{};
    // Each paid option's mark as earlier versions wrote it, where it differs from its label.
    std::array<std::string, 3> earlierMarks{};
    // Filled by the parser.
    std::string charName;
    std::string text;
    // Filled by the chapter template: the node that option i leads to.
    std::vector<SceneObject*> linkRefs;
    // Filled by the chapter template: moving on from this node ends the chapter. Besides
    // CHAPTEREND, a passage without links in a chapter that has no CHAPTEREND.
    bool endsChapter = false;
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

    // Playing the node: activation, taps, leaving.
    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void OnDisable() override;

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
    // "stranger", or the English word before a catalogue is chosen; shaped for Arabic.
    static constexpr const char* kStandIn = "Stranger";
    static std::string StandInName(bool arabic);

    // The price tag of an option's label (its button's second child), or null for a free
    // option.
    static SceneObject* PriceTagOf(const Text& label);
    // True when moving on from this node ends the chapter: a passage named CHAPTEREND or
    // CHAPTEREND1 (any case), or one the template marks so.
    bool EndsChapter() const;

    // The operations above by name, for action lists and buttons.
    bool ReceiveMessage(const std::string& operation, const std::string& argument) override;

private:
    // Charges a paid option; false when the player lacks the gems (the shop opens).
    bool PaidCheck(int slot);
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
    // Read mark and history line of a passage that shows text.
    void recordShown();
    std::int64_t activatedInFrame_ = -1;
    bool readBefore_ = false;
    // The audio manager's count of ringing-type cues when this node was activated, or once
    // it started one of its own.
    std::uint64_t cueMark_ = 0;
    void startCue(void (AudioManager::*play)());
};

}  // namespace sb
