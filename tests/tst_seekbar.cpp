/*
 * Drives the seek bar and play timers of a TfmFlashMain whose movie control is a recorder: a test
 * sets what the movie reports, then compares the calls it received. Data runs two ways: a tick
 * turns the movie's frame into a bar position, and a drag turns a bar position into a GotoFrame. A
 * tick must not come back as a seek, hence the checks that gotoCalls() is empty. The frame count
 * sits in the global FlashCtrl and the bar has its own maximum; ready state 4 sets both. init
 * builds a new window for each data row.
 */
#include "app/FlashInfo.h"
#include "app/QuillowMain.h"
#include "app/UFlashCtrl.h"
#include "app/UPlayListFrm.h"
#include "platform/Screen.h"
#include "platform/TrackBar.h"
#include "support/RecordingMovieControl.h"
#include "support/TestMain.h"
#include "ui_QuillowMain.h"

#include <QSlider>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <climits>
#include <memory>

using testsupport::RecordingMovieControl;

namespace {
// The calls that follow Movie= when the play-control tick starts another entry.
const QStringList kReplay{"StopPlay", "Rewind", "Playing", "Play"};
}

class TestSeekBar : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void tickPutsBarAtFrame_data();
    void tickPutsBarAtFrame();
    void realTimerFollowsMovie();
    void userMoveSeeks_data();
    void userMoveSeeks();
    void userMoveResumes_data();
    void userMoveResumes();
    void userMoveWithoutCountGoesBack();
    void readyStateSetsCount_data();
    void readyStateSetsCount();
    void otherReadyStatesIgnored_data();
    void otherReadyStatesIgnored();
    void newMovieResetsMaximum();
    void shorterMovieDoesNotJumpToItsEnd_data();
    void shorterMovieDoesNotJumpToItsEnd();
    void playCtrlTickAdvances_data();
    void playCtrlTickAdvances();
    void playCtrlTickHidesCursorInFullScreen();

private:
    platform::TrackBar *bar() const { return m_window->form()->tbFlash; }
    // A drag of the thumb: the path a user's move takes.
    void drag(int position) { bar()->slider()->setValue(position); }
    // Matches by substring, so the frame number in the call does not matter.
    QStringList gotoCalls() const { return m_flash->calls.filter(QStringLiteral("GotoFrame")); }

    // Borrowed: the factory in init gives the control away in a unique_ptr, so this is valid only
    // until m_window goes.
    RecordingMovieControl *m_flash = nullptr;
    std::unique_ptr<TfmFlashMain> m_window;
};

void TestSeekBar::initTestCase() {
    // Points Qt's standard paths at test locations before the first window is built, so files
    // under the user's own paths are not touched.
    QStandardPaths::setTestModeEnabled(true);
}

void TestSeekBar::init() {
    m_window = std::make_unique<TfmFlashMain>([this](QWidget *parent) {
        auto control = std::make_unique<RecordingMovieControl>(parent);
        m_flash = control.get();
        return control;
    });
    // The window's own timer is driven by hand here.
    m_window->tmrPlaying->stop();
    // Drops whatever building the window recorded, since tests compare the whole list.
    m_flash->calls.clear();
}

void TestSeekBar::cleanup() {
    m_window.reset();
    m_flash = nullptr;
    // The cursor is shared by the application and outlives the window, so a test that hid it must
    // not pass that on to the next.
    platform::setScreenCursor(platform::crDefault);
}

// count: FTotalFrames; max: the bar's Max, which lags behind while a new movie loads.
void TestSeekBar::tickPutsBarAtFrame_data() {
    QTest::addColumn<int>("frame");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("max");
    QTest::addColumn<int>("position");
    QTest::newRow("same scale") << 37 << 100 << 100 << 37;
    QTest::newRow("first frame") << 0 << 100 << 100 << 0;
    QTest::newRow("last frame") << 100 << 100 << 100 << 100;
    // Without a positive count there is nothing to scale by: the bar goes to 0 and the movie is
    // not even asked for its frame.
    QTest::newRow("no count yet") << 5 << 0 << 10 << 0;
    QTest::newRow("negative count") << 5 << -3 << 10 << 0;
    // Frames out of range are clamped to the ends of the bar: 150 of 100 gives 100, and -4 gives
    // 0.
    QTest::newRow("frame past the count") << 150 << 100 << 100 << 100;
    QTest::newRow("negative frame") << -4 << 100 << 100 << 0;
    // 99 * 10 / 100 is 9.9; the fraction is dropped, not rounded.
    QTest::newRow("truncated") << 99 << 100 << 10 << 9;
    QTest::newRow("stretched") << 3 << 7 << 70 << 30;
    QTest::newRow("50000 frames") << 45000 << 50000 << 50000 << 45000;
    QTest::newRow("largest count") << INT_MAX - 1 << INT_MAX << INT_MAX << INT_MAX - 1;
    // 2^30 * 1000 does not fit in 32 bits, so the scaling cannot be done in plain int. The exact
    // result lies just above 500.
    QTest::newRow("2^30 of 2^31-1 on 1000") << (1 << 30) << INT_MAX << 1000 << 500;
    QTest::newRow("largest frame, small max") << INT_MAX << INT_MAX << 1000 << 1000;
}

