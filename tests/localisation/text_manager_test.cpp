// The text table: the catalogue rules on small catalogues, the files they cannot load,
// lookups, the start-up fallback, the language change told to the host, and the labels in
// plain and Arabic mode.
#include "localisation/text_manager.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "localisation/tx_loc.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/static_state.h"
#include "platform/services/host_channel.h"
#include "platform/services/recording_host_channel.h"
#include "platform/storage/folder_resources.h"
#include "platform/storage/memory_resources.h"
#include "platform/storage/memory_settings_store.h"
#include "platform/storage/settings_store.h"
#include "platform/text/arabic_shaper.h"
#include "platform/ui/ui.h"
#include "progress/progress.h"
#include "stage/ref_script.h"
#include "story/passag_script.h"

using namespace sb;

namespace {

using Table = std::unordered_map<std::string, std::string>;

class TextManagerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        StaticState::ResetAll();
        SettingsStore::Install(&store);
        Resources::Install(&resources);
        SceneObject* stage = engine.CreateObject("Stage");
        ref = stage->AddComponent<RefScript>();
        ref->englishNames.Emma = "Emma";
        ref->frenchNames.Emma = "Emma-fr";
        texts = engine.CreateObject("TextManager")->AddComponent<TextManager>();
    }
    void TearDown() override {
        HostChannel::Install(nullptr);
        Resources::Install(nullptr);
        SettingsStore::Install(nullptr);
        StaticState::ResetAll();
    }
    Text* label(const std::string& key, const std::string& designed) {
        SceneObject* o = engine.CreateObject("Label_" + key, nullptr, false);
        o->AddComponent<Text>()->SetText(designed);
        o->AddComponent<tx_LOC>()->STRING = key;
        return o->GetComponent<Text>();
    }

    MemorySettingsStore store;
    MemoryResources resources;
    Engine engine;
    RefScript* ref = nullptr;
    TextManager* texts = nullptr;
};

struct RuleCase {
    const char* name;
    const char* catalogue;
    Table expected;
};

TEST(CatalogueRules, LoadWellFormedCatalogues) {
    const RuleCase cases[] = {
        {"entry with blank line", "msgid \"a\"\nmsgstr \"x\"\n\n", {{"a", "x"}}},
        {"CR and CRLF endings",
         "msgid \"a\"\rmsgstr \"x\"\r\n\r\nmsgid \"b\"\r\nmsgstr \"y\"\r\r",
         {{"a", "x"}, {"b", "y"}}},
        {"last entry lost without a following line",
         "msgid \"a\"\nmsgstr \"x\"\n\nmsgid "
         "\"b\"\nmsgstr \"y\"\n",
         {{"a", "x"}}},
        {"last character dropped whatever it is", "msgid \"a!\nmsgstr \"xy\n\n", {{"a", "x"}}},
        {"no unescaping",
         "msgid \"k\\n\"\nmsgstr \"say \\\"hi\\\"\"\n\n",
         {{"k\\n", "say \\\"hi\\\""}}},
        {"empty key", "msgid \"\"\nmsgstr \"x\"\n\n", {{"", "x"}}},
        {"two blank lines: empty text", "msgid \"a\"\nmsgstr \"x\"\n\n\n", {{"a", ""}}},
        {"three blank lines: a line feed", "msgid \"a\"\nmsgstr \"x\"\n\n\n\n", {{"a", "\n"}}},
        {"a continuation line", "msgid \"a\"\nmsgstr \"x\"\n\nmore\n", {{"a", "more"}}},
        {"continued twice", "msgid \"a\"\nmsgstr \"x\"\n\nmore\nstill\n", {{"a", "more\nstill"}}},
        {"multi-byte last character", "msgid \"ключ»\nmsgstr \"текст»\n\n", {{"ключ", "текст"}}},
        {"header entry and comments skipped",
         "# French\nmsgid \"\"\nmsgstr \"\"\n\"Language: fr\\n\"\n\"MIME-Version: 1.0\\n\"\n\n"
         "#. the play button\nmsgid \"a\"\nmsgstr \"x\"\n\n",
         {{"a", "x"}}},
        {"an empty key with a text is no header",
         "msgid \"\"\nmsgstr \"x\"\n\nmsgid \"a\"\nmsgstr \"y\"\n\n",
         {{"", "x"}, {"a", "y"}}},
    };
    for (const RuleCase& c : cases) {
        Table t;
        std::string error;
        EXPECT_TRUE(TextManager::ParseCatalogue(c.catalogue, t, error)) << c.name << ": " << error;
        EXPECT_EQ(t, c.expected) << c.name;
    }
}

