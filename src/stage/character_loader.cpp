/*
 * Builds a character's scene object from the character.json in its folder. LoadCharacter runs the
 * sections one after another through a Builder, which shares the scale and the map of part
 * renderers between them. Scale and parts come first because the later sections look parts up by
 * name; the script is added after the animator and then receives costumes and face. Faults in the
 * data are logged, and the rest of the character is still built.
 */
#include "stage/character_loader.h"

#include <charconv>
#include <map>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/std_compat.h"
#include "platform/storage/resources.h"
#include "platform/text/json_reader.h"
#include "platform/ui/animator.h"
#include "platform/ui/sprite_renderer.h"
#include "stage/character_script.h"

namespace sb {

namespace {

// Used unless readScale finds a valid value.
constexpr float kDefaultPixelsPerUnit = 200.0f;
// Every part of a character is drawn on one canvas of this size, in pixels.
constexpr Vec2 kCanvas{800, 1600};

// Holds what one section leaves for the next, so its readers depend on call order: a readFixed or
// readStyles run before readParts would find no part at all.
class Builder {
  public:
    // folder_ is built from name_, which works because name_ is declared first and members are
    // initialized in order of declaration. The parameter itself has already been moved from by
    // then.
    Builder(SceneObject& object, std::string name)
        : object_(object), name_(std::move(name)), folder_("characters/" + name_ + "/") {}

    void complain(const std::string& what) const { Log::Write("Character " + name_ + ": " + what); }

    // Returns null, with a message, for an unusable name or a missing file; callers store that
    // null and carry on.
    SpriteRef picture(const JsonValue& file) const {
        if (!file.IsString() || file.Text().empty()) {
            complain("a picture needs a file name, not " + file.Text());
            return nullptr;
        }
        SpriteRef s = Resources::Current()->LoadSprite(folder_ + file.Text());
        if (!s) complain("picture " + folder_ + file.Text() + " is missing");
        return s;
    }

    SpriteRenderer* part(std::string_view partName) const {
        auto it = parts_.find(std::string(partName));
        return it == parts_.end() ? nullptr : it->second;
    }

    void readScale(const JsonValue& root) {
        if (!root.Has("pixelsPerUnit")) return;
        std::string text = root["pixelsPerUnit"].Text();
        float v = 0;
        auto [end, ec] = compat::from_chars(text.data(), text.data() + text.size(), v);
        // The whole text must be a number: "200px" stops at the p and is refused. Writing !(v > 0)
        // also turns away NaN, which v <= 0 would let through. A refused value keeps the default,
        // so later divisions by pixelsPerUnit_ never meet zero.
        if (ec != std::errc() || end != text.data() + text.size() || !(v > 0))
            complain("pixelsPerUnit must be a positive number, not " + text);
        else
            pixelsPerUnit_ = v;
    }

    // The order of the list is the drawing order. With firstOrder 10, three good parts get 10, 11
    // and 12; a rejected name uses up no number.
    void readParts(const JsonValue& root, int firstOrder) {
        int order = firstOrder;
        for (JsonValue p : root["parts"].Elements()) {
            std::string partName = p.Text();
            // A repeated name is refused, since it would replace the first renderer in parts_ and
            // leave that one out of reach of the other sections.
            if (!p.IsString() || partName.empty() || parts_.count(partName)) {
                complain("part " + partName + " is not a new part name");
                continue;
            }
            auto* r = object_.AddChild(partName)->AddComponent<SpriteRenderer>();
            // The middle of the bottom edge, the same origin that readFace measures from.
            r->pivot = {0.5f, 0.0f};
            r->pixelsPerUnit = pixelsPerUnit_;
            r->sortingOrder = order++;
            parts_[partName] = r;
        }
    }

    void readFixed(const JsonValue& root) {
        if (!root.Has("fixed")) return;
        for (JsonMember m : root["fixed"].Members()) {
            SpriteRenderer* r = part(m.key);
            if (!r) {
                complain("fixed picture for " + std::string(m.key) + ", which is not a part");
                continue;
            }
            r->sprite = picture(m.value);
        }
    }

