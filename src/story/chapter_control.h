// Chapter control: starts, continues and restarts a chapter from its template. So far it
// carries only the class-level chapter index and its Instance slot, which the stage reads
// for the resume point; starting and closing chapters join this class.
#pragma once

#include "platform/component.h"

namespace sb {

class ChapterControl : public Component {
  public:
    ~ChapterControl() override;

    static ChapterControl* Instance;
    // The chapter being played, 0 for the first; it outlives the scene objects.
    static int currentChapterID;

    void Awake() override;
    void OnDestroy() override;
};

}  // namespace sb