TEST(CatalogueRules, RefuseWhatTheRulesCannotLoad) {
    const std::pair<const char*, const char*> cases[] = {
        {"empty file", ""},
        {"first line blank", "\nmsgid \"a\"\nmsgstr \"x\"\n\n"},
        {"first line a msgstr", "msgstr \"x\"\n\n"},
        {"key twice", "msgid \"a\"\nmsgstr \"x\"\n\nmsgid \"a\"\nmsgstr \"y\"\n\n"},
        {"empty msgid line", "msgid \"\nmsgstr \"x\"\n\n"},
        {"empty msgstr line", "msgid \"a\"\nmsgstr \"\n\n"},
        {"msgid in lower case only", "MSGID \"a\"\n"},
        {"only a header", "msgid \"\"\nmsgstr \"\"\n\"Language: fr\\n\"\n\n"},
        {"only comments", "# one\n# two\n"},
    };
    for (const auto& [name, text] : cases) {
        Table t{{"kept", "yes"}};
        std::string error;
        EXPECT_FALSE(TextManager::ParseCatalogue(text, t, error)) << name;
        EXPECT_FALSE(error.empty()) << name;
        EXPECT_EQ(t, (Table{{"kept", "yes"}})) << name;
    }
}

TEST_F(TextManagerTest, MalformedCatalogueKeepsThePreviousTableAndFallsBack) {
    resources.AddText("Languages/local_fr", "msgid \"play\"\nmsgstr \"Jouer\"\n\n");
    resources.AddText("Languages/local_de",
                      "msgid \"play\"\nmsgstr \"Spielen\"\n\nmsgid "
                      "\"play\"\nmsgstr \"x\"\n\n");
    texts->SetLanguage("local_fr");
    ASSERT_TRUE(TextManager::setLng);
    LogCapture log;
    texts->SetLanguage("local_de");
    EXPECT_TRUE(log.ContainsText("appears twice"));
    EXPECT_FALSE(TextManager::setLng);
    EXPECT_EQ(TextManager::GetText("play"), "Jouer");
    EXPECT_EQ(Progress::UsedLanguage(), "local_en");
    EXPECT_EQ(RefScript::currNameset.Emma, "Emma");
}

TEST_F(TextManagerTest, LookupsFallBackToTheKey) {
    EXPECT_EQ(TextManager::GetText("play"), "play");  // no table yet
    EXPECT_FALSE(TextManager::GetText(std::nullopt).has_value());
    resources.AddText("Languages/local_fr",
                      "msgid \"play\"\nmsgstr \"Jouer\"\n\nmsgid \"empty\"\nmsgstr \"x\"\n\n\n");
    ASSERT_TRUE(TextManager::LoadLanguage(std::string("local_fr")));
    EXPECT_EQ(TextManager::GetText("play"), "Jouer");
    EXPECT_EQ(TextManager::GetText("empty"), "empty");
    EXPECT_EQ(TextManager::GetText("other"), "other");
}

TEST_F(TextManagerTest, LoadLanguageBranches) {
    resources.AddText("Languages/local_fr", "msgid \"play\"\nmsgstr \"Jouer\"\n\n");
    LogCapture log;
    EXPECT_TRUE(TextManager::LoadLanguage(std::string("local_fr")));
    EXPECT_TRUE(log.Contains("chck3"));
    EXPECT_EQ(Progress::UsedLanguage(), "local_fr");
    EXPECT_EQ(RefScript::currNameset.Emma, "Emma-fr");
    EXPECT_FALSE(TextManager::LoadLanguage(std::string("local_xx")));
    EXPECT_TRUE(log.Contains("chck2"));
    EXPECT_EQ(TextManager::GetText("play"), "Jouer");  // a missing file keeps the table
    EXPECT_FALSE(TextManager::LoadLanguage(std::nullopt));
    EXPECT_TRUE(log.Contains("chck1"));
    EXPECT_FALSE(TextManager::textTable.has_value());
}

TEST_F(TextManagerTest, InitWithNothingStoredKeepsTheDesignedTexts) {
    Text* play = label("play", "Play");
    TextManager::Init();
    EXPECT_FALSE(TextManager::setLng);
    EXPECT_EQ(Progress::UsedLanguage(), "local_en");
    EXPECT_EQ(RefScript::currNameset.Emma, "Emma");
    play->gameObject()->SetActive(true);
    EXPECT_EQ(play->text(), "Play");
}

