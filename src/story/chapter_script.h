// The component on a chapter root: it knows the chapter's start passage, the passage node
// being played and the chapter run its nodes show, and starts the chapter over or continues
// it from a named passage.
#pragma once

#include <memory>
#include <string>

#include "platform/core/component.h"
#include "story/chapter_run.h"

namespace sb {

class PassagScript;

class ChapterScript : public Component {
  public:
    SceneObject* firstPassage = nullptr;
    // The chapter as data, made with the live chapter from its template.
    std::unique_ptr<ChapterRun> run;

    static ChapterScript* Instance;
    static PassagScript* currentPassage;

    void OnEnable() override { Instance = this; }
    void OnDestroy() override;

    // Side characters back in their default costumes, the resume point "Start", the
    // history emptied, and the first passage plays.
    void StartOver();
    // Plays the root's direct child named passageName. A name the chapter lacks (its
    // passages were renamed, or the language changed mid-chapter) starts the chapter over.
    void ContinueChapter(const std::string& passageName);
};

}  // namespace sb
