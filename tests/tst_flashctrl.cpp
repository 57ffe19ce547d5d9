/*
 * Checks TFlashCtrl against a RecordingMovieControl, which logs each call by name, returns preset
 * values and can throw on a chosen call. Two tables hold most of the cases: one for single
 * commands, one for steps through a play list. Every row compares the exact sequence of calls and
 * the state afterwards, where 0 follows a successful Play, 1 a Pause and 2 a Stop. Setting up a
 * row also makes calls, so the log is cleared just before the command under test.
 */
#include "app/FlashInfo.h"
#include "app/UFlashCtrl.h"
#include "app/UPlayListFrm.h"
#include "platform/Exception.h"
#include "support/RecordingMovieControl.h"
#include "support/TestMain.h"

#include <QTest>
#include <memory>

using testsupport::RecordingMovieControl;

class TestFlashCtrl : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void createFlashCtrl();
    void commands_data();
    void commands();
    void currentFrameReadsTheControlEachTime();
    void loadMovieKeepsTheFrameCount();
    void playlistSteps_data();
    void playlistSteps();

private:
    // Declared first so that it outlives m_ctrl, which is given a plain pointer to it.
    std::unique_ptr<RecordingMovieControl> m_flash;
    std::unique_ptr<TFlashCtrl> m_ctrl;
};

void TestFlashCtrl::init() {
    m_flash = std::make_unique<RecordingMovieControl>();
    m_ctrl = std::make_unique<TFlashCtrl>(m_flash.get());
}

void TestFlashCtrl::cleanup() {
    m_ctrl.reset();
    m_flash.reset();
}

void TestFlashCtrl::createFlashCtrl() {
    // Relies on nothing having set the global before; the m_ctrl made in init must not do so.
    QVERIFY(!FlashCtrl);
    TFlashCtrl::CreateFlashCtrl(m_flash.get());
    QVERIFY(FlashCtrl);
    QCOMPARE(FlashCtrl->State(), quint8(0));
    QCOMPARE(FlashCtrl->FTotalFrames, 0);
    // Shows that the new object is tied to the control passed in, as the call appears in that
    // control's log.
    FlashCtrl->Pause();
    QCOMPARE(m_flash->calls, QStringList{QStringLiteral("Stop")});
    // The test owns the global here. Setting it to null keeps a dangling pointer from reaching
    // later tests.
    delete FlashCtrl;
    FlashCtrl = nullptr;
}