    // Each group of styles (Emma's hair and lips) becomes an object "<group>_styles" with
    // one object "<group>_<n>" per style, only the first one active; the change room
    // switches between them. A style's pictures draw at the depth of the parts they name:
    // a single picture on the style object itself, several on one child per part.
    void readStyles(const JsonValue& root) {
        if (!root.Has("styles")) return;
        for (JsonMember group : root["styles"].Members()) {
            std::string key(group.key);
            SceneObject* holder = object_.AddChild(key + "_styles");
            int n = 0;
            for (JsonValue style : group.value.Elements()) {
                // Two hair styles give "hair_styles" holding "hair_0", active, and "hair_1",
                // inactive.
                SceneObject* styleObject = holder->AddChild(key + "_" + std::to_string(n), n == 0);
                ++n;
                // Collected first because their number decides where the renderers go. Entries
                // naming an unknown part count too, so one good and one bad entry still put the
                // good one on a child.
                std::vector<JsonMember> pictures;
                for (JsonMember m : style.Members()) pictures.push_back(m);
                for (const JsonMember& m : pictures) {
                    SpriteRenderer* slot = part(m.key);
                    if (!slot) {
                        complain("style " + key + " draws at " + std::string(m.key) +
                                 ", which is not a part");
                        continue;
                    }
                    SceneObject* at = pictures.size() == 1
                                          ? styleObject
                                          : styleObject->AddChild(std::string(m.key));
                    auto* r = at->AddComponent<SpriteRenderer>();
                    // Pivot, scale and depth are copied from the part, so the style's picture
                    // lands exactly where the part's own would.
                    r->pivot = slot->pivot;
                    r->pixelsPerUnit = slot->pixelsPerUnit;
                    r->sortingOrder = slot->sortingOrder;
                    r->sprite = picture(m.value);
                }
            }
        }
    }

    // "face": the face's rectangle on the canvas, in pixels from its top left corner.
    void readFace(const JsonValue& root, CharacterScript& character) const {
        if (!root.Has("face")) return;
        JsonValue f = root["face"];
        // Pixels run down from the top, units run up from the feet, so y is turned over. At 200
        // pixels per unit, x 300, y 100, width 200 and height 250 give left (300 - 400) / 200 =
        // -0.5, right 0.5, top (1600 - 100) / 200 = 7.5 and bottom 6.25.
        const float x = static_cast<float>(f["x"].Int()), y = static_cast<float>(f["y"].Int());
        const float w = static_cast<float>(f["width"].Int());
        const float h = static_cast<float>(f["height"].Int());
        // The canvas stands on the character's feet, centred: kCanvas pixels across.
        character.face.left = (x - kCanvas.x / 2) / pixelsPerUnit_;
        character.face.right = (x + w - kCanvas.x / 2) / pixelsPerUnit_;
        character.face.top = (kCanvas.y - y) / pixelsPerUnit_;
        character.face.bottom = (kCanvas.y - y - h) / pixelsPerUnit_;
        // Only reported; the empty rectangle stays on the character.
        if (character.face.empty()) complain("the face has no area");
    }

    // A costume may name just some of the three pictures; the others keep what a new SetSprites
    // holds.
    SetSprites costume(const JsonValue& c) const {
        SetSprites s;
        if (c.Has("body")) s.bodySprite = picture(c["body"]);
        if (c.Has("arm_right")) s.armRSprite = picture(c["arm_right"]);
        if (c.Has("arm_left")) s.armLSprite = picture(c["arm_left"]);
        return s;
    }

    void readCostumes(const JsonValue& root, CharacterScript& character) {
        // Set before the early return, so the renderers are known even without costumes. An entry
        // is null when the character has no part of that name.
        character.clothesRends = {part("body"), part("arm_right"), part("arm_left")};
        if (!root.Has("costumes")) {
            complain("no costumes");
            return;
        }
        JsonValue costumes = root["costumes"];
        if (costumes.Has("default"))
            character.defaultClothes = costume(costumes["default"]);
        else
            complain("no default costume");
        // A character without a ball costume goes to the ball in its everyday one rather
        // than in no clothes at all.
        character.ballClothes =
            costumes.Has("ball") ? costume(costumes["ball"]) : character.defaultClothes;
        // Comes last, once the renderers and both costumes are filled in.
        character.EquipDefaultClothes();
    }

