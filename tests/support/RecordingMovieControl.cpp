/*
 * Plays the part of a movie control without playing anything. Nearly all calls pass through
 * record(), which logs them and may throw; after that, getters return the value the test has set.
 * movie() and widget() bypass the log, so asking for them neither shows up in it nor fails.
 */
#include "RecordingMovieControl.h"

#include "platform/Exception.h"

namespace testsupport {

RecordingMovieControl::RecordingMovieControl(QWidget *parent) : m_widget(new QWidget(parent)) {}

RecordingMovieControl::~RecordingMovieControl()
{
    // The guarded pointer turns null when a parent deletes the widget first, and deleting null
    // does nothing, so the widget is freed once either way.
    delete m_widget.data(); // unless its parent took it already
}

void RecordingMovieControl::record(const QString &call, const QString &name) const
{
    // Logged before the throw, so a failing call still appears in the list.
    calls.append(call);
    if (!throwOn.isEmpty() && throwOn == name)
        throw platform::Exception(throwMessage);
}

void RecordingMovieControl::setMovie(const QString &location)
{
    // Recording comes first: if it throws, the old location stays in place. The log entry carries
    // the location, while throwOn is compared with the bare "Movie".
    record(QStringLiteral("Movie=") + location, QStringLiteral("Movie"));
    m_movie = location;
}

int RecordingMovieControl::frameNum() const
{
    record(QStringLiteral("FrameNum"), QStringLiteral("FrameNum"));
    return frameNumValue;
}

int RecordingMovieControl::totalFrames() const
{
    record(QStringLiteral("TotalFrames"), QStringLiteral("TotalFrames"));
    return totalFramesValue;
}

bool RecordingMovieControl::playing() const
{
    record(QStringLiteral("Playing"), QStringLiteral("Playing"));
    return playingValue;
}

void RecordingMovieControl::play() { record(QStringLiteral("Play"), QStringLiteral("Play")); }
void RecordingMovieControl::stop() { record(QStringLiteral("Stop"), QStringLiteral("Stop")); }
void RecordingMovieControl::stopPlay() { record(QStringLiteral("StopPlay"), QStringLiteral("StopPlay")); }
void RecordingMovieControl::rewind() { record(QStringLiteral("Rewind"), QStringLiteral("Rewind")); }

void RecordingMovieControl::gotoFrame(int frame)
{
    // Frame 3 is logged as "GotoFrame(3)", but throwOn must be "GotoFrame", which then fails for
    // every frame number.
    record(QStringLiteral("GotoFrame(%1)").arg(frame), QStringLiteral("GotoFrame"));
}

bool RecordingMovieControl::isPlaying()
{
    record(QStringLiteral("IsPlaying"), QStringLiteral("IsPlaying"));
    return isPlayingValue;
}

void RecordingMovieControl::showVerb() { record(QStringLiteral("ShowVerb"), QStringLiteral("ShowVerb")); }
void RecordingMovieControl::setFocus() { record(QStringLiteral("SetFocus"), QStringLiteral("SetFocus")); }

bool RecordingMovieControl::visible() const
{
    record(QStringLiteral("Visible"), QStringLiteral("Visible"));
    return visibleValue;
}

QObject *RecordingMovieControl::handle() const
{
    record(QStringLiteral("Handle"), QStringLiteral("Handle"));
    // Becomes null once the widget has been destroyed.
    return m_widget;
}

QWidget *RecordingMovieControl::widget() { return m_widget; }

} // namespace testsupport