// op: Play, Pause, Stop, Replay, LoadMovie:<location>, SeekFrame:<n>. before: the state the
// previous command left (0 fresh, 1 after Pause, 2 after Stop).
void TestFlashCtrl::commands_data() {
    QTest::addColumn<QString>("op");
    QTest::addColumn<int>("totalFrames");
    QTest::addColumn<bool>("playing");
    QTest::addColumn<QString>("throwOn");
    // Name of the call that throws; empty for none.
    QTest::addColumn<int>("before");
    // Compared in full and in order, so an extra query such as a second Playing fails the row.
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<int>("after");

    const QStringList none;
    // Replay is a stop followed by a play: the first two calls come from the stop, the last two
    // from the play.
    const QStringList replay{"StopPlay", "Rewind", "Playing", "Play"};
    // Without a positive frame count Play does not even ask the control, and the state stays as it
    // was.
    QTest::newRow("play, no frame count") << "Play" << 0 << false << "" << 2 << none << 2;
    QTest::newRow("play, negative count") << "Play" << -1 << false << "" << 1 << none << 1;
    QTest::newRow("play") << "Play" << 5 << false << "" << 2 << QStringList{"Playing", "Play"} << 0;
    // A movie that already plays is not started again and the state is not set to 0, even when it
    // says paused.
    QTest::newRow("play while playing, paused")
        << "Play" << 5 << true << "" << 1 << QStringList{"Playing"} << 1;
    QTest::newRow("play while playing, stopped")
        << "Play" << 5 << true << "" << 2 << QStringList{"Playing"} << 2;
    // The state changes only after the call has succeeded, so a throw from Play leaves it at 1.
    QTest::newRow("play, play throws")
        << "Play" << 5 << false << "Play" << 1 << QStringList{"Playing", "Play"} << 1;
    QTest::newRow("play, playing throws")
        << "Play" << 5 << false << "Playing" << 2 << QStringList{"Playing"} << 2;
    // Unlike Play, Pause and Stop do not look at the frame count.
    QTest::newRow("pause, no frame count") << "Pause" << 0 << false << "" << 0 << QStringList{"Stop"} << 1;
    QTest::newRow("pause a stopped movie") << "Pause" << 5 << true << "" << 2 << QStringList{"Stop"} << 1;
    QTest::newRow("pause, stop throws") << "Pause" << 5 << false << "Stop" << 2 << QStringList{"Stop"} << 2;
    QTest::newRow("stop") << "Stop" << 0 << true << "" << 0 << QStringList{"StopPlay", "Rewind"} << 2;
    // Both calls must succeed before the state becomes 2. Here StopPlay went through but Rewind
    // threw, so it stays 1.
    QTest::newRow("stop, rewind throws")
        << "Stop" << 5 << false << "Rewind" << 1 << QStringList{"StopPlay", "Rewind"} << 1;
    QTest::newRow("stop, stop-play throws")
        << "Stop" << 5 << false << "StopPlay" << 0 << QStringList{"StopPlay"} << 0;
    QTest::newRow("replay, no frame count") << "Replay" << 0 << false << "" << 1 << none << 1;
    QTest::newRow("replay") << "Replay" << 5 << false << "" << 1 << replay << 0;
    // The stop half succeeds and sets 2. The control still says it is playing, so Play is not
    // called and 2 remains.
    QTest::newRow("replay, still playing")
        << "Replay" << 5 << true << "" << 1 << QStringList{"StopPlay", "Rewind", "Playing"} << 2;
    // Again 2 and not the earlier 1, because the stop half was complete before Play threw.
    QTest::newRow("replay, play throws") << "Replay" << 5 << false << "Play" << 1 << replay << 2;
    QTest::newRow("load, no frame count")
        << "LoadMovie:/m/a.swf" << 0 << false << "" << 1 << QStringList{"Movie=/m/a.swf"} << 1;
    // Loading replays when the frame count is above zero. The count of 7 is enough for that,
    // although it was set before this load.
    QTest::newRow("load, count left from earlier movie")
        << "LoadMovie:/m/a.swf" << 7 << false << "" << 2 << (QStringList{"Movie=/m/a.swf"} + replay) << 0;
    // The space after the colon belongs to the location and must reach the control untrimmed.
    QTest::newRow("load, url kept as given") << "LoadMovie: http://h/a b.swf" << 0 << false << "" << 0
                                             << QStringList{"Movie= http://h/a b.swf"} << 0;
    QTest::newRow("load, empty location")
        << "LoadMovie:" << 0 << false << "" << 2 << QStringList{"Movie="} << 2;
    QTest::newRow("load, movie throws skips replay")
        << "LoadMovie:/m/a.swf" << 7 << false << "Movie" << 1 << QStringList{"Movie=/m/a.swf"} << 1;
    // The allowed range is 0 up to and including the frame count: with 5, the values 0 and 5 pass
    // while -1 and 6 are dropped silently. A seek leaves the state alone.
    QTest::newRow("seek -1") << "SeekFrame:-1" << 5 << false << "" << 1 << none << 1;
    QTest::newRow("seek 0") << "SeekFrame:0" << 5 << false << "" << 1 << QStringList{"GotoFrame(0)"} << 1;
    QTest::newRow("seek to the count")
        << "SeekFrame:5" << 5 << true << "" << 2 << QStringList{"GotoFrame(5)"} << 2;
    QTest::newRow("seek past the count") << "SeekFrame:6" << 5 << false << "" << 1 << none << 1;
    // With a count of 0 the range shrinks to the single value 0.
    QTest::newRow("seek 0 without count")
        << "SeekFrame:0" << 0 << false << "" << 0 << QStringList{"GotoFrame(0)"} << 0;
    QTest::newRow("seek 1 without count") << "SeekFrame:1" << 0 << false << "" << 0 << none << 0;
}

void TestFlashCtrl::commands() {
    QFETCH(QString, op);
    QFETCH(int, totalFrames);
    QFETCH(bool, playing);
    QFETCH(QString, throwOn);
    QFETCH(int, before);
    QFETCH(QStringList, calls);
    QFETCH(int, after);

    // The starting state is reached through real commands. This has to happen before throwOn is
    // set, or the preparation itself could throw.
    if (before == 1)
        m_ctrl->Pause();
    else if (before == 2)
        m_ctrl->Stop();
    QCOMPARE(m_ctrl->State(), quint8(before));
    // Drops the Stop or StopPlay and Rewind entries the preparation has just logged.
    m_flash->calls.clear();
    m_ctrl->FTotalFrames = totalFrames;
    m_flash->playingValue = playing;
    m_flash->throwOn = throwOn;

    const QString name = op.section(QLatin1Char(':'), 0, 0);
    const QString arg = op.section(QLatin1Char(':'), 1);
    bool threw = false;
    try {
        if (name == QLatin1String("Play"))
            m_ctrl->Play();
        else if (name == QLatin1String("Pause"))
            m_ctrl->Pause();
        else if (name == QLatin1String("Stop"))
            m_ctrl->Stop();
        else if (name == QLatin1String("Replay"))
            m_ctrl->Replay();
        else if (name == QLatin1String("LoadMovie"))
            m_ctrl->LoadMovie(arg);
        else if (name == QLatin1String("SeekFrame"))
            m_ctrl->SeekFrame(arg.toInt());
        else
            QFAIL("unknown operation");
    } catch (const platform::Exception &) {
        threw = true;
    }
    // An exception from the control must pass through TFlashCtrl to the caller and not be
    // swallowed.
    QCOMPARE(threw, !throwOn.isEmpty());
    QCOMPARE(m_flash->calls, calls);
    QCOMPARE(m_ctrl->State(), quint8(after));
    // No command may change the frame count, not even one that loads a movie.
    QCOMPARE(m_ctrl->FTotalFrames, totalFrames);
}