void TestSeekBar::tickPutsBarAtFrame() {
    QFETCH(int, frame);
    QFETCH(int, count);
    QFETCH(int, max);
    QFETCH(int, position);
    FlashCtrl->FTotalFrames = count;
    bar()->setMax(max);
    m_flash->frameNumValue = frame;
    m_window->tmrPlayingTimer();
    QCOMPARE(bar()->position(), position);
    QCOMPARE(m_window->FSeekPos, position);
    // A move made by a tick never seeks.
    QVERIFY(gotoCalls().isEmpty());
    QCOMPARE(m_flash->calls, count > 0 ? QStringList{"FrameNum"} : QStringList{});
}

void TestSeekBar::realTimerFollowsMovie() {
    FlashCtrl->FTotalFrames = 100;
    bar()->setMax(100);
    m_flash->frameNumValue = 42;
    // init stopped this timer; starting it again shows that it is wired to the tick. The macro
    // below runs the event loop for up to two seconds until the bar stands at 42.
    m_window->tmrPlaying->start();
    QTRY_COMPARE_WITH_TIMEOUT(bar()->position(), 42, 2000);
    QVERIFY(gotoCalls().isEmpty());
}

void TestSeekBar::userMoveSeeks_data() {
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("max");
    QTest::addColumn<int>("frame");
    QTest::newRow("same scale") << 37 << 100 << 100 << 37;
    QTest::newRow("to the end") << 100 << 100 << 100 << 100;
    QTest::newRow("back to 0") << 0 << 100 << 100 << 0;
    QTest::newRow("50000 frames") << 45000 << 50000 << 50000 << 45000;
    // 5 * 100 / 10 is frame 50: one step of this bar covers ten frames.
    QTest::newRow("stretched") << 5 << 100 << 10 << 50;
    // 7 * 15 / 10 is 10.5, cut to 10.
    QTest::newRow("truncated") << 7 << 15 << 10 << 10;
    // 7 * 2147483647 / 10 is 15032385529 / 10, cut to 1503238552. The product is too large for 32
    // bits.
    QTest::newRow("largest count, small max") << 7 << INT_MAX << 10 << 1503238552;
    QTest::newRow("largest count") << INT_MAX << INT_MAX << INT_MAX << INT_MAX;
}

void TestSeekBar::userMoveSeeks() {
    QFETCH(int, position);
    QFETCH(int, count);
    QFETCH(int, max);
    QFETCH(int, frame);
    FlashCtrl->FTotalFrames = count;
    bar()->setMax(max);
    // The bar already stands at 0, and a slider reports no change when it is set to the value it
    // has. A tick first moves it to the middle, 50 of 100, so that the drag back to 0 is a real
    // move.
    if (position == 0) {
        m_flash->frameNumValue = count / 2;
        m_window->tmrPlayingTimer();
    }
    m_flash->isPlayingValue = true;
    m_flash->calls.clear();
    drag(position);
    QCOMPARE(bar()->position(), position);
    QCOMPARE(m_window->FSeekPos, position);
    // The whole list is compared: one seek, then the question whether the movie still plays. As it
    // says yes, no Play follows.
    QCOMPARE(m_flash->calls, (QStringList{QStringLiteral("GotoFrame(%1)").arg(frame), "IsPlaying"}));
}

// Resumes only a movie the user left playing that the jump has halted.
void TestSeekBar::userMoveResumes_data() {
    // state is the value of State(): 0 while playing, 1 after Pause(), 2 after Stop().
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("isPlaying");
    QTest::addColumn<QStringList>("after");
    QTest::newRow("playing, halted by the jump") << 0 << false << QStringList{"Playing", "Play"};
    QTest::newRow("playing on") << 0 << true << QStringList{};
    QTest::newRow("paused") << 1 << false << QStringList{};
    QTest::newRow("stopped") << 2 << false << QStringList{};
}

