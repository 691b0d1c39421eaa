// The change-room controller: it owns the main character's look (hair, lips, outfit and
// eyes), its storage, the preview figure, dressing Emma on the stage, and opening and
// closing the change room around the passage that asked for it. The item carousels
// inside its pages call its choice operations.
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/vec.h"
#include "platform/ui/sprite.h"
#include "stage/eyes_sprites.h"
#include "stage/set_sprites.h"

namespace sb {

class CharacterScript;
class Image;
class PassagScript;
class SpriteRenderer;

class GameControl : public Component {
  public:
    ~GameControl() override;

    // The controller of the live main scene; null before its object first activates and
    // after it is removed.
    static GameControl* Instance;

    // Scene data: the lists the stored indices select in.
    std::vector<SetSprites> outfits;
    std::vector<EyesSprites> eyes;
    // The preview figure.
    CharacterScript* previewChar = nullptr;
    SpriteRenderer* previewEyeLRend = nullptr;
    SpriteRenderer* previewEyeRRend = nullptr;
    std::vector<SceneObject*> previewHairs;
    std::vector<SceneObject*> previewLips;
    // Emma on the stage.
    CharacterScript* mainChar = nullptr;
    SpriteRenderer* mainCharEyeLRend = nullptr;
    SpriteRenderer* mainCharEyeRRend = nullptr;
    std::vector<SceneObject*> mainCharHairs;
    std::vector<SceneObject*> mainCharLips;
    // The current choices.
    int eyesID = 0, hairID = 0, lipsID = 0, outfitID = 0;
    // The tab strip.
    std::vector<Image*> buttons;
    std::vector<SceneObject*> tabs;
    SpriteRef activeButton, inactiveButton;

    SceneObject* changeRoom = nullptr;
    PassagScript* nodeToContinueFromAfterChange = nullptr;
    static bool isEmmaActive;
    Vec3 tmppos{};
    Vec3 tmpposCam{};

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnDestroy() override;

    void ShowChangeRoom();
    void HideChangeRoom();
    void ContinueStory();
    void SwapItemTabs(int id);
    void ChangeHair(int id);
    void ChangeLips(int id);
    void ChangeOutfit(int id);
    void ChangeEyes(int id);
    void ApplyChangesToMainChar();
    void SaveLastUsedItem();
    void EquipDefaultClothes();
    void checkCharacter();

    // Asks the host for a short vibration; skipped without a host. A rejected request
    // throws HostError to the caller.
    void Vibrate();

  private:
    void readStoredLook();
    void dressPreview();
    // The indices clamped to their lists: a stored index outside its list falls back to
    // the first item, with a log line.
    void keepIndicesInLists();
    bool setUp_ = false;
};

}  // namespace sb
