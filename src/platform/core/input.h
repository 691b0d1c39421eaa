// Input as the game reads it during a frame, and the queue the frontend (or a test) feeds.
// Positions are screen pixels counted from the bottom left, like the game's "top fifth"
// rule expects.
#pragma once

#include <vector>

#include "platform/core/vec.h"

namespace sb {

class SceneObject;

class Input {
  public:
    enum class EventKind { Press, Move, Release, Back, Scroll };
    struct Event {
        EventKind kind;
        Vec2 position;
    };

    // Read by the game during a frame.
    bool primaryPressedThisFrame() const { return pressedThisFrame_; }
    bool primaryHeld() const { return held_; }
    Vec2 pointerPosition() const { return position_; }
    bool backPressedThisFrame() const { return backThisFrame_; }
    // Scrolling asked for this frame, in lines: positive towards the top (older lines), as
    // a mouse wheel turned away or the Up key; a page is kPageLines.
    float scrollThisFrame() const { return scroll_; }
    static constexpr float kPageLines = 8;
    // The object the last press landed on (the topmost one that takes the pointer), or
    // null; valid in the frame of the press.
    const SceneObject* pressedObject() const { return pressedObject_; }

    // Fed by the frontend or by tests; delivered at the next frame's input phase.
    void QueuePress(Vec2 p) { queue_.push_back({EventKind::Press, p}); }
    void QueueMove(Vec2 p) { queue_.push_back({EventKind::Move, p}); }
    void QueueRelease(Vec2 p) { queue_.push_back({EventKind::Release, p}); }
    void QueueBack() { queue_.push_back({EventKind::Back, {}}); }
    void QueueScroll(float lines) { queue_.push_back({EventKind::Scroll, {0, lines}}); }
    // A press and release at one point, delivered in the same frame.
    void QueueTap(Vec2 p) {
        QueuePress(p);
        QueueRelease(p);
    }

  private:
    friend class Engine;
    std::vector<Event> queue_;
    bool pressedThisFrame_ = false;
    bool held_ = false;
    bool backThisFrame_ = false;
    float scroll_ = 0;
    Vec2 position_{};
    const SceneObject* pressedObject_ = nullptr;
};

}  // namespace sb
