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

namespace {

const char* kPluralHeader =
    "msgid \"\"\nmsgstr \"\"\n\"Language: ru\\n\"\n"
    "\"Plural-Forms: nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && "
    "(n%100<10 || n%100>=20) ? 1 : 2);\\n\"\n\n";

TEST(CatalogueRules, PluralEntriesAreReadAsGettextReadsThem) {
    const std::string text = std::string(kPluralHeader) +
                             "msgid \"gems\"\nmsgid_plural \"gems\"\nmsgstr[0] \"{0} камень\"\n"
                             "msgstr[1] \"{0} камня\"\nmsgstr[2] \"{0} камней\"\n\n"
                             "msgid \"play\"\nmsgstr \"Играть\"\n\n";
    TextManager::Catalogue c;
    std::string error;
    ASSERT_TRUE(TextManager::ParseCatalogue(text, c, error)) << error;
    EXPECT_TRUE(c.hasPluralHeader);
    EXPECT_EQ(c.forms.count(), 3);
    EXPECT_EQ(c.plurals.at("gems"),
              (std::vector<std::string>{"{0} камень", "{0} камня", "{0} камней"}));
    // The plain table holds the first form, so a lookup without a number still shows text.
    EXPECT_EQ(c.texts, (Table{{"gems", "{0} камень"}, {"play", "Играть"}}));
}

TEST(CatalogueRules, RefusePluralEntriesGettextWouldRefuse) {
    const std::string h = kPluralHeader;
    const std::pair<const char*, std::string> cases[] = {
        {"too few forms for the rule",
         h + "msgid \"g\"\nmsgid_plural \"g\"\nmsgstr[0] \"a\"\nmsgstr[1] \"b\"\n\n"},
        {"too many forms",
         h + "msgid \"g\"\nmsgid_plural \"g\"\nmsgstr[0] \"a\"\nmsgstr[1] \"b\"\nmsgstr[2] "
             "\"c\"\nmsgstr[3] \"d\"\n\n"},
        {"forms out of order",
         h + "msgid \"g\"\nmsgid_plural \"g\"\nmsgstr[1] \"a\"\nmsgstr[0] \"b\"\nmsgstr[2] "
             "\"c\"\n\n"},
        {"a form without msgid_plural", h + "msgid \"g\"\nmsgstr[0] \"a\"\n\n"},
        {"a form line without its text", h + "msgid \"g\"\nmsgid_plural \"g\"\nmsgstr[0] \n\n"},
        {"a form number that is no number",
         h + "msgid \"g\"\nmsgid_plural \"g\"\nmsgstr[x] \"a\"\n\n"},
        {"msgid_plural twice",
         h + "msgid \"g\"\nmsgid_plural \"g\"\nmsgid_plural \"g\"\nmsgstr[0] \"a\"\n\n"},
        {"a header gettext cannot read",
         "msgid \"\"\nmsgstr \"\"\n\"Plural-Forms: nplurals=2; plural=(n !! 1);\\n\"\n\n"
         "msgid \"a\"\nmsgstr \"x\"\n\n"},
    };
    for (const auto& [name, text] : cases) {
        TextManager::Catalogue c;
        c.texts = {{"kept", "yes"}};
        std::string error;
        EXPECT_FALSE(TextManager::ParseCatalogue(text, c, error)) << name;
        EXPECT_FALSE(error.empty()) << name;
        EXPECT_EQ(c.texts, (Table{{"kept", "yes"}})) << name;
    }
    // Without a Plural-Forms header the rule is one against the rest, with two forms.
    TextManager::Catalogue c;
    std::string error;
    EXPECT_TRUE(TextManager::ParseCatalogue(
        "msgid \"g\"\nmsgid_plural \"g\"\nmsgstr[0] \"a\"\nmsgstr[1] \"b\"\n\n", c, error))
        << error;
    EXPECT_FALSE(c.hasPluralHeader);
}

TEST_F(TextManagerTest, ANumberTakesItsFormAndTextsWithoutFormsTakeTheNumberToo) {
    resources.AddText("Languages/local_ru",
                      std::string(kPluralHeader) +
                          "msgid \"gems\"\nmsgid_plural \"gems\"\nmsgstr[0] \"{0} камень\"\n"
                          "msgstr[1] \"{0} камня\"\nmsgstr[2] \"\"\n\n"
                          "msgid \"plain\"\nmsgstr \"всего {0}, {0}\"\n\n");
    EXPECT_EQ(TextManager::GetText("gems", 3), "gems");  // nothing loaded: the key
    ASSERT_TRUE(TextManager::LoadLanguage(std::string("local_ru")));
    EXPECT_EQ(TextManager::GetText("gems", 21), "21 камень");
    EXPECT_EQ(TextManager::GetText("gems", 3), "3 камня");
    EXPECT_EQ(TextManager::GetText("gems", 5), "5 камень");  // an empty form: the first
    EXPECT_EQ(TextManager::GetText("gems", -2), "-2 камня");
    EXPECT_EQ(TextManager::GetText("plain", 7), "всего 7, 7");
    EXPECT_EQ(TextManager::GetText("missing", 7), "missing");
}

TEST_F(TextManagerTest, LabelsSayTheirNumberInTheLanguagesForm) {
    resources.AddText("Languages/local_ru",
                      std::string(kPluralHeader) +
                          "msgid \"gems\"\nmsgid_plural \"gems\"\nmsgstr[0] \"{0} камень\"\n"
                          "msgstr[1] \"{0} камня\"\nmsgstr[2] \"{0} камней\"\n\n");
    Text* gems = label("gems", "2 gems");
    gems->gameObject()->GetComponent<tx_LOC>()->count = 2;
    texts->SetLanguage("local_ru");
    gems->gameObject()->SetActive(true);
    EXPECT_EQ(gems->text(), "2 камня");
}

// What each language says for the numbers where plural rules change: the shop's line for
// the gems a purchase lacks.
TEST_F(TextManagerTest, EveryLanguageSaysEachNumberInItsForm) {
    FolderResources content(STAGEBOOK_CONTENT_DIR);
    Resources::Install(&content);
    const long numbers[] = {0, 1, 2, 3, 5, 11, 21, 100};
    const std::pair<const char*, std::vector<std::string>> expected[] = {
        {"en",
         {"You need 0 more gems", "You need 1 more gem", "You need 2 more gems",
          "You need 3 more gems", "You need 5 more gems", "You need 11 more gems",
          "You need 21 more gems", "You need 100 more gems"}},
        {"de",
         {"Dir fehlen noch 0 Edelsteine", "Dir fehlt noch 1 Edelstein",
          "Dir fehlen noch 2 Edelsteine", "Dir fehlen noch 3 Edelsteine",
          "Dir fehlen noch 5 Edelsteine", "Dir fehlen noch 11 Edelsteine",
          "Dir fehlen noch 21 Edelsteine", "Dir fehlen noch 100 Edelsteine"}},
        {"fr",
         {"Il vous manque 0 gemme", "Il vous manque 1 gemme", "Il vous manque 2 gemmes",
          "Il vous manque 3 gemmes", "Il vous manque 5 gemmes", "Il vous manque 11 gemmes",
          "Il vous manque 21 gemmes", "Il vous manque 100 gemmes"}},
        {"it",
         {"Ti servono ancora 0 gemme", "Ti serve ancora 1 gemma", "Ti servono ancora 2 gemme",
          "Ti servono ancora 3 gemme", "Ti servono ancora 5 gemme", "Ti servono ancora 11 gemme",
          "Ti servono ancora 21 gemme", "Ti servono ancora 100 gemme"}},
        {"es",
         {"Necesitas 0 gemas más", "Necesitas 1 gema más", "Necesitas 2 gemas más",
          "Necesitas 3 gemas más", "Necesitas 5 gemas más", "Necesitas 11 gemas más",
          "Necesitas 21 gemas más", "Necesitas 100 gemas más"}},
        {"pt",
         {"Você precisa de mais 0 joia", "Você precisa de mais 1 joia",
          "Você precisa de mais 2 joias", "Você precisa de mais 3 joias",
          "Você precisa de mais 5 joias", "Você precisa de mais 11 joias",
          "Você precisa de mais 21 joias", "Você precisa de mais 100 joias"}},
        {"tr",
         {"0 mücevher daha gerekiyor", "1 mücevher daha gerekiyor", "2 mücevher daha gerekiyor",
          "3 mücevher daha gerekiyor", "5 mücevher daha gerekiyor", "11 mücevher daha gerekiyor",
          "21 mücevher daha gerekiyor", "100 mücevher daha gerekiyor"}},
        {"ru",
         {"Нужно ещё 0 кристаллов", "Нужен ещё 1 кристалл", "Нужно ещё 2 кристалла",
          "Нужно ещё 3 кристалла", "Нужно ещё 5 кристаллов", "Нужно ещё 11 кристаллов",
          "Нужен ещё 21 кристалл", "Нужно ещё 100 кристаллов"}},
        {"pl",
         {"Potrzebnych jest jeszcze 0 klejnotów", "Potrzebny jest jeszcze 1 klejnot",
          "Potrzebne są jeszcze 2 klejnoty", "Potrzebne są jeszcze 3 klejnoty",
          "Potrzebnych jest jeszcze 5 klejnotów", "Potrzebnych jest jeszcze 11 klejnotów",
          "Potrzebnych jest jeszcze 21 klejnotów", "Potrzebnych jest jeszcze 100 klejnotów"}},
        {"ar",
         {"لا تحتاج إلى جواهر أخرى", "تحتاج إلى جوهرة واحدة أخرى", "تحتاج إلى جوهرتين أخريين",
          "تحتاج إلى 3 جواهر أخرى", "تحتاج إلى 5 جواهر أخرى", "تحتاج إلى 11 جوهرة أخرى",
          "تحتاج إلى 21 جوهرة أخرى", "تحتاج إلى 100 جوهرة أخرى"}},
    };
    for (const auto& [code, texts] : expected) {
        ASSERT_TRUE(TextManager::LoadLanguage(std::string("local_") + code)) << code;
        for (std::size_t i = 0; i < std::size(numbers); ++i)
            EXPECT_EQ(TextManager::GetText("shortOfGems", numbers[i]), texts[i])
                << code << " " << numbers[i];
        // Every text that says a number has the forms its language's rule asks for.
        for (const auto& [key, forms] : TextManager::pluralTable)
            EXPECT_EQ(forms.size(), static_cast<std::size_t>(TextManager::pluralForms.count()))
                << code << " " << key;
    }
}

TEST_F(TextManagerTest, CatalogueTextsNameTheCharactersAsTheStoryOfTheLanguageDoes) {
    ref->defaultNames.Emma = "Emma";
    ref->defaultNames.Nick = "Nick";
    ref->turkishNames = ref->defaultNames;
    ref->turkishNames.Emma = "Elif";
    ref->turkishNames.Nick = "Mert";
    ref->arabicNames.Emma = "إيما";
    const char* catalogue =
        "msgid \"room\"\nmsgstr \"Emma ile Nick\"\n\n"
        "msgid \"gems\"\nmsgid_plural \"gems\"\nmsgstr[0] \"Emma {0}\"\nmsgstr[1] \"Emma {0}\"\n\n";
    resources.AddText("Languages/local_tr", catalogue);
    resources.AddText("Languages/local_ar", catalogue);
    ASSERT_TRUE(TextManager::LoadLanguage(std::string("local_tr")));
    EXPECT_EQ(TextManager::GetText("room"), "Elif ile Mert");
    EXPECT_EQ(TextManager::GetText("gems", 2), "Elif 2");
    // Arabic catalogues write their names themselves: a Latin name stays as it is, for
    // check to find.
    ASSERT_TRUE(TextManager::LoadLanguage(std::string("local_ar")));
    EXPECT_EQ(TextManager::GetText("room"), "Emma ile Nick");
}

}  // namespace
