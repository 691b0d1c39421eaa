// Every label a player can see in the real main scene, in every language: a label with
// words carries a catalogue key, and every catalogue translates every such key.
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "localisation/text_manager.h"
#include "localisation/tx_loc.h"
#include "menus/main_scene_fixture.h"

namespace sb::testing {
namespace {

using SceneLabels = MainSceneTest;

const char* const kCatalogues[] = {"local_en", "local_it", "local_fr", "local_tr", "local_ru",
                                   "local_de", "local_pt", "local_es", "local_pl", "local_ar"};

bool hasWords(const std::string& text) {
    for (unsigned char c : text)
        if (std::isalpha(c) || c >= 0x80) return true;
    return false;
}

// Labels whose text is not the interface's: the game's name, the languages named in
// themselves, what the code writes (the current passage, an ad's headline, amounts), the
// information sign and the system's own call to action of a cross-promotion.
bool writtenByTheGame(const SceneObject& o) {
    static const std::set<std::string> names = {"DebugText", "Headline", "Amount"};
    const SceneObject* parent = o.parent();
    if (names.count(o.name())) return true;
    if (o.name() == "Title" && parent && parent->name() == "MainMenuPanel") return true;
    if (o.name() == "Logo" && parent && parent->name() == "Splash") return true;
    if (o.name() == "Name" && parent && parent->name().rfind("Language_", 0) == 0) return true;
    if (o.name() == "Label" && parent && (parent->name() == "Action" || parent->name() == "AdInfo"))
        return true;
    return false;
}

void walk(SceneObject& o, const std::function<void(SceneObject&)>& visit) {
    visit(o);
    for (const auto& c : o.children()) walk(*c, visit);
}

TEST_F(SceneLabels, EveryLabelWithWordsIsTranslatedInEveryLanguage) {
    build();
    std::vector<std::string> untranslated;
    std::set<std::string> keys;
    walk(engine.sceneRoot(), [&](SceneObject& o) {
        auto* text = o.GetComponent<Text>();
        if (!text) return;
        if (auto* loc = o.GetComponent<tx_LOC>()) {
            // The splash's place name gets its key when a change of place begins.
            if (!loc->STRING.empty()) keys.insert(loc->STRING);
            return;
        }
        if (hasWords(text->text()) && !writtenByTheGame(o))
            untranslated.push_back(o.parent()->name() + "/" + o.name() + ": " + text->text());
    });
    EXPECT_TRUE(untranslated.empty()) << [&] {
        std::string all;
        for (const auto& u : untranslated) all += u + "\n";
        return all;
    }();
    ASSERT_FALSE(keys.empty());
    for (const char* catalogue : kCatalogues) {
        ASSERT_TRUE(TextManager::LoadLanguage(std::string(catalogue))) << catalogue;
        for (const std::string& key : keys) {
            const auto& table = *TextManager::textTable;
            auto it = table.find(key);
            EXPECT_TRUE(it != table.end() && !it->second.empty())
                << catalogue << " has no text for \"" << key << "\"";
        }
    }
}

}  // namespace
}  // namespace sb::testing
