#pragma once

#include <QObject>
#include <QString>
#include <memory>

class QWidget;

namespace movie {

// What the player asks of the movie control. Frames count from 0; a failing call throws
// platform::Exception with a message that names the location and the reason.
class MovieControl : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~MovieControl() override = default;

    // Movie: loads a file path or an http(s) URL; empty unloads. Ready state 4 follows once
    // the movie is fully read, always after this call has returned.
    virtual void setMovie(const QString &location) = 0;
    virtual QString movie() const = 0;
    // FrameNum: the current frame.
    virtual int frameNum() const = 0;
    // The frame count of the loaded movie, valid after ready state 4.
    virtual int totalFrames() const = 0;
    // Playing.
    virtual bool playing() const = 0;
    virtual void play() = 0;
    // Halts at the current frame.
    virtual void stop() = 0;
    virtual void stopPlay() = 0;
    virtual void rewind() = 0;
    // Shows that frame (clamped to the movie).
    virtual void gotoFrame(int frame) = 0;
    virtual bool isPlaying() = 0;
    // The container's show verb: the control shows itself in its current bounds.
    virtual void showVerb() = 0;
    virtual void setFocus() = 0;
    virtual bool visible() const = 0;
    // The object that receives the mouse messages on the movie.
    virtual QObject *handle() const = 0;
    // The widget to place in the window.
    virtual QWidget *widget() = 0;

signals:
    // OnReadyStateChange: 4 (complete) after each new movie.
    void readyStateChange(int newState);
};

// The real control, drawing into a stage widget that is a child of parent.
std::unique_ptr<MovieControl> createFlashControl(QWidget *parent);

} // namespace movie
