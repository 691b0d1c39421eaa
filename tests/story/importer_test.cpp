// The importer: document location, root names, name replacement and the timed imports.
#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/static_state.h"
#include "platform/storage/files.h"
#include "platform/storage/folder_resources.h"
#include "platform/storage/resources.h"
#include "stage/ref_script.h"
#include "story/json_parser_script.h"
#include "story/passag_script.h"
#include "support/scratch_folder.h"

using namespace sb;

namespace {

// Builds a document with one passage, putting the speaker into its name, its text, its link markup
// and its link entry, so a test can see whether a name is replaced in all four. In the raw strings
// \n stays as two characters, which the JSON parser turns into a line break. `body` is inserted
// unescaped and must hold no quotes or backslashes. For "Emma" and "x" the text is "Emma: (happy)
// x", a blank line and "[[NextEmma]]".
std::string document(const std::string& speaker, const std::string& body) {
    return R"({"passages": [{"name": "StartWith)" + speaker + R"(", "tags": [], "text": ")" +
           speaker + ": (happy) " + body + R"(\n\n[[Next)" + speaker + R"(]]", "links": [{"name": "Next)" +
           speaker + R"("}]}]})";
}

class ImporterTest : public ::testing::Test {
protected:
    void SetUp() override {
        StaticState::ResetAll();
        // Set after the reset, which therefore cannot undo it. Chapter files are then looked up
        // below the scratch folder.
        Files::SetPersistentDataPath(data.str());
        content = std::make_unique<FolderResources>(STAGEBOOK_CONTENT_DIR);
        stage = engine.CreateObject("Stage")->AddComponent<RefScript>();
        // A fatal failure in SetUp keeps GoogleTest from running the test body, so no test works
        // with a stage that has no name sets.
        ASSERT_TRUE(stage->LoadNameSets(*content->LoadText("scene/name_sets.json")));
        importer = engine.CreateObject("Importer")->AddComponent<JsonParserScript>();
    }
    // The path is static while the scratch folder belongs to this fixture object, so the path is
    // cleared before the folder goes.
    void TearDown() override { Files::SetPersistentDataPath(""); }
    // Time advances in steps of 0.1, so run(0.2) makes two steps and run(3.55) makes 36, which is
    // 3.6 seconds of engine time. Adding up 0.1 is not exact, so a whole number of seconds may
    // take one step more.
    void run(double seconds) {
        for (double t = 0; t < seconds; t += 0.1) engine.Step(0.1);
    }
    // Members are destroyed in reverse order, so the engine and its components go before the
    // folder they read from.
    sb::testing::ScratchFolder data;
    std::unique_ptr<FolderResources> content;
    Engine engine;
    RefScript* stage = nullptr;
    JsonParserScript* importer = nullptr;
};

TEST_F(ImporterTest, ReadsFromTheLanguageFolderAndReplacesNamesEverywhere) {
    data.Write("it/CHAPTER3.txt", document("Stephen", "Ciao Emma, dov'è Chris?"));
    LogCapture log;
    importer->chaptersToImport = "it";
    importer->ImportChapter3();
    EXPECT_EQ(importer->lastRoot(), nullptr) << "the fetch takes at least one frame";
    run(0.2);
    SceneObject* root = engine.FindObjectIncludingInactive("itChapter3");
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(importer->nodes().size(), 1u);
    PassagScript* n = importer->nodes()[0];
    // Passage names and link names go through the same replacement. If only one of them did,
    // "NextStefano" would no longer find its passage.
    EXPECT_EQ(n->gameObject()->name(), "StartWithStefano");
    EXPECT_EQ(n->charName, "Stefano");
    EXPECT_EQ(n->text, "Ciao Emma, dov'è Cristian?");
    EXPECT_EQ(n->links, std::vector<std::string>{"NextStefano"});
    // The full path starts with the scratch folder, which differs from run to run, so only its end
    // is checked.
    EXPECT_TRUE(log.ContainsText("/it/CHAPTER3.txt"));
    EXPECT_TRUE(log.Contains("loaded from memory"));
    EXPECT_TRUE(log.Contains("Replacing Names"));
    EXPECT_EQ(RefScript::currNameset.Stephen, "Stefano") << "the import swaps the name set";
}

