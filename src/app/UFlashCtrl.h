#pragma once

#include <QtGlobal>

class QString;

namespace movie {
class MovieControl;
}
namespace platform {
class TreeNode;
}

// The one object through which the player commands the movie control. Each operation makes
// its control calls in a fixed order; FState is written only after all of them have returned,
// so a call that throws leaves it as it was.
class TFlashCtrl final {
public:
    explicit TFlashCtrl(movie::MovieControl *flash)
        : FFlash(flash) {}

    // Constructs the controller on the control and stores it in FlashCtrl.
    static void CreateFlashCtrl(movie::MovieControl *flash);

    void Play();
    void Pause();
    void Stop();
    void Replay();
    void LoadMovie(const QString &location);
    void PlayNext();
    void PlayPrevious();
    void PlayFirst();
    quint8 State() const { return FState; }
    int CurrentFrame() const;
    void SeekFrame(int frame);

    // The loaded movie's frame count as the control reported it; written by the main window's
    // ready-state handler only, so loading another movie keeps the previous count.
    qint32 FTotalFrames = 0;

private:
    void LoadEntry(const platform::TreeNode *entry);
    movie::MovieControl *FFlash = nullptr; // not owned: the main window owns the control
    quint8 FState = 0;                     // 0 playing, 1 paused, 2 stopped
};

// Owned by the main window, which deletes it (and nulls this) before the control goes.
extern TFlashCtrl *FlashCtrl;