TEST_F(TextManagerTest, InitWithAMissingStoredCatalogueFallsBackToEnglish) {
    Progress::SetUsedLanguage("local_fr");
    TextManager::Init();
    EXPECT_FALSE(TextManager::setLng);
    EXPECT_EQ(Progress::UsedLanguage(), "local_en");
}

TEST_F(TextManagerTest, LanguageChangeIsToldToTheHost) {
    RecordingHostChannel host;
    HostChannel::Install(&host);
    resources.AddText("Languages/local_fr", "msgid \"a\"\nmsgstr \"b\"\n\n");
    resources.AddText("Languages/local_de", "msgid \"a\"\nmsgstr \"c\"\n\n");
    texts->SetLanguage("local_fr");
    texts->SetLanguage("local_de");
    ASSERT_EQ(host.CountOf("LogLanguageChange"), 2u);
    std::vector<std::vector<std::string>> args;
    for (const auto& call : host.calls())
        if (call.method == "LogLanguageChange") args.push_back(call.args);
    EXPECT_EQ(args[0], std::vector<std::string>{"def -> local_fr"});
    EXPECT_EQ(args[1], std::vector<std::string>{"local_fr -> local_de"});
}

TEST_F(TextManagerTest, LabelsInPlainAndArabicMode) {
    resources.AddText("Languages/local_ar", "msgid \"play\"\nmsgstr \"العب 12\"\n\n");
    resources.AddText("Languages/local_fr", "msgid \"play\"\nmsgstr \"Jouer\"\n\n");
    Text* play = label("play", "Play");
    play->gameObject()->SetActive(true);  // enabled before any catalogue: untouched
    EXPECT_EQ(play->text(), "Play");

    texts->SetLanguage("local_ar");
    ASSERT_TRUE(PassagScript::isArabic);
    play->gameObject()->SetActive(false);
    play->gameObject()->SetActive(true);
    EXPECT_EQ(play->text(), ArabicFixer::Fix("العب 12", false, true));
    EXPECT_NE(play->text().find("\xD9\xA1"), std::string::npos);  // Arabic-Indic one
    EXPECT_FLOAT_EQ(play->lineSpacing, -1.0f);
    EXPECT_TRUE(play->displayOrderRtl);

    texts->SetLanguage("local_fr");
    play->gameObject()->SetActive(false);
    play->gameObject()->SetActive(true);
    EXPECT_EQ(play->text(), "Jouer");
    EXPECT_FLOAT_EQ(play->lineSpacing, 1.0f);
    EXPECT_FALSE(play->displayOrderRtl);
}

TEST_F(TextManagerTest, EveryBundledCatalogueLoadsWithTheSameKeys) {
    FolderResources content(STAGEBOOK_CONTENT_DIR);
    Resources::Install(&content);
    std::optional<Table> english;
    for (const char* code : {"en", "it", "fr", "tr", "ru", "de", "pt", "es", "pl", "ar"}) {
        std::string name = std::string("local_") + code;
        ASSERT_TRUE(TextManager::LoadLanguage(name)) << name;
        const Table& t = *TextManager::textTable;
        for (const auto& [key, text] : t) EXPECT_FALSE(text.empty()) << name << " " << key;
        if (!english) {
            english = t;
            continue;
        }
        EXPECT_EQ(t.size(), english->size()) << name;
        for (const auto& [key, text] : *english) EXPECT_TRUE(t.count(key)) << name << " " << key;
    }
}

// Translators open the catalogues with the standard tools; GNU msgfmt is their judge.
TEST(CatalogueFiles, MsgfmtAcceptsEveryShippedCatalogue) {
    if (std::system("command -v msgfmt >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "msgfmt is not installed";
    int checked = 0;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(STAGEBOOK_CONTENT_DIR) + "/Languages")) {
        const std::string cmd = "msgfmt --check -o /dev/null '" + entry.path().string() + "' 2>&1";
        std::string output;
        FILE* p = popen(cmd.c_str(), "r");
        ASSERT_NE(p, nullptr);
        char buf[512];
        while (std::fgets(buf, sizeof buf, p)) output += buf;
        EXPECT_EQ(pclose(p), 0) << entry.path().filename() << ":\n" << output;
        ++checked;
    }
    EXPECT_EQ(checked, 10);
}

}  // namespace
