// The stage director. It turns a passage's stage items into changes on the stage: a
// character name puts that character into a free slot, a location keyword changes the
// background and the music under the main menu's splash. It glides the camera to the
// speaker, dresses the side characters, and holds every language's character names with
// the current name set that speakers and stage items are recognised by.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/core/routine.h"
#include "platform/core/vec.h"
#include "story/name_set.h"

namespace sb {

class CharacterScript;
class SpriteRenderer;

// A pending stage change: no arguments, no result.
using MyDelegate = std::function<void()>;

class RefScript : public Component {
  public:
    // Name sets, scene data (see LoadNameSets).
    NameSet defaultNames, arabicNames, englishNames, frenchNames, italianNames, turkishNames,
        rusianNames, germanNames, portugeseNames, spanishNames, polishNames;

    // Class-level state.
    static RefScript* Instance;
    static NameSet currNameset;  // unset until the first SwapNameset
    // Told the language icon number when the name set follows a language; the main menu
    // connects it to its settings panel.
    static std::function<void(int icon)> switchLanguageIcon;
    // Told the keyword of each location change as it begins, so that the splash covering
    // it can show where the story goes.
    static std::function<void(const std::string& keyword)> showLocation;
    // Covers a location change with the splash (and its interstitial); the main menu fills
    // it while it lives. Without it the change waits for DoChange.
    static std::function<void()> coverLocationChange;
    // Where the splash will show a location's picture, and the picture (set by the main
    // menu): asked for ahead of the change.
    static std::function<Engine::PictureAhead(const std::string& keyword)> locationAhead;
    // The keyword of the location asked for last; no value at process start, empty after
    // going home, so that the next location is applied whatever it is.
    static std::optional<std::string> currentActiveBg;
    // The pending location change, one at most; it stays after it has run.
    static MyDelegate OnChangeDelegate;

    // The background renderer: the sprite renderer on the director's own object.
    SpriteRenderer* thisRend = nullptr;
    // Scene data: where a chapter that does not open on a scene change stands.
    std::string defaultLocation = "ROOMD";

    // The cast, scene data, in name-set order.
    SceneObject* emmaChar = nullptr;
    SceneObject* stehpenChar = nullptr;
    SceneObject* chrisChar = nullptr;
    SceneObject* nickChar = nullptr;
    SceneObject* natalyChar = nullptr;
    SceneObject* samanthaChar = nullptr;
    SceneObject* simonChar = nullptr;
    SceneObject* oliverChar = nullptr;
    // Their controllers, fetched when the first director awakes and kept while Emma's
    // lives. A slot is empty once its controller is removed.
    static CharacterScript* emmaCharScr;
    static CharacterScript* stephenCharScr;
    static CharacterScript* chrisCharScr;
    static CharacterScript* nickCharScr;
    static CharacterScript* natalyCharScr;
    static CharacterScript* samanthaCharScr;
    static CharacterScript* simonCharScr;
    static CharacterScript* oliverCharScr;

    // The two slot markers, scene data; only their world positions count.
    SceneObject* leftCharPos = nullptr;
    SceneObject* rightCharPos = nullptr;
    bool isLeftTaken = false;
    bool isRightTaken = false;

    // The main camera's object, taken when the director awakes.
    SceneObject* mainCam = nullptr;
    // How far the camera stays inward from a slot: scene data, replaced by the aspect
    // rule for the screens it knows.
    float camOffset = 0.0f;
    Vec3 targetPos{};
    SceneObject* characterToLookAt = nullptr;
    WaitAwaiter oneFrame = EndOfFrame();

    RefScript();
    ~RefScript() override;

    // Publishes the director, takes the background renderer and the camera, applies the
    // aspect rule and fetches the characters' controllers.
    void Awake() override;
    void OnDestroy() override;
    // A screen of another shape frames the slots by its own camera offset; the camera
    // keeps to the side it was on.
    void OnScreenResized() override;

    // Locations. A character name (any case) goes on stage; a keyword of the location
    // table starts the splash, saves the resume point and makes its change pending;
    // anything else is logged.
    void ActivateItem(const std::string& s);
    // Runs the pending change: the new background, then the keyword's music.
    static void DoChange();
    // The stage for a chapter that opens without a scene change: the default location's
    // background and music at once, nobody on stage. No splash and no resume point: it is
    // no location the story asked for, so the chapter's first scene change is a full one.
    void OpenDefaultStage();
    // The items a scene change coming next will put on stage (characters, a location): the
    // pictures they will show are prepared while the passage before it reads. An empty list
    // (nothing of the kind next) forgets what was prepared.
    void ExpectItems(const std::vector<std::string>& items);

    // Cast and camera.
    Vec3 GetChar(const std::string& character);
    CharacterScript* GetCharScript(const std::string& character) const;
    void PositionCharactersAndEnableIt(SceneObject* character);
    void DeactivateAll();
    void DeactivateCharacters();
    void CenterCamera();
    void FocusCamera(const std::string& charName);
    // The glide toward a speaker's framing, at 30 units per second, one step a frame.
    Routine FocusOn(Vec3 _position);

    // Costumes of the two side characters who change for the ball.
    void ResetAllCharsClothes();
    void EquipAltClothes();

    // Follows a catalogue name ("local_" + language code).
    void SwapNameset(const std::string& lng);
    // With an empty name, every default name in text is replaced by its Arabic name; with
    // a character's name (any case), only that one.
    std::string ReplaceArabicNames(std::string text, std::string name) const;

    // The target name set of a two-letter code, as the importer's name replacement uses
    // it; null for a code outside the table.
    const NameSet* NamesForCode(const std::string& code) const;

    // The names a language used before its set was changed, by two-letter code (scene data,
    // "earlierNames"): paid options bought under the earlier names stay bought.
    std::map<std::string, NameSet> earlierNames;
    // `text` of language `code` with that language's names put back as they were before
    // its set changed; empty when the language never changed its names or the text names
    // nobody who changed.
    std::string InEarlierNames(const std::string& code, std::string text) const;
    // Reads the name sets from scene data (a JSON document with one object per set:
    // "defaultNames", "arabicNames", "englishNames", ...). False, with log lines, when the
    // data is unusable; the sets read so far stay.
    bool LoadNameSets(const std::string& json);
    // Puts the Arabic names into their shaped, display-order form, which is how the
    // passage texts they are put into are stored. Run once after loading the sets.
    void ShapeArabicNames();

    // The eight character objects and the eight controller slots, in name-set order.
    std::array<SceneObject*, 8> castObjects() const;
    static std::array<CharacterScript**, 8> charScriptSlots();
    // Index (0 = Emma ... 7 = Oliver) of the character whose current name, upper-cased,
    // equals the upper-cased name; -1 for none. Unset names never match.
    static int CastIndex(const std::string& name);
    // The name-set field ("Samantha") of a speaker named as the current set names them;
    // empty for anyone outside the cast.
    static std::string FieldNameOf(const std::string& speaker);

  private:
    // The name set of a key of the name sets' file, such as "englishNames".
    const NameSet* nameSetByKey(std::string_view key) const;
    void applyAspectRule();
    float builtCamOffset_ = 0;  // the scene's camera offset, before the aspect rule
    void saveResumePoint();
    void applyBackground(const std::string& keyword);

    // Lets a pending change know whether the director that made it still exists.
    std::shared_ptr<RefScript*> self_;
};

// Plain, case-sensitive replacement of every occurrence, left to right.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to);

}  // namespace sb
