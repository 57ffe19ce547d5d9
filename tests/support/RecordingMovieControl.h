#pragma once

#include "movie/MovieControl.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <memory>

namespace testsupport {

// A MovieControl that records each call ("Movie=<loc>", "Play", "GotoFrame(3)", ...) in order
// and answers with the values a test sets. throwOn names a call that throws platform::Exception.
class RecordingMovieControl final : public movie::MovieControl {
    Q_OBJECT
public:
    explicit RecordingMovieControl(QWidget *parent = nullptr);
    ~RecordingMovieControl() override;

    mutable QStringList calls; // const members record too
    QString throwOn;
    QString throwMessage = QStringLiteral("movie control failure");
    int frameNumValue = 0;
    int totalFramesValue = 0;
    bool playingValue = false;
    bool isPlayingValue = false;
    bool visibleValue = true;

    void emitReadyStateChange(int state) { emit readyStateChange(state); }

    void setMovie(const QString &location) override;
    QString movie() const override { return m_movie; }
    int frameNum() const override;
    int totalFrames() const override;
    bool playing() const override;
    void play() override;
    void stop() override;
    void stopPlay() override;
    void rewind() override;
    void gotoFrame(int frame) override;
    bool isPlaying() override;
    void showVerb() override;
    void setFocus() override;
    bool visible() const override;
    QObject *handle() const override;
    QWidget *widget() override;

private:
    void record(const QString &call, const QString &name) const;

    QString m_movie;
    QPointer<QWidget> m_widget;
};

} // namespace testsupport
