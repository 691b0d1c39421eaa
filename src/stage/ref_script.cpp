#include "stage/ref_script.h"

#include <charconv>

#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/static_state.h"
#include "platform/core/std_compat.h"
#include "platform/text/arabic_shaper.h"
#include "platform/text/json_reader.h"
#include "platform/text/unicode.h"
#include "platform/ui/camera.h"
#include "platform/ui/sprite_renderer.h"
#include "stage/character_script.h"
#include "story/passag_script.h"

namespace sb {

RefScript* RefScript::Instance = nullptr;
NameSet RefScript::currNameset;
std::function<void(int)> RefScript::switchLanguageIcon;
std::function<void(const std::string&)> RefScript::showLocation;
std::optional<std::string> RefScript::currentActiveBg;
MyDelegate RefScript::OnChangeDelegate;
CharacterScript* RefScript::emmaCharScr = nullptr;
CharacterScript* RefScript::stephenCharScr = nullptr;
CharacterScript* RefScript::chrisCharScr = nullptr;
CharacterScript* RefScript::nickCharScr = nullptr;
CharacterScript* RefScript::natalyCharScr = nullptr;
CharacterScript* RefScript::samanthaCharScr = nullptr;
CharacterScript* RefScript::simonCharScr = nullptr;
CharacterScript* RefScript::oliverCharScr = nullptr;

namespace {
const bool kRegistered = StaticState::Register([] {
    RefScript::Instance = nullptr;
    RefScript::currNameset = NameSet{};
    RefScript::switchLanguageIcon = nullptr;
    RefScript::showLocation = nullptr;
    RefScript::currentActiveBg.reset();
    RefScript::OnChangeDelegate = nullptr;
    for (CharacterScript** slot : RefScript::charScriptSlots()) *slot = nullptr;
});

constexpr const char* kFieldNames[8] = {"Emma",   "Stephen",  "Chris", "Nick",
                                        "Nataly", "Samantha", "Simon", "Oliver"};
constexpr const char* kUpperNames[8] = {"EMMA",   "STEPHEN",  "CHRIS", "NICK",
                                        "NATALY", "SAMANTHA", "SIMON", "OLIVER"};
}  // namespace

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    if (from.empty()) return text;
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    for (;;) {
        std::size_t hit = text.find(from, pos);
        if (hit == std::string::npos) break;
        out.append(text, pos, hit - pos);
        out += to;
        pos = hit + from.size();
    }
    out.append(text, pos, std::string::npos);
    return out;
}

RefScript::RefScript() : self_(std::make_shared<RefScript*>(this)) {
    (void)kRegistered;
    // Scene controls and animation events call these by name.
    OnMessage("ActivateItem", [this](const std::string& s) { ActivateItem(s); });
    OnMessage("DeactivateAll", [this](const std::string&) { DeactivateAll(); });
    OnMessage("DeactivateCharacters", [this](const std::string&) { DeactivateCharacters(); });
    OnMessage("CenterCamera", [this](const std::string&) { CenterCamera(); });
    OnMessage("FocusCamera", [this](const std::string& s) { FocusCamera(s); });
    OnMessage("ResetAllCharsClothes", [this](const std::string&) { ResetAllCharsClothes(); });
    OnMessage("EquipAltClothes", [this](const std::string&) { EquipAltClothes(); });
    OnMessage("SwapNameset", [this](const std::string& s) { SwapNameset(s); });
}

RefScript::~RefScript() {
    *self_ = nullptr;
    // An engine torn down without removal hooks must not leave the slot dangling.
    if (Instance == this) Instance = nullptr;
}

void RefScript::Awake() {
    Instance = this;
    thisRend = gameObject()->GetComponent<SpriteRenderer>();
    Camera* cam = Camera::main();
    mainCam = cam ? cam->gameObject() : nullptr;
    oneFrame = EndOfFrame();
    builtCamOffset_ = camOffset;
    applyAspectRule();

    if (!emmaCharScr) {
        auto objects = castObjects();
        auto slots = charScriptSlots();
        for (std::size_t i = 0; i < 8; ++i)
            *slots[i] = objects[i] ? objects[i]->GetComponent<CharacterScript>() : nullptr;
    }
}

void RefScript::applyAspectRule() {
    if (!mainCam) {
        Log::Write("RefScript: no main camera; the camera stays where it is");
        return;
    }
    const float a = mainCam->GetComponent<Camera>()->aspect();
    char digits[32];
    auto end = compat::to_chars(digits, digits + sizeof digits, a).ptr;
    Log::Write("Aspects" + std::string(digits, end));
    if (a > 0.725f && a < 0.775f) {
        camOffset = 2;
        Log::Write("its 3;4");
    } else if (a > 0.62f && a < 0.63f) {
        camOffset = 1;
    } else if (a > 0.55f && a < 0.57f) {
        camOffset = 0;
    }
}

void RefScript::OnScreenResized() {
    const float before = camOffset;
    // The rule starts from what the scene gave, as it does when the stage awakes.
    camOffset = builtCamOffset_;
    applyAspectRule();
    if (camOffset == before || !mainCam || !leftCharPos || !rightCharPos) return;
    const bool settled = mainCam->position().x == targetPos.x;
    if (targetPos.x == leftCharPos->position().x + before)
        targetPos.x = leftCharPos->position().x + camOffset;
    else if (targetPos.x == rightCharPos->position().x - before)
        targetPos.x = rightCharPos->position().x - camOffset;
    if (settled) mainCam->SetPosition(targetPos);
}

void RefScript::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

std::array<SceneObject*, 8> RefScript::castObjects() const {
    return {emmaChar,   stehpenChar,  chrisChar, nickChar,
            natalyChar, samanthaChar, simonChar, oliverChar};
}