void TestFlashCtrl::currentFrameReadsTheControlEachTime() {
    m_flash->frameNumValue = 3;
    QCOMPARE(m_ctrl->CurrentFrame(), 3);
    m_flash->frameNumValue = 8;
    QCOMPARE(m_ctrl->CurrentFrame(), 8);
    // Two entries for two reads: the value is asked for anew and not cached.
    QCOMPARE(m_flash->calls, (QStringList{"FrameNum", "FrameNum"}));
}

void TestFlashCtrl::loadMovieKeepsTheFrameCount() {
    m_ctrl->FTotalFrames = 12;
    // The count of 12 makes this load replay as well, and it must survive that too.
    m_ctrl->LoadMovie(QStringLiteral("/m/short.swf"));
    QCOMPARE(m_ctrl->FTotalFrames, 12);
}

// A list of three file entries (/m/0.swf ...); selected -1 means none. online: the online list
// is active (its entries carry no record before the play list was first shown).
void TestFlashCtrl::playlistSteps_data() {
    QTest::addColumn<QString>("op");
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("selected");
    QTest::addColumn<bool>("online");
    QTest::addColumn<int>("totalFrames");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<int>("selectedAfter");

    const QStringList none;
    // With nothing selected, Next starts at the first entry. The count of 0 keeps the load from
    // replaying, so only Movie is logged.
    QTest::newRow("next, no selection")
        << "Next" << 3 << -1 << false << 0 << QStringList{"Movie=/m/0.swf"} << 0;
    QTest::newRow("next") << "Next" << 3 << 1 << false << 4
                          << QStringList{"Movie=/m/2.swf", "StopPlay", "Rewind", "Playing", "Play"} << 2;
    // There is no wrap to the first entry. The count of 4 would make a load show up as five calls,
    // so an empty log means nothing was loaded.
    QTest::newRow("next on the last") << "Next" << 3 << 2 << false << 4 << none << 2;
    QTest::newRow("previous") << "Previous" << 3 << 2 << false << 0 << QStringList{"Movie=/m/1.swf"} << 1;
    QTest::newRow("previous on the first") << "Previous" << 3 << 0 << false << 4 << none << 0;
    // Previous does not pick an entry when none is selected, unlike Next.
    QTest::newRow("previous, no selection") << "Previous" << 3 << -1 << false << 4 << none << -1;
    QTest::newRow("first") << "First" << 3 << 2 << false << 0 << QStringList{"Movie=/m/0.swf"} << 0;
    QTest::newRow("first on an empty list") << "First" << 0 << -1 << false << 4 << none << -1;
    // The selection moves to entry 0, but without a record there is no location to load.
    QTest::newRow("online entry without record") << "First" << 3 << -1 << true << 4 << none << 0;
}

void TestFlashCtrl::playlistSteps() {
    QFETCH(QString, op);
    QFETCH(int, entries);
    QFETCH(int, selected);
    QFETCH(bool, online);
    QFETCH(int, totalFrames);
    QFETCH(QStringList, calls);
    QFETCH(int, selectedAfter);

    // The controller is not handed this list, yet its steps below have to act on it, so it must
    // exist before they are called.
    TfmPlayList list;
    for (int i = 0; i < entries; ++i)
        list.AddItem(QStringLiteral("/m/%1.swf").arg(i));
    platform::TreeView *view = online ? list.rtvGameList : list.rtvFileList;
    // A null node clears the selection, which stands for -1.
    view->select(selected < 0 ? nullptr : view->item(selected));
    list.FActiveList = online ? 1 : 0;
    // Starts every row from state 1, so that a replay shows as a change to 0.
    m_ctrl->Pause();
    m_flash->calls.clear();
    m_ctrl->FTotalFrames = totalFrames;

    if (op == QLatin1String("Next"))
        m_ctrl->PlayNext();
    else if (op == QLatin1String("Previous"))
        m_ctrl->PlayPrevious();
    else
        m_ctrl->PlayFirst();

    QCOMPARE(m_flash->calls, calls);
    // More than one logged call means the load went on to replay and ended in Play. A lone Movie
    // call, or none, leaves the paused state.
    QCOMPARE(m_ctrl->State(), quint8(calls.size() > 1 ? 0 : 1));
    const platform::TreeNode *now = view->selected();
    QCOMPARE(now ? now->index() : -1, selectedAfter);
}

QUILLOW_TEST_MAIN(TestFlashCtrl)
#include "tst_flashctrl.moc"