TEST_F(ImporterTest, EnglishAndArabicKeepTheDefaultNames) {
    data.Write("en/CHAPTER1.txt", document("Stephen", "Hi Chris"));
    data.Write("ar/CHAPTER1.txt", document("Stephen", "مرحبا"));
    LogCapture log;
    // Both languages use the same importer. A size of 1 after the second import shows that the
    // node list is started afresh and not added to.
    for (const char* code : {"en", "ar"}) {
        importer->chaptersToImport = code;
        importer->ImportChapter1();
        run(0.2);
        ASSERT_EQ(importer->nodes().size(), 1u) << code;
        EXPECT_EQ(importer->nodes()[0]->gameObject()->name(), "StartWithStephen") << code;
    }
    EXPECT_FALSE(log.Contains("Replacing Names"));
    // The flag exists separately in both classes, and the import has to set both.
    EXPECT_TRUE(PassagScript::isArabic);
    EXPECT_TRUE(JsonParserScript::isArabic);
    // "ar" was imported last, so these are the Arabic nodes. Shaping replaces the letters with
    // presentation forms, so the stored text differs from the source.
    EXPECT_NE(importer->nodes()[0]->text, "مرحبا") << "Arabic bodies are shaped";
}

TEST_F(ImporterTest, MissingDocumentStillParsesAndMakesNoNodes) {
    LogCapture log;
    // "fr" is a story language, so the request gets past the language check and fails only because
    // chapter 9 has no file. The parse step still runs, and the failure is left in `lastError`.
    importer->chaptersToImport = "fr";
    importer->ImportChapter(9);
    run(0.2);
    EXPECT_TRUE(importer->nodes().empty());
    EXPECT_FALSE(importer->lastError().empty());
    EXPECT_TRUE(log.Contains("loaded from memory"));
}

TEST_F(ImporterTest, LanguageOutsideTheTableIsRefusedBeforeAnyFileIsRead) {
    for (const char* code : {"xx", "../en", ""}) {
        // A new capture for each code, so a message logged for one cannot satisfy the check for
        // another.
        LogCapture log;
        importer->chaptersToImport = code;
        importer->ImportChapter1();
        run(0.2);
        EXPECT_TRUE(log.ContainsText("not a story language")) << code;
        EXPECT_FALSE(log.Contains("loaded from memory")) << code;
    }
}

TEST_F(ImporterTest, GetTextKeepsOneStoryJsonChapter) {
    data.Write("en/CHAPTER2.txt", document("Nick", "Hey"));
    importer->chaptersToImport = "en";
    // The index counts from zero: 1 reads CHAPTER2.txt.
    importer->GetText(1);
    run(0.2);
    // The second call must replace the earlier StoryJson object, not put another beside it.
    importer->GetText(1);
    run(0.2);
    int count = 0;
    // Each comparison adds 0 or 1, which counts the matching direct children of the scene root.
    for (auto& child : engine.sceneRoot().children()) count += child->name() == "StoryJson";
    EXPECT_EQ(count, 1);
    EXPECT_EQ(importer->nodes().at(0)->gameObject()->name(), "StartWithNick");

    importer->GetText(4);  // out of range: only removes the earlier one
    run(0.2);
    EXPECT_EQ(engine.FindObjectIncludingInactive("StoryJson"), nullptr);
}

TEST_F(ImporterTest, ImportAllAtOnceBuildsChaptersOneToEightOverSevenSeconds) {
    // Files for all 14 chapters exist, so chapter 9 being absent at the end comes from the
    // importer's own limit and not from a missing file.
    for (int n = 1; n <= 14; ++n)
        data.Write("en/CHAPTER" + std::to_string(n) + ".txt", document("Emma", "x"));
    importer->chaptersToImport = "en";
    importer->ImportAllAtOnce();
    // After 3.6 seconds chapter 4 is there and chapter 5 is not, which fits one chapter a second
    // with the first at zero. By that count chapter 8 comes at 7 seconds, well within the further
    // run of 5.
    run(3.55);
    EXPECT_NE(engine.FindObjectIncludingInactive("enChapter4"), nullptr);
    EXPECT_EQ(engine.FindObjectIncludingInactive("enChapter5"), nullptr);
    run(5);
    for (int n = 1; n <= 8; ++n)
        EXPECT_NE(engine.FindObjectIncludingInactive("enChapter" + std::to_string(n)), nullptr) << n;
    EXPECT_EQ(engine.FindObjectIncludingInactive("enChapter9"), nullptr);
}