std::array<CharacterScript**, 8> RefScript::charScriptSlots() {
    return {&emmaCharScr,   &stephenCharScr,  &chrisCharScr, &nickCharScr,
            &natalyCharScr, &samanthaCharScr, &simonCharScr, &oliverCharScr};
}

int RefScript::CastIndex(const std::string& name) {
    const std::string wanted = Unicode::ToUpper(name);
    auto names = currNameset.fields();
    for (std::size_t i = 0; i < 8; ++i) {
        // A name set that was never chosen has empty names; they must not make an empty
        // item a character.
        if (names[i]->empty()) continue;
        if (Unicode::ToUpper(*names[i]) == wanted) return static_cast<int>(i);
    }
    return -1;
}

std::string RefScript::FieldNameOf(const std::string& speaker) {
    const int i = CastIndex(speaker);
    return i >= 0 ? kFieldNames[i] : "";
}

void RefScript::SwapNameset(const std::string& lng) {
    PassagScript::isArabic = false;
    struct Row {
        const char* code;
        const NameSet* set;
        int icon;
    };
    const Row rows[] = {{"local_en", &englishNames, 0},   {"local_it", &italianNames, 4},
                        {"local_fr", &frenchNames, 2},    {"local_tr", &turkishNames, 5},
                        {"local_ru", &rusianNames, 1},    {"local_de", &germanNames, 3},
                        {"local_pt", &portugeseNames, 8}, {"local_es", &spanishNames, 7},
                        {"local_pl", &polishNames, 9},    {"local_ar", &defaultNames, 6}};
    for (const Row& r : rows) {
        if (lng != r.code) continue;
        if (lng == "local_ar") PassagScript::isArabic = true;
        currNameset = *r.set;
        if (switchLanguageIcon) switchLanguageIcon(r.icon);
        return;
    }
}

std::string RefScript::ReplaceArabicNames(std::string text, std::string name) const {
    name = Unicode::ToUpper(name);
    auto from = defaultNames.fields();
    auto to = arabicNames.fields();
    if (name.empty()) {
        for (std::size_t i = 0; i < 8; ++i) text = ReplaceAll(std::move(text), *from[i], *to[i]);
        return text;
    }
    for (std::size_t i = 0; i < 8; ++i)
        if (name == kUpperNames[i]) return ReplaceAll(std::move(text), *from[i], *to[i]);
    return text;
}

const NameSet* RefScript::NamesForCode(const std::string& code) const {
    if (code == "en") return &englishNames;
    if (code == "it") return &italianNames;
    if (code == "fr") return &frenchNames;
    if (code == "tr") return &turkishNames;
    if (code == "ru") return &rusianNames;
    if (code == "de") return &germanNames;
    if (code == "pt") return &portugeseNames;
    if (code == "es") return &spanishNames;
    if (code == "pl") return &polishNames;
    return nullptr;
}

std::string RefScript::InEarlierNames(const std::string& code, std::string text) const {
    auto earlier = earlierNames.find(code);
    const NameSet* now = NamesForCode(code);
    if (earlier == earlierNames.end() || !now) return "";
    const std::string before = text;
    auto from = now->fields();
    auto to = earlier->second.fields();
    for (std::size_t i = 0; i < 8; ++i)
        if (!from[i]->empty() && *from[i] != *to[i])
            text = ReplaceAll(std::move(text), *from[i], *to[i]);
    return text == before ? "" : text;
}

void RefScript::ShapeArabicNames() {
    for (std::string* name : arabicNames.fields()) *name = ArabicFixer::Fix(*name, false);
}

bool RefScript::LoadNameSets(const std::string& json) {
    JsonDocument doc = JsonDocument::Parse(json);
    if (!doc.ok()) {
        Log::Write("Name sets are not readable: " + doc.error());
        return false;
    }
    struct Slot {
        const char* key;
        NameSet* set;
    };
    const Slot slots[] = {{"defaultNames", &defaultNames},     {"arabicNames", &arabicNames},
                          {"englishNames", &englishNames},     {"frenchNames", &frenchNames},
                          {"italianNames", &italianNames},     {"turkishNames", &turkishNames},
                          {"rusianNames", &rusianNames},       {"germanNames", &germanNames},
                          {"portugeseNames", &portugeseNames}, {"spanishNames", &spanishNames},
                          {"polishNames", &polishNames}};
    bool ok = true;
    for (const Slot& s : slots) {
        try {
            JsonValue v = doc.Root()[s.key];
            NameSet read;
            auto fields = read.fields();
            for (std::size_t i = 0; i < 8; ++i) *fields[i] = v[kFieldNames[i]].Text();
            *s.set = read;
        } catch (const JsonError& e) {
            Log::Write(std::string("Name set ") + s.key + " is incomplete: " + e.what());
            ok = false;
        }
    }
    earlierNames.clear();
    if (doc.Root().Has("earlierNames")) {
        try {
            for (JsonMember m : doc.Root()["earlierNames"].Members()) {
                NameSet read;
                auto fields = read.fields();
                for (std::size_t i = 0; i < 8; ++i) *fields[i] = m.value[kFieldNames[i]].Text();
                earlierNames[std::string(m.key)] = read;
            }
        } catch (const JsonError& e) {
            Log::Write(std::string("Earlier names are incomplete: ") + e.what());
            ok = false;
        }
    }
    // Default names are searched for in texts, so none may be empty.
    for (const std::string* f : defaultNames.fields())
        if (f->empty()) {
            Log::Write("Name set defaultNames has an empty name");
            ok = false;
        }
    return ok;
}

}  // namespace sb
