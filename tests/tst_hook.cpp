#include "app/QuillowMain.h"
#include "app/UFlashCtrl.h"
#include "platform/Screen.h"
#include "support/RecordingMovieControl.h"
#include "support/TestMain.h"
#include "ui_QuillowMain.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QTimerEvent>
#include <QWheelEvent>
#include <memory>

using testsupport::RecordingMovieControl;

namespace {

// Counts what reaches an object, to tell a dropped message from a delivered one.
class Receipts final : public QObject {
public:
    QEvent::Type type = QEvent::None;
    int count = 0;

protected:
    // Qt runs an object's own filters after those of the application, so a message stopped at
    // application level leaves count unchanged.
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == type)
            ++count;
        // False lets the event go on to the receiver, so counting does not change what is being
        // tested.
        return false;
    }
};

} // namespace

class TestHook : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void cursorCanBePlaced();
    void messages_data();
    void messages();
    void gesturesSurviveNewNativeWindows();
    void cursorRestoreNeverStacks();
    void realMenuOpensAtCursor();

private:
    Ui::TfmFlashMain *ui() const { return m_window->form(); }
    QPoint spot(const QString &name) const;
    // A message as the queue would deliver it: spontaneous, through the application object.
    void send(const QString &kind, QObject *target);

    // Not owned: the window holds the control, so this is valid only from init until cleanup
    // resets the window.
    RecordingMovieControl *m_flash = nullptr;
    std::unique_ptr<TfmFlashMain> m_window;
    // The points at which the menu was asked for, in order; emptied for each test by init.
    QList<QPoint> m_popups;
};

void TestHook::initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
}

void TestHook::init() {
    m_window = std::make_unique<TfmFlashMain>([this](QWidget *parent) {
        auto control = std::make_unique<RecordingMovieControl>(parent);
        // The raw pointer has to be taken here, because returning the control hands its ownership
        // to the window.
        m_flash = control.get();
        return control;
    });
    // Without this, ticks of the window's own timer could arrive between a row's setup and its
    // checks.
    m_window->tmrPlaying->stop();
    m_popups.clear();
    // QMenu::exec does not return until the menu closes, so a real menu would hold up each right
    // press. Noting the point is enough to check that it was asked for, and where.
    m_window->popupMenu = [this](const QPoint &at) { m_popups << at; };
    m_window->show();
    // The window must be on screen before spot maps positions inside it to screen points.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestHook::cleanup() {
    m_window.reset();
    m_flash = nullptr;
    // The screen cursor belongs to the application and outlives the window, so one left at crNone
    // would carry over into the next test.
    platform::setScreenCursor(platform::crDefault);
}

// The tests below rely on setPos taking effect. This one runs first, so a platform that ignores it
// shows up here and not as a wrong row in messages.
void TestHook::cursorCanBePlaced() {
    QCursor::setPos(123, 45);
    QCOMPARE(platform::cursorPos(), QPoint(123, 45));
}

// Screen points: the screen's lowest rows, and the volume pop-up's edges where it stands now.
QPoint TestHook::spot(const QString &name) const {
    // The pop-up's points are read from the window as it stands now, so call this after any switch
    // to full screen, not before.
    const QSize screen = platform::screenSize();
    const int h = screen.height();
    const int x = screen.width() / 2;
    QWidget *sound = ui()->pnlSound;
    const QPoint l = m_window->clientToScreen(sound->pos());
    const int w = sound->width();
    const int sh = sound->height();
    // On a screen 600 rows high the last pixel row is 599, so H (600) and H+1 (601) lie below it.
    // The pop-up's bottom right corner is likewise one past its last pixel: with a width of 36 it
    // is at +36, and the first point to the right of the pop-up is at +37.
    const QHash<QString, QPoint> spots{
        {"centre", {x, h / 2}},
        {"H-28", {x, h - 28}},
        {"H-27", {x, h - 27}},
        {"H", {x, h}},
        {"H+1", {x, h + 1}},
        {"sound", l + QPoint(10, 10)},
        {"sound top left", l},
        {"sound bottom right", l + QPoint(w, sh)},
        {"right of sound", l + QPoint(w + 1, 10)},
        {"below sound", l + QPoint(10, sh + 1)},
        {"left of sound", l + QPoint(-1, 10)},
        {"above sound", l + QPoint(10, -1)},
    };
    // Where asserts are compiled out, an unknown name gives the point (0, 0) instead of stopping
    // here.
    Q_ASSERT(spots.contains(name));
    return spots.value(name);
}

