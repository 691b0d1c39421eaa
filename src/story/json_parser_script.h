// The story importer and the story document parser. The importer reads a chapter's story
// document in one language from the data folder, puts that language's character names
// into it and has the parser build the chapter object: a chapter root named after
// language and chapter ("itChapter3"), holding one inactive passage node per passage.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/routine.h"
#include "platform/text/json_reader.h"
#include "story/name_set.h"

namespace sb {

class FetchRequest;
class PassagScript;

class JsonParserScript : public Component {
public:
    // Parser state.
    static JsonDocument _data;  // the parsed document
    static bool isArabic;
    // The node template: makes a fresh node under the given root.
    std::function<SceneObject*(SceneObject& root)> passagePrefab;
    SceneObject* parent = nullptr;  // the chapter root being filled

    // Importer state.
    std::string chaptersToImport = "en";  // language code of the documents to import
    // The chapter root template: makes a fresh, empty root carrying ChapterScript.
    std::function<SceneObject*()> passageParent;
    std::string chapterName;
    static NameSet tmp;
    // The story to take from an archive of several Twine stories, by name.
    std::string storyToRead;

    JsonParserScript();

    // Builds the nodes of _data under parent and marks the start passage.
    void GetPassages();

    // Imports chapter n (1 to 14) of chaptersToImport; ImportChapter1..14 call it.
    void ImportChapter(int n);
    void ImportChapter1() { ImportChapter(1); }
    void ImportChapter2() { ImportChapter(2); }
    void ImportChapter3() { ImportChapter(3); }
    void ImportChapter4() { ImportChapter(4); }
    void ImportChapter5() { ImportChapter(5); }
    void ImportChapter6() { ImportChapter(6); }
    void ImportChapter7() { ImportChapter(7); }
    void ImportChapter8() { ImportChapter(8); }
    void ImportChapter9() { ImportChapter(9); }
    void ImportChapter10() { ImportChapter(10); }
    void ImportChapter11() { ImportChapter(11); }
    void ImportChapter12() { ImportChapter(12); }
    void ImportChapter13() { ImportChapter(13); }
    void ImportChapter14() { ImportChapter(14); }
    // Chapter 1 at once, chapters 2 to 8 one second apart.
    void ImportAllAtOnce();
    // Chapter index 0 to 3 under the root name "StoryJson", replacing an earlier one.
    void GetText(int chapID);

    Routine _GetText(std::string chapID);
    void ParseData();
    std::string ReplaceNames(const std::string& lng, std::string text);
    // Shapes the stage director's eight Arabic names in place.
    void FixNames();

    // What the last parse produced, for the tools.
    const std::vector<PassagScript*>& nodes() const { return nodes_; }
    SceneObject* lastRoot() const { return lastRoot_; }
    const std::string& lastFile() const { return lastFile_; }
    const std::string& lastError() const { return lastError_; }
    // What reading the document left out, and why: warnings for the author.
    const std::vector<std::string>& readNotes() const { return readNotes_; }
    bool busy() const { return static_cast<bool>(currentFetch_); }
    // Called after every parse, whether it built nodes or failed.
    std::function<void(JsonParserScript&)> onParsed;

    // True for the ten story languages.
    static bool IsStoryLanguage(const std::string& code);

private:
    std::shared_ptr<FetchRequest> currentFetch_;
    std::vector<PassagScript*> nodes_;
    SceneObject* lastRoot_ = nullptr;
    std::string lastFile_;
    std::string lastError_;
    std::vector<std::string> readNotes_;
};

}  // namespace sb