TEST_F(ImporterTest, FixNamesShapesTheArabicNames) {
    std::string before = stage->arabicNames.Emma;
    importer->FixNames();
    EXPECT_NE(stage->arabicNames.Emma, before);
    // These bytes are U+FEFF in UTF-8, an invisible character that closes the block of Arabic
    // presentation forms. It would not show on screen but would make name comparisons fail.
    EXPECT_EQ(stage->arabicNames.Emma.find("\xEF\xBB\xBF"), std::string::npos);
}

TEST(NameSets, SwapFollowsTheLanguageAndArabicKeepsTheDefaults) {
    StaticState::ResetAll();
    Engine engine;
    FolderResources content(STAGEBOOK_CONTENT_DIR);
    RefScript* stage = engine.CreateObject("Stage")->AddComponent<RefScript>();
    ASSERT_TRUE(stage->LoadNameSets(*content.LoadText("scene/name_sets.json")));
    EXPECT_EQ(stage->englishNames, stage->defaultNames) << "English speakers must be recognised";
    std::vector<int> icons;
    // Records the icon numbers in call order, so the check below sees both which icons were chosen
    // and how often the hook was called.
    RefScript::switchLanguageIcon = [&](int i) { icons.push_back(i); };

    stage->SwapNameset("local_ru");
    EXPECT_EQ(RefScript::currNameset.Emma, "Эмма");
    EXPECT_FALSE(PassagScript::isArabic);
    stage->SwapNameset("local_ar");
    EXPECT_EQ(RefScript::currNameset, stage->defaultNames);
    EXPECT_TRUE(PassagScript::isArabic);
    // Run right after Arabic, so the flag is seen to go from true to false.
    stage->SwapNameset("local_xx");  // unknown: names stay, Arabic off
    EXPECT_EQ(RefScript::currNameset, stage->defaultNames);
    EXPECT_FALSE(PassagScript::isArabic);
    // Russian gives 1 and Arabic 6. The unknown code adds no entry, so the icon is left as it was.
    EXPECT_EQ(icons, (std::vector<int>{1, 6}));

    const std::string arEmma = stage->arabicNames.Emma, arChris = stage->arabicNames.Chris;
    // The second argument picks the name to replace: empty means all of them, "emma" only that one
    // whatever its case, and a speaker outside the set, such as Narrator, none.
    EXPECT_EQ(stage->ReplaceArabicNames("Emma and Chris", ""), arEmma + " and " + arChris);
    EXPECT_EQ(stage->ReplaceArabicNames("Emma and Chris", "emma"), arEmma + " and Chris");
    EXPECT_EQ(stage->ReplaceArabicNames("Emma", "Narrator"), "Emma");
    EXPECT_EQ(stage->ReplaceArabicNames("Emmanuel", ""), arEmma + "nuel") << "inside words too";
}

TEST(NameSets, EveryLanguageNamesAllEightAndNoTargetHoldsALaterDefaultName) {
    Engine engine;
    FolderResources content(STAGEBOOK_CONTENT_DIR);
    RefScript* stage = engine.CreateObject("Stage")->AddComponent<RefScript>();
    ASSERT_TRUE(stage->LoadNameSets(*content.LoadText("scene/name_sets.json")));
    auto defaults = stage->defaultNames.fields();
    // Arabic is left out because its import keeps the default names.
    for (const char* code : {"en", "it", "fr", "tr", "ru", "de", "pt", "es", "pl"}) {
        auto names = stage->NamesForCode(code)->fields();
        for (std::size_t i = 0; i < 8; ++i) {
            EXPECT_FALSE(names[i]->empty()) << code << " " << i;
            // Names are replaced one after another, so a later default name inside an
            // earlier target would be replaced a second time.
            for (std::size_t j = i + 1; j < 8; ++j)
                EXPECT_EQ(names[i]->find(*defaults[j]), std::string::npos) << code << " " << *names[i];
        }
    }
}

}  // namespace