    Animator* readAnimator(const JsonValue& root) {
        if (!root.Has("animator")) {
            complain("no animator; the character does not animate");
            return nullptr;
        }
        JsonValue a = root["animator"];
        std::vector<AnimationState> states;
        for (JsonMember m : a["states"].Members()) {
            AnimationState st;
            st.name = std::string(m.key);
            if (m.value.Has("length")) {
                std::string text = m.value["length"].Text();
                auto [end, ec] =
                    compat::from_chars(text.data(), text.data() + text.size(), st.length);
                // A bad length is replaced by 1, so the state itself is kept.
                if (ec != std::errc() || !(st.length > 0)) {
                    complain("state " + st.name + " has no usable length: " + text);
                    st.length = 1.0f;
                }
            }
            if (m.value.Has("loop")) st.loop = m.value["loop"].Bool();
            if (m.value.Has("tracks"))
                for (JsonMember t : m.value["tracks"].Members()) {
                    // Only this track is dropped; the state keeps its others.
                    if (!part(t.key)) {
                        complain("state " + st.name + " animates " + std::string(t.key) +
                                 ", which is not a part");
                        continue;
                    }
                    AnimationTrack track;
                    track.part = std::string(t.key);
                    // A picture that cannot be loaded still takes its place as a null frame, so
                    // the frames after it do not move up.
                    for (JsonValue f : t.value.Elements()) track.frames.push_back(picture(f));
                    st.tracks.push_back(std::move(track));
                }
            states.push_back(std::move(st));
        }
        std::vector<std::string> parameters;
        if (a.Has("parameters"))
            for (JsonValue p : a["parameters"].Elements()) parameters.push_back(p.Text());
        std::string def = a.Has("default") ? a["default"].Text() : std::string();

        // The component is added only after everything is read, so a JsonError above leaves no
        // half-filled Animator on the object.
        auto* anim = object_.AddComponent<Animator>();
        // Each parameter is declared by setting it, and starts out false.
        for (const std::string& p : parameters) anim->SetBool(p, false);
        for (AnimationState& st : states) anim->AddState(std::move(st));
        if (anim->HasState(def))
            anim->SetDefaultState(def);
        else if (!def.empty())
            complain("default state " + def + " is not a state");
        return anim;
    }

    const std::string& folder() const { return folder_; }

  private:
    SceneObject& object_;
    std::string name_;
    std::string folder_;
    float pixelsPerUnit_ = kDefaultPixelsPerUnit;
    // Filled by readParts and looked up through part().
    std::map<std::string, SpriteRenderer*> parts_;
};

}  // namespace

// The object is returned still inactive, even when the file is missing or broken, so switching it
// on is left to the caller.
SceneObject* LoadCharacter(SceneObject& parent, const std::string& name,
                           const CharacterLoadOptions& options) {
    SceneObject* object = parent.AddChild(name, false);
    Builder b(*object, name);
    const std::string file = b.folder() + "character.json";

    auto text = Resources::Current()->LoadText(file);
    JsonDocument doc;
    if (!text) {
        b.complain(file + " is missing; the character stays empty");
    } else {
        doc = JsonDocument::Parse(std::move(*text));
        if (!doc.ok()) b.complain(file + " is not readable: " + doc.error());
    }

    // Each section is read on its own, so one broken section leaves the others in place.
    auto section = [&](const char* what, auto&& read) {
        if (!doc.ok()) return;
        try {
            read(doc.Root());
        } catch (const JsonError& e) {
            b.complain(file + ": " + what + ": " + e.what());
        }
    };
    // The scale must precede the parts, which copy it into their renderers as they are made.
    section("pixelsPerUnit", [&](const JsonValue& root) { b.readScale(root); });
    section("parts", [&](const JsonValue& root) { b.readParts(root, options.sortingOrder); });
    section("fixed", [&](const JsonValue& root) { b.readFixed(root); });
    section("styles", [&](const JsonValue& root) { b.readStyles(root); });

    // Stays null if the section is skipped or throws, and the character then simply has no
    // animator.
    Animator* anim = nullptr;
    section("animator", [&](const JsonValue& root) { anim = b.readAnimator(root); });
    // Added after the animator, so that the controller finds it when it awakes.
    auto* character = object->AddComponent<CharacterScript>();
    character->anim = anim;
    // Needs both the finished parts and the script, so it cannot move up to the sections above.
    section("costumes", [&](const JsonValue& root) { b.readCostumes(root, *character); });
    section("face", [&](const JsonValue& root) { b.readFace(root, *character); });
    return object;
}

}  // namespace sb
