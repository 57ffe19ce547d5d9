/*
 * Turns the player's commands into calls on the movie control and keeps the play state beside
 * them. The list commands ask the play list to move its selection, then load the location stored
 * in the entry they get back. LoadMovie ends in Replay, and Play and Replay do nothing while
 * FTotalFrames is not positive.
 */
#include "app/UFlashCtrl.h"

#include "app/FlashInfo.h"
#include "app/UPlayListFrm.h"
#include "movie/MovieControl.h"

TFlashCtrl *FlashCtrl = nullptr;

void TFlashCtrl::CreateFlashCtrl(movie::MovieControl *flash) {
    delete FlashCtrl;
    FlashCtrl = new TFlashCtrl(flash);
}

void TFlashCtrl::Play() {
    if (FTotalFrames <= 0)
        return;
    if (FFlash->playing())
        return;
    FFlash->play();
    FState = 0;
}

void TFlashCtrl::Pause() {
    FFlash->stop();
    FState = 1;
}

void TFlashCtrl::Stop() {
    FFlash->stopPlay();
    FFlash->rewind();
    FState = 2;
}

void TFlashCtrl::Replay() {
    if (FTotalFrames <= 0)
        return;
    // Stop comes first because it rewinds, and because Play returns early while the control
    // reports that it is playing.
    Stop();
    Play();
}

void TFlashCtrl::LoadMovie(const QString &location) {
    // An empty location unloads: the control gets a null string, not an empty one.
    FFlash->setMovie(location.isEmpty() ? QString() : location);
    Replay();
}

void TFlashCtrl::LoadEntry(const platform::TreeNode *entry) {
    if (!entry)
        return;
    // An entry with no record, or another kind of record, leaves the current movie alone.
    const auto *info = dynamic_cast<const TFlashInfo *>(entry->Data());
    if (!info)
        return;
    LoadMovie(info->Location);
}

void TFlashCtrl::PlayNext() {
    if (fmPlayList)
        LoadEntry(fmPlayList->NextItem());
}

void TFlashCtrl::PlayPrevious() {
    if (fmPlayList)
        LoadEntry(fmPlayList->PreviousItem());
}

void TFlashCtrl::PlayFirst() {
    if (fmPlayList)
        LoadEntry(fmPlayList->FirstItem());
}

int TFlashCtrl::CurrentFrame() const {
    return FFlash->frameNum();
}

void TFlashCtrl::SeekFrame(int frame) {
    if (frame < 0 || frame > FTotalFrames)
        return;
    FFlash->gotoFrame(frame);
}
