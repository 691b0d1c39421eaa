// The component on a chapter root: it knows the chapter's start passage and the passage
// being played, and starts the chapter over or continues it from a named passage.
#pragma once

#include <string>

#include "platform/core/component.h"

namespace sb {

class PassagScript;

class ChapterScript : public Component {
  public:
    SceneObject* firstPassage = nullptr;
    // What the story runs before its first passage, and the story format it is written in.
    std::string storyInit;
    std::string storyFormat;

    static ChapterScript* Instance;
    static PassagScript* currentPassage;

    void OnEnable() override { Instance = this; }
    void OnDestroy() override;

    // Side characters back in their default costumes, the resume point "Start", and the
    // first passage plays.
    void StartOver();
    // Plays the root's direct child named passageName. A name the chapter lacks (its
    // passages were renamed, or the language changed mid-chapter) starts the chapter over.
    void ContinueChapter(const std::string& passageName);
};

}  // namespace sb