void TestSeekBar::userMoveResumes() {
    QFETCH(int, state);
    QFETCH(bool, isPlaying);
    QFETCH(QStringList, after);
    FlashCtrl->FTotalFrames = 100;
    bar()->setMax(100);
    if (state == 1)
        FlashCtrl->Pause();
    else if (state == 2)
        FlashCtrl->Stop();
    m_flash->isPlayingValue = isPlaying;
    // Whatever Pause() or Stop() recorded is dropped, so that the list holds the drag alone.
    m_flash->calls.clear();
    drag(60);
    QCOMPARE(m_flash->calls, QStringList({"GotoFrame(60)", "IsPlaying"}) + after);
    // Neither the seek nor the resume may change the state the user chose.
    QCOMPARE(int(FlashCtrl->State()), state);
}

// Without a frame count a position cannot be turned into a frame, so the bar must return to 0 and
// the movie must receive nothing, not even IsPlaying. The maximum is still the 10 that the bar
// starts with.
void TestSeekBar::userMoveWithoutCountGoesBack() {
    QCOMPARE(bar()->max(), 10);
    drag(6);
    QCOMPARE(bar()->position(), 0);
    QCOMPARE(m_window->FSeekPos, 0);
    QVERIFY(m_flash->calls.isEmpty());
}

void TestSeekBar::readyStateSetsCount_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("max");
    QTest::newRow("movie") << 250 << 250;
    QTest::newRow("one frame") << 1 << 1;
    // A count of 0 still gives the bar a maximum of 1, while FTotalFrames keeps the 0 that the
    // movie reported.
    QTest::newRow("no frames") << 0 << 1;
    QTest::newRow("largest") << INT_MAX << INT_MAX;
}

void TestSeekBar::readyStateSetsCount() {
    QFETCH(int, count);
    QFETCH(int, max);
    m_flash->totalFramesValue = count;
    m_flash->emitReadyStateChange(4);
    QCOMPARE(FlashCtrl->FTotalFrames, count);
    QCOMPARE(bar()->max(), max);
    QCOMPARE(bar()->position(), 0);
    QCOMPARE(m_flash->calls, QStringList{"TotalFrames"});
}

void TestSeekBar::otherReadyStatesIgnored_data() {
    QTest::addColumn<int>("state");
    for (int state : {0, 1, 2, 3, 5, -1})
        QTest::addRow("%d", state) << state;
}

void TestSeekBar::otherReadyStatesIgnored() {
    QFETCH(int, state);
    FlashCtrl->FTotalFrames = 40;
    bar()->setMax(40);
    // Differs from the 40 set above, so a state wrongly taken for 4 would show in the count, the
    // maximum and the call list.
    m_flash->totalFramesValue = 900;
    m_flash->emitReadyStateChange(state);
    QCOMPARE(FlashCtrl->FTotalFrames, 40);
    QCOMPARE(bar()->max(), 40);
    QVERIFY(m_flash->calls.isEmpty());
}

void TestSeekBar::newMovieResetsMaximum() {
    m_flash->totalFramesValue = 250;
    m_flash->emitReadyStateChange(4);
    m_flash->frameNumValue = 20;
    m_window->tmrPlayingTimer();
    QCOMPARE(bar()->position(), 20);

    m_flash->totalFramesValue = 80;
    m_flash->emitReadyStateChange(4);
    QCOMPARE(FlashCtrl->FTotalFrames, 80);
    QCOMPARE(bar()->max(), 80);
    // 20 fits under the new maximum of 80, so the bar stays where it is until a tick moves it.
    QCOMPARE(bar()->position(), 20);
    QVERIFY(gotoCalls().isEmpty());
}

// The bar stands at 90 of an old 100-frame movie; a 50-frame movie is loaded and has played
// to frame 2 when the tick comes, before or after its ready state.
void TestSeekBar::shorterMovieDoesNotJumpToItsEnd_data() {
    QTest::addColumn<bool>("tickFirst");
    QTest::newRow("tick before the ready state") << true;
    QTest::newRow("tick after the ready state") << false;
}

