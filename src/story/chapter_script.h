// The component on a chapter root: it knows the chapter's start passage and the passage
// being played.
#pragma once

#include "platform/component.h"

namespace sb {

class PassagScript;

class ChapterScript : public Component {
public:
    SceneObject* firstPassage = nullptr;

    static ChapterScript* Instance;
    static PassagScript* currentPassage;

    void OnEnable() override { Instance = this; }
    void OnDestroy() override;
};

}  // namespace sb
