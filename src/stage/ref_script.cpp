#include "stage/ref_script.h"

#include <charconv>
#include <string_view>
#include <utility>

#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/static_state.h"
#include "platform/core/std_compat.h"
#include "platform/text/arabic_shaper.h"
#include "platform/text/json_reader.h"
#include "platform/text/unicode.h"
#include "platform/ui/camera.h"
#include "platform/ui/sprite_renderer.h"
#include "progress/languages.h"
#include "stage/character_script.h"
#include "story/passag_script.h"

namespace sb {

RefScript* RefScript::Instance = nullptr;
NameSet RefScript::currNameset;
std::function<void(int)> RefScript::switchLanguageIcon;
std::function<void(const std::string&)> RefScript::showLocation;
std::function<void()> RefScript::coverLocationChange;
std::function<Engine::PictureAhead(const std::string&)> RefScript::locationAhead;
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
    RefScript::coverLocationChange = nullptr;
    RefScript::locationAhead = nullptr;
    RefScript::currentActiveBg.reset();
    RefScript::OnChangeDelegate = nullptr;
    for (CharacterScript** slot : RefScript::charScriptSlots()) *slot = nullptr;
});

// The name sets of the name sets' file, by their key.
constexpr std::pair<std::string_view, NameSet RefScript::*> kNameSets[] = {
    {"defaultNames", &RefScript::defaultNames},     {"arabicNames", &RefScript::arabicNames},
    {"englishNames", &RefScript::englishNames},     {"frenchNames", &RefScript::frenchNames},
    {"italianNames", &RefScript::italianNames},     {"turkishNames", &RefScript::turkishNames},
    {"rusianNames", &RefScript::rusianNames},       {"germanNames", &RefScript::germanNames},
    {"portugeseNames", &RefScript::portugeseNames}, {"spanishNames", &RefScript::spanishNames},
    {"polishNames", &RefScript::polishNames}};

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

const NameSet* RefScript::nameSetByKey(std::string_view key) const {
    for (const auto& [k, member] : kNameSets)
        if (k == key) return &(this->*member);
    return nullptr;
}

std::string RefScript::FieldNameOf(const std::string& speaker) {
    const int i = CastIndex(speaker);
    return i >= 0 ? kFieldNames[i] : "";
}

void RefScript::SwapNameset(const std::string& lng) {
    PassagScript::isArabic = false;
    const Language* language = FindLanguage(lng);
    if (!language || language->catalogue != lng) return;
    const NameSet* set = nameSetByKey(language->nameSet);
    if (!set) return;
    PassagScript::isArabic = language->rightToLeft;
    currNameset = *set;
    if (switchLanguageIcon) switchLanguageIcon(language->listRow);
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
    const Language* language = FindLanguage(code);
    // Arabic has no name set of its own to read the story's names in: its names go in as
    // the passages show.
    if (!language || language->code != code || language->rightToLeft) return nullptr;
    return nameSetByKey(language->nameSet);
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
    bool ok = true;
    for (const auto& [key, member] : kNameSets) {
        try {
            JsonValue v = doc.Root()[std::string(key)];
            NameSet read;
            auto fields = read.fields();
            for (std::size_t i = 0; i < 8; ++i) *fields[i] = v[kFieldNames[i]].Text();
            this->*member = read;
        } catch (const JsonError& e) {
            Log::Write("Name set " + std::string(key) + " is incomplete: " + e.what());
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