void TestHook::send(const QString &kind, QObject *target) {
    // A target that is not a widget, such as the plain object of the timer rows, gets (0, 0) as
    // its local position.
    auto *widget = qobject_cast<QWidget *>(target);
    const QPoint global = QCursor::pos();
    const QPointF local = widget ? QPointF(widget->mapFromGlobal(global)) : QPointF();
    const auto mouse = [&](QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent event(type, local, QPointF(global), button, buttons, Qt::NoModifier);
        // QCoreApplication::sendEvent clears the spontaneous mark, so the event is marked by hand
        // and passed straight to notify, which leaves it set.
        QSpontaneKeyEvent::setSpontaneous(&event);
        qApp->notify(target, &event);
    };
    if (kind == "dblclick")
        mouse(QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton);
    else if (kind == "right dblclick")
        mouse(QEvent::MouseButtonDblClick, Qt::RightButton, Qt::RightButton);
    else if (kind == "left press")
        mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
    else if (kind == "right press")
        mouse(QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton);
    else if (kind == "middle press")
        mouse(QEvent::MouseButtonPress, Qt::MiddleButton, Qt::MiddleButton);
    else if (kind == "left release")
        mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
    else if (kind == "move")
        mouse(QEvent::MouseMove, Qt::NoButton, Qt::NoButton);
    else if (kind == "wheel") {
        QWheelEvent event(local, QPointF(global), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QSpontaneKeyEvent::setSpontaneous(&event);
        qApp->notify(target, &event);
    } else if (kind == "key") {
        QKeyEvent event(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QSpontaneKeyEvent::setSpontaneous(&event);
        qApp->notify(target, &event);
    } else if (kind == "timer") {
        // Qt's own timer events are not spontaneous either, so plain sendEvent is a true copy of
        // how they arrive; it still passes through the application's notify.
        QTimerEvent event(4711);
        QCoreApplication::sendEvent(target, &event);
    } else {
        // QFAIL records the failure but returns only from send; the calling test carries on with
        // its checks.
        QFAIL(qPrintable(kind));
    }
}

// kind and target (movie, seek bar, or a timer's object), where the cursor is, the mode before
// the message → toggled full screen, menu shown (and the message dropped), status bar shown,
// idle state reset, volume pop-up hidden.
void TestHook::messages_data() {
    // The columns depend on each other. The mode afterwards is fullScreen flipped by toggled,
    // popup also means that the receiver gets nothing, and idleReset covers both the idle count
    // and the screen cursor.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("cursor");
    QTest::addColumn<bool>("fullScreen");
    QTest::addColumn<bool>("toggled");
    QTest::addColumn<bool>("popup");
    QTest::addColumn<bool>("status");
    QTest::addColumn<bool>("idleReset");
    QTest::addColumn<bool>("soundHidden");

    // Windowed: the status bar, the idle ticks and the cursor are never touched.
    QTest::newRow("dblclick on movie enters") << "dblclick"
                                              << "movie"
                                              << "centre" << false << true << false << false << false << true;
    // Differs from the row above only in the cursor. The window ends up full screen, where the
    // status bar depends on the cursor's row, so here it stays shown and there it goes.
    QTest::newRow("dblclick entering, cursor at the bottom")
        << "dblclick"
        << "movie"
        << "H" << false << true << false << true << false << true;
    // The double-click counts only on the movie; on the seek bar the mode stays as it is.
    QTest::newRow("dblclick elsewhere") << "dblclick"
                                        << "seekbar"
                                        << "centre" << false << false << false << true << false << true;
    QTest::newRow("right dblclick on movie") << "right dblclick"
                                             << "movie"
                                             << "sound" << false << false << false << true << false << false;
    QTest::newRow("right press on movie") << "right press"
                                          << "movie"
                                          << "sound" << false << false << true << true << false << false;
    QTest::newRow("right press elsewhere") << "right press"
                                           << "seekbar"
                                           << "sound" << false << false << false << true << false << false;
    QTest::newRow("move, windowed, at the bottom") << "move"
                                                   << "movie"
                                                   << "H" << false << false << false << true << false << true;
    QTest::newRow("left press, windowed") << "left press"
                                          << "movie"
                                          << "centre" << false << false << false << true << false << true;

    // Full screen.
    QTest::newRow("dblclick on movie leaves") << "dblclick"
                                              << "movie"
                                              << "centre" << true << true << false << true << false << true;
    QTest::newRow("right press, full screen") << "right press"
                                              << "movie"
                                              << "centre" << true << false << true << false << true << true;
    QTest::newRow("right press at the bottom") << "right press"
                                               << "movie"
                                               << "H-27" << true << false << true << true << true << true;
    // This row and the next pin the upper edge of the zone that shows the status bar, which is 27
    // rows deep. On a screen 1080 high, row 1052 hides the bar and row 1053 shows it.
    QTest::newRow("move on H-28") << "move"
                                  << "movie"
                                  << "H-28" << true << false << false << false << true << true;
    QTest::newRow("move on H-27") << "move"
                                  << "movie"
                                  << "H-27" << true << false << false << true << true << true;
    QTest::newRow("timer, cursor on H") << "timer"
                                        << "object"
                                        << "H" << true << false << false << true << false << true;
    // The zone's lower edge: H still belongs to it, H+1 does not. The timer rows also show that
    // the bar follows the cursor without any mouse message.
    QTest::newRow("timer, cursor on H+1") << "timer"
                                          << "object"
                                          << "H+1" << true << false << false << false << false << true;
    // A key lets the status bar follow the cursor but does not count as mouse activity, so the
    // idle count stays and the hidden cursor is not restored.
    QTest::newRow("key, cursor at the bottom") << "key"
                                               << "movie"
                                               << "H-27" << true << false << false << true << false << true;
    // The press resets the idle state whichever widget it goes to. The release and wheel rows
    // below do not, even on the movie.
    QTest::newRow("left press on another window")
        << "left press"
        << "seekbar"
        << "centre" << true << false << false << false << true << true;
    QTest::newRow("middle press") << "middle press"
                                  << "movie"
                                  << "centre" << true << false << false << false << true << true;
    QTest::newRow("left release") << "left release"
                                  << "movie"
                                  << "centre" << true << false << false << false << false << true;
    QTest::newRow("wheel") << "wheel"
                           << "movie"
                           << "centre" << true << false << false << false << false << true;
    // The pop-up stays because the cursor is on it, while the status bar goes because the cursor
    // is above the bottom rows. The two are decided separately.
    QTest::newRow("timer on the pop-up, full screen")
        << "timer"
        << "object"
        << "sound" << true << false << false << false << false << false;

    // The volume pop-up's bounds are inclusive on all four sides.
    QTest::newRow("sound top left") << "timer"
                                    << "object"
                                    << "sound top left" << false << false << false << true << false << false;
    QTest::newRow("sound bottom right")
        << "timer"
        << "object"
        << "sound bottom right" << false << false << false << true << false << false;
    QTest::newRow("right of sound") << "timer"
                                    << "object"
                                    << "right of sound" << false << false << false << true << false << true;
    QTest::newRow("below sound") << "timer"
                                 << "object"
                                 << "below sound" << false << false << false << true << false << true;
    QTest::newRow("left of sound") << "timer"
                                   << "object"
                                   << "left of sound" << false << false << false << true << false << true;
    QTest::newRow("above sound") << "timer"
                                 << "object"
                                 << "above sound" << false << false << false << true << false << true;
}

void TestHook::messages() {
    QFETCH(QString, kind);
    QFETCH(QString, target);
    QFETCH(QString, cursor);
    QFETCH(bool, fullScreen);
    QFETCH(bool, toggled);
    QFETCH(bool, popup);
    QFETCH(bool, status);
    QFETCH(bool, idleReset);
    QFETCH(bool, soundHidden);

    // The switch comes first because it moves and resizes the window, and with it the points that
    // spot works out from the pop-up.
    if (fullScreen)
        m_window->EnterFullScreen();
    const QPoint at = spot(cursor);
    QCursor::setPos(at);
    QCoreApplication::processEvents(); // the move that setPos queues passes the hook now
    QCOMPARE(platform::cursorPos(), at);

    // Known starting state, opposite to what the row expects where the hook may change it.
    ui()->pnlSound->show();
    // Starting from the opposite state proves that the hook set the bar. Windowed rows are left
    // out because the hook must not touch the bar there, and toggled rows because the switch
    // itself changes it.
    if (fullScreen && !toggled)
        ui()->pnlStatus->setVisible(!status);
    // 7 is a mark: a reset gives 1, so a count that was left alone can be told from one that was
    // reset.
    m_window->FIdleTicks = 7;
    platform::setScreenCursor(platform::crNone);

    QObject timerObject;
    // The movie's handle is asked for only now, after a possible switch to full screen, which can
    // replace it.
    QObject *receiver = target == "movie"     ? m_flash->handle()
                        : target == "seekbar" ? static_cast<QObject *>(ui()->tbFlash)
                                              : &timerObject;
    Receipts receipts;
    receipts.type = kind == "timer"            ? QEvent::Timer
                    : kind == "key"            ? QEvent::KeyPress
                    : kind == "wheel"          ? QEvent::Wheel
                    : kind == "move"           ? QEvent::MouseMove
                    : kind.contains("dbl")     ? QEvent::MouseButtonDblClick
                    : kind.contains("release") ? QEvent::MouseButtonRelease
                                               : QEvent::MouseButtonPress;
    // Installed after the queued move has been processed, so that only what send delivers is
    // counted.
    receiver->installEventFilter(&receipts);

    send(kind, receiver);

    // Equal flags end windowed: false and false never left it, true and true came back. True and
    // false stays full screen and gives 0.
    QCOMPARE(m_window->FWindowed, quint8(fullScreen == toggled ? 1 : 0));
    QCOMPARE(m_popups, popup ? QList<QPoint>{at} : QList<QPoint>{});
    // Qt gives a move without buttons only to widgets that track the mouse.
    if (kind != "move")
        QCOMPARE(receipts.count, popup ? 0 : 1);
    QCOMPARE(!ui()->pnlStatus->isHidden(), status);
    // Leaving full screen also puts the count to 1 but does not restore the cursor. Thus "dblclick
    // on movie leaves" expects 1 here and still crNone below, while entering keeps the 7.
    QCOMPARE(m_window->FIdleTicks, idleReset ? 1 : (fullScreen && toggled ? 1 : 7));
    QCOMPARE(platform::screenCursor(), idleReset ? m_window->FSavedCursor : platform::crNone);
    QCOMPARE(ui()->pnlSound->isHidden(), soundHidden);
}

// Each switch gives the window new native windows; the movie's handle is asked for each time.
void TestHook::gesturesSurviveNewNativeWindows() {
    // pmmAllway is the checked item at the start, so pmmNerver has to come first for both triggers
    // to be real changes.
    ui()->pmmNerver->trigger();
    ui()->pmmAllway->trigger();
    QCursor::setPos(spot("centre"));
    QCoreApplication::processEvents();
    send("dblclick", m_flash->handle());
    QCOMPARE(m_window->FWindowed, quint8(0));
    send("right press", m_flash->handle());
    QCOMPARE(m_popups.size(), 1);
    send("dblclick", m_flash->handle());
    QCOMPARE(m_window->FWindowed, quint8(1));
    send("right press", m_flash->handle());
    QCOMPARE(m_popups.size(), 2);
    QVERIFY(m_flash->calls.count(QStringLiteral("Handle")) >= 4);
}

void TestHook::cursorRestoreNeverStacks() {
    m_window->EnterFullScreen();
    QCursor::setPos(spot("centre"));
    QCoreApplication::processEvents();
    // Hidden only after the queued move has gone through; otherwise that move could restore the
    // cursor before the three sent below.
    platform::setScreenCursor(platform::crNone);
    for (int i = 0; i < 3; ++i)
        send("move", m_flash->handle());
    QCOMPARE(platform::screenCursor(), m_window->FSavedCursor);
    // Qt keeps override cursors on a stack that needs one restore for each set. Null means the
    // stack is empty, so repeated moves pushed nothing that would stay behind.
    QVERIFY(!QGuiApplication::overrideCursor());
}

// Without the test's stand-in the hook runs the real menu, at the cursor, and drops the press.
void TestHook::realMenuOpensAtCursor() {
    m_window->popupMenu = [this](const QPoint &at) { ui()->ppmFlash->exec(at); };
    QMenu *menu = ui()->ppmFlash;
    QPoint shownAt;
    // The press below does not return while the menu is open, so its closing is arranged
    // beforehand. The zero timer fires inside the menu's own loop, once the menu has been placed
    // and pos() is final. If no menu opens, shownAt stays (0, 0) and the comparison fails.
    connect(menu, &QMenu::aboutToShow, menu, [&] {
        QTimer::singleShot(0, menu, [&] {
            shownAt = menu->pos();
            menu->close();
        });
    });
    const QPoint at = m_window->clientToScreen(QPoint(40, 40));
    QCursor::setPos(at);
    QCoreApplication::processEvents();
    Receipts receipts;
    receipts.type = QEvent::MouseButtonPress;
    m_flash->handle()->installEventFilter(&receipts);
    QTest::mousePress(m_flash->widget(), Qt::RightButton, {}, m_flash->widget()->mapFromGlobal(at));
    QCOMPARE(shownAt, at);
    QCOMPARE(receipts.count, 0);
}

QUILLOW_TEST_MAIN(TestHook)
#include "tst_hook.moc"
