/*
 * Plays a timeline by applying each frame's place records to a display list keyed by depth. Moving
 * forward edits the live list; moving back rebuilds it from a snapshot and hands running sprites
 * over to matching placements. After a frame is entered its actions run and may jump again. Nested
 * sprites are timelines of their own, ticked before their parent.
 */
#include "movie/Timeline.h"

#include <algorithm>

namespace movie {

namespace {

// Going back to frame 70 starts from the snapshot of frame 64 and replays 65 to 70.
constexpr int snapshotEvery = 32;
// Frame actions that keep jumping (frame 2 goes to 3, 3 back to 2) stop after this many jumps.
constexpr int actionJumpBudget = 16;

} // namespace

TimelineState::TimelineState(const TimelineData &data, const Dictionary &dictionary,
                             std::vector<const Character *> ancestors)
    : m_data(data)
    , m_dictionary(dictionary)
    , m_ancestors(std::move(ancestors)) {}

void TimelineState::gotoFrame(int frame) {
    if (m_data.frames.empty())
        return;
    frame = std::clamp(frame, 0, frameCount() - 1);
    // Asking for the current frame does not run its actions again. m_frame starts at -1, so the
    // first call always enters.
    if (frame == m_frame)
        return;
    enterFrame(frame);
    runActions(frame, actionJumpBudget);
}

void TimelineState::enterFrame(int target) {
    if (m_frame >= 0 && target > m_frame) {
        for (int f = m_frame + 1; f <= target; ++f)
            apply(m_list, f);
        m_frame = target;
        // The live list still holds its sprites, so only new placements need one.
        attachSprites(nullptr);
        return;
    }
    // Going back: replay the records from the nearest snapshot at or before the target.
    DisplayList next;
    int from = 0;
    auto it = m_snapshots.upper_bound(target);
    if (it != m_snapshots.begin()) {
        --it;
        next = it->second;
        from = it->first + 1;
    }
    for (int f = from; f <= target; ++f)
        apply(next, f);
    DisplayList previous = std::move(m_list);
    m_list = std::move(next);
    m_frame = target;
    attachSprites(&previous);
}

void TimelineState::apply(DisplayList &list, int frame) const {
    const FrameRecords &records = m_data.frames[size_t(frame)];
    // Replaying a record gives the same serial: the second record of frame 3 is 3 * 1048576 + 2 =
    // 3145730. Counting from 1 leaves 0 to mean not yet placed.
    qint64 serial = qint64(frame) << 20;
    for (const PlaceRecord &r : records.places) {
        ++serial;
        if (r.remove) {
            list.erase(r.depth);
            continue;
        }
        auto found = list.find(r.depth);
        DisplayObject *obj = nullptr;
        if (!r.move || found == list.end()) {
            if (r.characterId < 0)
                continue; // a change to a depth that holds nothing
            obj = &(list[r.depth] = DisplayObject{});
        } else {
            obj = &found->second;
        }
        // A move that names the character already there keeps its serial, and so its running
        // sprite.
        if (r.characterId >= 0 && (obj->placedAt == 0 || obj->characterId != r.characterId || !r.move)) {
            obj->characterId = r.characterId;
            auto c = m_dictionary.find(r.characterId);
            obj->character = c == m_dictionary.end() ? nullptr : c->second;
            obj->placedAt = serial;
            obj->sprite.reset();
        }
        if (r.matrix)
            obj->matrix = *r.matrix;
        if (r.cx)
            obj->cx = *r.cx;
        if (r.ratio)
            obj->ratio = *r.ratio;
        if (r.name)
            obj->name = *r.name;
        if (r.clipDepth)
            obj->clipDepth = *r.clipDepth;
    }
    if (frame % snapshotEvery == 0 && !m_snapshots.count(frame)) {
        DisplayList copy = list;
        // A snapshot holding sprites would bring back play state from another moment; placedAt
        // stays, for matching later.
        for (auto &entry : copy)
            entry.second.sprite.reset();
        const_cast<TimelineState *>(this)->m_snapshots.emplace(frame, std::move(copy));
    }
}

void TimelineState::attachSprites(DisplayList *previous) {
    for (auto &[depth, obj] : m_list) {
        if (obj.sprite || !obj.character || obj.character->kind() != Character::SpriteKind)
            continue;
        if (previous) {
            auto old = previous->find(depth);
            // A sprite placed in frame 5 plays on when the timeline goes from 20 back to 10, since
            // both lists carry the same serial.
            if (old != previous->end() && old->second.sprite && old->second.placedAt == obj.placedAt &&
                old->second.characterId == obj.characterId) {
                obj.sprite = old->second.sprite;
                continue;
            }
        }
        const Character *c = obj.character.get();
        // A sprite inside itself, or nested too deep, draws nothing.
        if (std::find(m_ancestors.begin(), m_ancestors.end(), c) != m_ancestors.end() ||
            m_ancestors.size() >= size_t(maxNesting))
            continue;
        std::vector<const Character *> chain = m_ancestors;
        chain.push_back(c);
        auto *sprite = static_cast<const SpriteCharacter *>(c);
        obj.sprite = std::make_shared<TimelineState>(sprite->timeline(), m_dictionary, std::move(chain));
        // Runs the first frame's actions and attaches its own sprites, so the whole subtree is
        // ready on return.
        obj.sprite->gotoFrame(0);
    }
}

void TimelineState::runActions(int frame, int budget) {
    const auto &actions = m_data.frames[size_t(frame)].actions;
    if (actions.empty())
        return;
    // A jump takes effect after the frame's actions, so "go to and play" (a jump, then Play) plays.
    std::optional<int> jump;
    for (const FrameAction &a : actions) {
        switch (a.kind) {
        case FrameAction::Stop:
            m_playing = false;
            break;
        case FrameAction::Play:
            m_playing = true;
            break;
        case FrameAction::NextFrame:
            jump = std::min(m_frame + 1, frameCount() - 1);
            m_playing = false;
            break;
        case FrameAction::PreviousFrame:
            jump = std::max(m_frame - 1, 0);
            m_playing = false;
            break;
        case FrameAction::GotoFrame:
            jump = std::clamp(a.frame, 0, frameCount() - 1);
            m_playing = false;
            break;
        case FrameAction::GotoLabel: {
            auto it = m_data.labels.find(a.label);
            if (it != m_data.labels.end()) {
                jump = it.value();
                m_playing = false;
            }
            break;
        }
        }
    }
    // The last jump wins. With the budget spent the jump is dropped, but play and stop changes
    // remain.
    if (!jump || *jump == m_frame || budget <= 0)
        return;
    enterFrame(*jump);
    // Calling gotoFrame here would start a fresh budget, and a jump cycle would never end.
    runActions(*jump, budget - 1);
}

void TimelineState::tickChildren() {
    // Copies of the handles: a child's actions never change this list, but stay safe if they did.
    std::vector<std::shared_ptr<TimelineState>> children;
    for (auto &entry : m_list)
        if (entry.second.sprite)
            children.push_back(entry.second.sprite);
    for (auto &child : children)
        child->tick();
}

void TimelineState::tick() {
    // Children go first, so a sprite created by the frame change below waits for the next tick.
    // They advance even while this timeline is stopped.
    tickChildren();
    if (!m_playing || frameCount() <= 1)
        return;
    gotoFrame(m_frame + 1 >= frameCount() ? 0 : m_frame + 1);
}

} // namespace movie
