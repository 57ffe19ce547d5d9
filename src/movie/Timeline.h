#pragma once

#include "movie/Character.h"

#include <map>
#include <memory>
#include <vector>

namespace movie {

class TimelineState;

struct DisplayObject {
    int characterId = 0;
    std::shared_ptr<const Character> character; // null: undefined, draws nothing
    QTransform matrix;
    ColorTransform cx;
    int ratio = 0;
    int clipDepth = 0;
    QString name;
    qint64 placedAt = 0; // frame and record of the placement; a sprite keeps its state while it matches
    std::shared_ptr<TimelineState> sprite;
};

using DisplayList = std::map<int, DisplayObject>;

// The play state of one timeline (the movie's or a sprite instance's) and its display list.
class TimelineState {
public:
    static constexpr int maxNesting = 64;

    TimelineState(const TimelineData &data, const Dictionary &dictionary,
                  std::vector<const Character *> ancestors = {});

    int frame() const { return m_frame; }
    int frameCount() const { return m_data.frameCount(); }
    bool playing() const { return m_playing; }
    void setPlaying(bool playing) { m_playing = playing; }
    const DisplayList &displayList() const { return m_list; }

    // Shows that frame (clamped) and runs its timeline actions, which may move on again.
    void gotoFrame(int frame);
    // One clock tick for the sprites on this timeline, deepest first.
    void tickChildren();
    // One clock tick of a sprite: its children, then its own next frame (looping).
    void tick();

private:
    void enterFrame(int frame);
    void apply(DisplayList &list, int frame) const;
    void attachSprites(DisplayList *previous);
    void runActions(int frame, int budget);

    const TimelineData &m_data;
    const Dictionary &m_dictionary;
    std::vector<const Character *> m_ancestors;
    DisplayList m_list;
    int m_frame = -1;
    bool m_playing = true;
    // Snapshots of the display list (without sprite state) every few frames, for going back.
    std::map<int, DisplayList> m_snapshots;
};

} // namespace movie