void TestSeekBar::shorterMovieDoesNotJumpToItsEnd() {
    QFETCH(bool, tickFirst);
    m_flash->totalFramesValue = 100;
    m_flash->emitReadyStateChange(4);
    m_flash->frameNumValue = 90;
    m_window->tmrPlayingTimer();
    QCOMPARE(bar()->position(), 90);

    FlashCtrl->LoadMovie(QStringLiteral("/m/short.swf"));
    m_flash->calls.clear();
    m_flash->totalFramesValue = 50;
    m_flash->frameNumValue = 2;
    if (tickFirst) {
        // This tick takes the bar from 90 to 2 before the maximum shrinks, so the new maximum has
        // nothing to clamp.
        m_window->tmrPlayingTimer();
        QCOMPARE(bar()->position(), 2);
    }
    m_flash->emitReadyStateChange(4);
    QCOMPARE(bar()->max(), 50);
    // Here the new maximum itself moves the bar, from 90 to 50. Taken for a user's move, that
    // would seek the new movie to its last frame. The tick then brings the bar to 2 * 50 / 50,
    // which is 2.
    if (!tickFirst) {
        QCOMPARE(bar()->position(), 50); // clamped by the new maximum
        QCOMPARE(m_window->FSeekPos, 50);
        m_window->tmrPlayingTimer();
    }
    QCOMPARE(bar()->position(), 2);
    QCOMPARE(m_window->FSeekPos, 2);
    QVERIFY2(gotoCalls().isEmpty(), qPrintable(m_flash->calls.join(u' ')));
    QVERIFY(!m_flash->calls.contains(QStringLiteral("Play")));
}

void TestSeekBar::playCtrlTickAdvances_data() {
    QTest::addColumn<int>("frame");
    QTest::addColumn<bool>("stopped");
    QTest::addColumn<int>("entries");
    // Index of the selected entry, or -1 for none.
    QTest::addColumn<int>("selected");
    QTest::addColumn<QStringList>("calls");
    // The location that FAutoItem holds after the tick, empty when it is null.
    QTest::addColumn<QString>("autoItem");
    const QStringList stop{"StopPlay", "Rewind"};
    QTest::newRow("mid movie") << 4 << false << 3 << 1 << QStringList{"FrameNum"} << QString();
    // Frame 10 equals the count set in the test, so the movie is over: it is stopped and rewound,
    // then entry 2 follows entry 1.
    QTest::newRow("end, next entry") << 10 << false << 3 << 1
                                     << QStringList{"FrameNum"} + stop + QStringList{"Movie=/m/2.swf"} +
                                            kReplay
                                     << "/m/2.swf";
    // Entry 2 is the last of three, so the list wraps round to entry 0.
    QTest::newRow("end of the last entry, first")
        << 10 << false << 3 << 2 << QStringList{"FrameNum"} + stop + QStringList{"Movie=/m/0.swf"} + kReplay
        << "/m/0.swf";
    QTest::newRow("end, empty list") << 10 << false << 0 << -1 << QStringList{"FrameNum"} + stop << QString();
    // The stopped state is enough to move on, here at frame 3 of 10, and no stop or rewind comes
    // before Movie=.
    QTest::newRow("stopped by the user")
        << 3 << true << 3 << 0 << QStringList{"FrameNum", "Movie=/m/1.swf"} + kReplay << "/m/1.swf";
}

void TestSeekBar::playCtrlTickAdvances() {
    QFETCH(int, frame);
    QFETCH(bool, stopped);
    QFETCH(int, entries);
    QFETCH(int, selected);
    QFETCH(QStringList, calls);
    QFETCH(QString, autoItem);
    for (int i = 0; i < entries; ++i)
        fmPlayList->AddItem(QStringLiteral("/m/%1.swf").arg(i));
    if (selected >= 0)
        fmPlayList->rtvFileList->select(fmPlayList->rtvFileList->item(selected));
    FlashCtrl->FTotalFrames = 10;
    if (stopped)
        FlashCtrl->Stop();
    m_flash->frameNumValue = frame;
    m_flash->calls.clear();

    m_window->TimerPlayCtrlTimer();
    QCOMPARE(m_flash->calls, calls);
    QCOMPARE(m_window->FAutoItem ? m_window->FAutoItem->Location : QString(), autoItem);
    // Windowed: the idle counter is left alone.
    QCOMPARE(m_window->FIdleTicks, 1);
}

void TestSeekBar::playCtrlTickHidesCursorInFullScreen() {
    FlashCtrl->FTotalFrames = 10;
    // Frame 1 of 10 keeps the tick from going on to another entry.
    m_flash->frameNumValue = 1;
    m_window->FWindowed = 0;
    QList<int> ticks;
    QList<platform::TCursor> cursors;
    for (int i = 0; i < 4; ++i) {
        m_window->TimerPlayCtrlTimer();
        ticks << m_window->FIdleTicks;
        cursors << platform::screenCursor();
    }
    // The counter starts at 1. Two ticks raise it to 2 and 3, the third hides the cursor and puts
    // the counter back to 0, and the fourth leaves both as they are.
    QCOMPARE(ticks, (QList<int>{2, 3, 0, 0}));
    QCOMPARE(cursors, (QList<platform::TCursor>{platform::crDefault, platform::crDefault, platform::crNone,
                                                platform::crNone}));
}

QUILLOW_TEST_MAIN(TestSeekBar)
#include "tst_seekbar.moc"
