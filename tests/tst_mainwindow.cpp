/*
 * Checks the main window as it is built and how it answers its commands. init makes a new, unshown
 * window for each test around a control that records the calls made on it, and child finds the
 * window's parts by object name. The early tests compare layout, buttons, menu and starting fields
 * with fixed values; the command tests click or trigger a control and compare the recorded calls
 * in order. The last ones follow the play list's FormShow, the exit command and the globals
 * fmFlashMain, fmPlayList and FlashCtrl through the window's life.
 */
#include "app/FlashInfo.h"
#include "app/QuillowMain.h"
#include "app/UFlashCtrl.h"
#include "app/UPlayListFrm.h"
#include "platform/Exception.h"
#include "platform/Screen.h"
#include "platform/WaveOut.h"
#include "support/FakeDialogs.h"
#include "support/RecordingMovieControl.h"
#include "support/TestMain.h"
#include "ui_QuillowMain.h"

#include <QActionGroup>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <memory>

using testsupport::RecordingMovieControl;

namespace {
// The space at the end is part of the caption, and the comparisons below are exact.
const QString kCaption = QStringLiteral("Quillow3.0 - Tovik绿色版 ");
}

class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void geometry_data();
    void geometry();
    void centredWhenFirstShown();
    void statusBarIsDarkGrey();
    void buttons_data();
    void buttons();
    void contextMenu();
    void formCreate();
    void createPlayListTwiceKeepsTheWindow();
    void failingMovieControl();
    void commands_data();
    void commands();
    void failingCommandIsShown();
    void formShowReruns();
    void exitEndsTheLoop();
    void teardownLeavesNoDanglingGlobals();

private:
    // Searches the whole tree below the window by type and object name. A miss gives null, which
    // several callers use at once, so the warning is what names the missing control.
    template <typename T> T *child(const char *name) const {
        auto *object = m_window->findChild<T *>(QLatin1String(name));
        if (!object)
            qWarning("no control %s", name);
        return object;
    }

    // Not owned: the window holds the control, and cleanup clears this pointer right after
    // destroying the window.
    RecordingMovieControl *m_flash = nullptr;
    std::unique_ptr<TfmFlashMain> m_window;
};

void TestMainWindow::initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
}

void TestMainWindow::init() {
    // A volume the window does not use, set before it is built, so that formCreate can tell that
    // the window set its own.
    platform::waveOutSetVolume(0, 0x12341234);
    m_window = std::make_unique<TfmFlashMain>([this](QWidget *parent) {
        auto control = std::make_unique<RecordingMovieControl>(parent);
        m_flash = control.get();
        return control;
    });
}

void TestMainWindow::cleanup() {
    m_window.reset();
    m_flash = nullptr;
}

// Positions are relative to each parent. The status bar takes the last 27 of 450 rows, hence y =
// 423. Inside it the three panels join without gaps: 2 + 247 = 249, 249 + 256 = 505 and 505 + 93 =
// 598, which leaves 2 pixels on the right to match the left.
void TestMainWindow::geometry_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<bool>("hidden");
    QTest::newRow("pnlDisplay") << "pnlDisplay" << QRect(0, 0, 600, 450) << false;
    QTest::newRow("pnlStatus") << "pnlStatus" << QRect(0, 423, 600, 27) << false;
    QTest::newRow("Panel5") << "Panel5" << QRect(0, 0, 600, 27) << false;
    QTest::newRow("Panel7") << "Panel7" << QRect(2, 2, 247, 23) << false;
    QTest::newRow("Panel1") << "Panel1" << QRect(505, 2, 93, 23) << false;
    QTest::newRow("Panel6") << "Panel6" << QRect(249, 2, 256, 23) << false;
    QTest::newRow("tbFlash") << "tbFlash" << QRect(0, 0, 256, 23) << false;
    QTest::newRow("tbCtrl") << "tbCtrl" << QRect(0, 0, 247, 23) << false;
    QTest::newRow("RzToolbar1") << "RzToolbar1" << QRect(0, 0, 93, 23) << false;
    QTest::newRow("pnlCenter") << "pnlCenter" << QRect(0, 0, 600, 423) << false;
    QTest::newRow("WorkSpace") << "WorkSpace" << QRect(0, 0, 600, 423) << false;
    QTest::newRow("pnlLeft") << "pnlLeft" << QRect(0, 0, 169, 423) << true;
    QTest::newRow("pnlSound") << "pnlSound" << QRect(521, 276, 36, 105) << false;
    // One pixel of border on each side: 34 + 2 = 36 and 103 + 2 = 105, the size of pnlSound.
    QTest::newRow("tbSound") << "tbSound" << QRect(1, 1, 34, 103) << false;
}

void TestMainWindow::geometry() {
    QFETCH(QString, name);
    QFETCH(QRect, rect);
    QFETCH(bool, hidden);
    QCOMPARE(m_window->size(), QSize(600, 450));
    QWidget *widget = child<QWidget>(name.toLatin1().constData());
    QVERIFY(widget);
    // isHidden and not isVisible, because the window is never shown in this test and isVisible
    // would be false for every child.
    QCOMPARE(widget->isHidden(), hidden);
    if (hidden) {
        // Measured where it would stand once shown.
        widget->show();
        QCOMPARE(widget->geometry(), rect);
        widget->hide();
        // Hiding the panel must give its 169 columns back to the work space.
        QCOMPARE(child<QWidget>("WorkSpace")->geometry(), QRect(0, 0, 600, 423));
    } else {
        QCOMPARE(widget->geometry(), rect);
    }
}

void TestMainWindow::centredWhenFirstShown() {
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // Equal margins on both sides, the odd pixel of an odd difference on the right and bottom.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The same as the client size, so no frame is counted in the centring.
    QCOMPARE(QSize(m_window->outerWidth(), m_window->outerHeight()), QSize(600, 450));
    // The division rounds down: on a screen 1025 wide, 425 pixels are left over, 212 of them on
    // the left and 213 on the right.
    QCOMPARE(QPoint(m_window->left(), m_window->top()),
             screen.topLeft() + QPoint((screen.width() - 600) / 2, (screen.height() - 450) / 2));
}

void TestMainWindow::statusBarIsDarkGrey() {
    const QColor dark(90, 90, 90);
    for (const char *name : {"pnlStatus", "Panel5", "Panel6", "Panel7", "Panel1"})
        QCOMPARE(child<QWidget>(name)->palette().color(QPalette::Window), dark);
    // grab paints the widget without the window being shown. The image is measured in device
    // pixels, so the size below holds at a pixel ratio of 1.
    const QImage image = child<QWidget>("pnlStatus")->grab().toImage();
    QCOMPARE(image.size(), QSize(600, 27));
    for (const QPoint &p :
         {QPoint(0, 0), QPoint(599, 0), QPoint(0, 26), QPoint(599, 26), QPoint(300, 1), QPoint(300, 25)})
        QCOMPARE(image.pixelColor(p), dark);
    // RzSpacer1 has no room left in tbCtrl's row: nothing is drawn after the last button.
    for (int x = 2 + 239; x < 2 + 247; ++x)
        QCOMPARE(image.pixelColor(x, 13), dark);
    QCOMPARE(m_flash->widget()->parentWidget(), child<QWidget>("WorkSpace"));
    QCOMPARE(m_flash->widget()->geometry(), QRect(0, 0, 600, 423));
    QCOMPARE(m_flash->widget()->cursor().shape(), Qt::PointingHandCursor);
}

void TestMainWindow::buttons_data() {
    // order and hints run in parallel; a spacer has an empty hint only to keep the places aligned,
    // and buttons skips it.
    QTest::addColumn<QString>("bar");
    QTest::addColumn<QStringList>("order");
    QTest::addColumn<QStringList>("hints");
    QTest::newRow("tbCtrl") << "tbCtrl"
                            << QStringList{"tbBtnShowPlayList", "btnOpen",  "tbBtnPlay", "btBtnSleep",
                                           "btBtnStop",         "tbBtnPrv", "tbBtnNext", "btBtnReplay",
                                           "btBtnReplayList",   "RzSpacer1"}
                            << QStringList{"播放列表", "打开文件", "播放", "暂停",     "停止",
                                           "上一首",   "下一首",   "重播", "全部重播", ""};
    QTest::newRow("RzToolbar1") << "RzToolbar1"
                                << QStringList{"rzspcr2", "btnFullScreen", "btnSound", "btnHelp"}
                                << QStringList{"", "全屏切换", "音量", "联系我们"};
}

void TestMainWindow::buttons() {
    QFETCH(QString, bar);
    QFETCH(QStringList, order);
    QFETCH(QStringList, hints);
    QStringList names;
    // children() also lists objects that are not widgets, so anything else parented to the bar, or
    // a changed order of creation, fails the comparison.
    for (QObject *object : child<QWidget>(bar.toLatin1().constData())->children())
        names << object->objectName();
    QCOMPARE(names, order);
    for (int i = 0; i < order.size(); ++i) {
        auto *button = qobject_cast<platform::ToolButton *>(child<QObject>(order[i].toLatin1().constData()));
        if (!button)
            continue; // a spacer
        QCOMPARE(button->hint(), hints[i]);
        QVERIFY2(!button->icon().isNull(), qPrintable(order[i]));
        // A QIcon given the name of a missing file is not null, so only asking for a pixmap shows
        // that the picture can be loaded.
        QVERIFY(!button->icon().pixmap(16, 16).isNull());
        // In tbCtrl eight buttons of 25 and one of 39 make 239 of the bar's 247 pixels. The last 8
        // are the strip that statusBarIsDarkGrey expects to be empty.
        QCOMPARE(button->width(), order[i] == QLatin1String("btnOpen") ? 39 : 25);
    }
}

void TestMainWindow::contextMenu() {
    auto *menu = child<QMenu>("ppmFlash");
    QVERIFY(menu);
    QStringList items;
    for (const QAction *action : menu->actions())
        items << (action->isSeparator() ? QStringLiteral("-") : action->text());
    QCOMPARE(items, (QStringList{"全屏",      "正常",      "最大化",    "最前端",     "800 X 600",
                                 "600 X 450", "400 X 300", "300 X 225", "-",          "播放",
                                 "暂停",      "停止",      "重播",      "上一个(首)", "下一个(首)",
                                 "重播列表",  "-",         "退出",      "-",          "下载最新版本"}));
    // Separators have no text to tell them apart, so their object names are compared in menu
    // order.
    QStringList separators;
    for (const QAction *action : menu->actions()) {
        if (action->isSeparator())
            separators << action->objectName();
    }
    QCOMPARE(separators, (QStringList{"N23", "N5", "N2"}));

    // Index 3 is the fourth entry of the list above, the one that opens the submenu.
    QMenu *sub = menu->actions().at(3)->menu();
    QVERIFY(sub);
    QCOMPARE(sub->objectName(), QStringLiteral("N20"));
    auto *always = child<QAction>("pmmAllway");
    auto *never = child<QAction>("pmmNerver");
    QCOMPARE(sub->actions(), (QList<QAction *>{always, never}));
    QCOMPARE(always->text(), QStringLiteral("始终"));
    QCOMPARE(never->text(), QStringLiteral("从不"));
    QVERIFY(always->isCheckable() && never->isCheckable());
    // Sharing one action group is what makes the two exclude each other: checking one clears the
    // other.
    QVERIFY(always->actionGroup() && always->actionGroup() == never->actionGroup());
    QVERIFY(always->isChecked());
    QVERIFY(!never->isChecked());
}

void TestMainWindow::formCreate() {
    QCOMPARE(fmFlashMain, m_window.get());
    // The play list: created, embedded in the hidden left panel, not yet shown.
    QVERIFY(fmPlayList);
    QCOMPARE(fmPlayList->parentWidget(), child<QWidget>("pnlLeft"));
    // Embedded and not hidden itself, yet invisible because its parent panel is hidden. Showing
    // the panel is therefore enough to make the list appear.
    QVERIFY(!fmPlayList->isWindow());
    QVERIFY(!fmPlayList->isHidden());
    QVERIFY(!fmPlayList->isVisible());
    QCOMPARE(fmPlayList->borderStyle(), platform::BorderStyle::bsNone);
    QCOMPARE(platform::alignOf(fmPlayList), platform::Align::Client);
    QCOMPARE(fmPlayList->geometry(), child<QWidget>("pnlLeft")->rect());
    QVERIFY(!fmPlayList->rtvGameList->item(0)->Data()); // FormShow has not run
    QCOMPARE(child<platform::ToolButton>("btnOpen")->dropDownMenu(), fmPlayList->ppM);
    QVERIFY(child<QWidget>("pnlLeft")->isHidden());

    // The controller is bound to this window's control.
    QVERIFY(FlashCtrl);
    QCOMPARE(m_window->Flash.get(), m_flash);
    // Stop goes through the global controller, so its calls turning up on this window's control
    // proves the binding. The exact list also shows that building the window left no other call on
    // record.
    FlashCtrl->Stop();
    QCOMPARE(m_flash->calls, (QStringList{"StopPlay", "Rewind"}));

    QCOMPARE(m_window->formStyle(), platform::FormStyle::fsStayOnTop);
    QVERIFY(m_window->windowFlags() & Qt::WindowStaysOnTopHint);
    // Both 16-bit halves, one per channel, are 0x9C00. The upper byte 0x9C is 156, the slider
    // position checked next.
    QCOMPARE(platform::waveOutVolume(), 0x9C009C00u);
    QCOMPARE(child<platform::TrackBar>("tbSound")->position(), 156);
    QCOMPARE(m_window->windowTitle(), kCaption);
    QCOMPARE(platform::Application::instance()->title(), kCaption);

    QCOMPARE(m_window->FWindowed, quint8(1));
    QCOMPARE(m_window->FPlayListShown, quint8(0));
    // Nothing in this test runs the event loop, so tmrPlaying, although active, has not ticked and
    // the fields still hold their starting values.
    QCOMPARE(m_window->FIdleTicks, 1);
    QCOMPARE(m_window->FSavedCursor, platform::screenCursor());
    QCOMPARE(m_window->FStayOnTop, quint8(1));
    QCOMPARE(m_window->FSeekPos, 0);
    QVERIFY(!m_window->FAutoItem);

    auto *seek = child<platform::TrackBar>("tbFlash");
    QCOMPARE(seek->min(), 0);
    QCOMPARE(seek->max(), 10);
    QCOMPARE(seek->position(), 0);
    QVERIFY(m_window->tmrPlaying->isActive());
    QCOMPARE(m_window->tmrPlaying->interval(), 50);
    QVERIFY(!m_window->TimerPlayCtrl->isActive());
    QCOMPARE(m_window->TimerPlayCtrl->interval(), 1000);
}

void TestMainWindow::createPlayListTwiceKeepsTheWindow() {
    TfmPlayList *list = fmPlayList;
    // The item is the evidence that the list was kept: a rebuilt window would come back empty,
    // even if it landed at the same address.
    list->AddItem(QStringLiteral("/m/a.swf"));
    m_window->CreatePlayList();
    QCOMPARE(fmPlayList, list);
    QCOMPARE(list->rtvFileList->count(), 1);
}

void TestMainWindow::failingMovieControl() {
    // The window from init has to go first, since it and the one built below share the same
    // globals.
    m_window.reset();
    QVERIFY(!fmFlashMain);
    bool threw = false;
    try {
        // The return type is spelled out because a lambda that only throws would be deduced as
        // returning void and would not fit the factory.
        TfmFlashMain broken([](QWidget *) -> std::unique_ptr<movie::MovieControl> {
            throw platform::Exception(QStringLiteral("no movie control"));
        });
    } catch (const platform::Exception &e) {
        threw = true;
        QCOMPARE(e.message(), QStringLiteral("no movie control"));
    }
    QVERIFY(threw);
    // C++ runs no destructor for an object whose constructor threw, so these checks cover a
    // separate path: the globals must be cleared there too.
    QVERIFY(!fmFlashMain);
    QVERIFY(!FlashCtrl);
}

// control: a tool button clicked or a menu item triggered; both of a pair have one effect.
void TestMainWindow::commands_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QStringList>("calls");
    // Playing is the query made before Play. Replay is a stop followed by a play, which is why its
    // list is the stop rows' two calls and then these two.
    const QStringList play{"Playing", "Play"};
    const QStringList replay{"StopPlay", "Rewind", "Playing", "Play"};
    QTest::newRow("tbBtnPlay") << "tbBtnPlay" << play;
    QTest::newRow("pmmPlay") << "pmmPlay" << play;
    QTest::newRow("btBtnSleep") << "btBtnSleep" << QStringList{"Stop"};
    QTest::newRow("pmmSleep") << "pmmSleep" << QStringList{"Stop"};
    QTest::newRow("btBtnStop") << "btBtnStop" << QStringList{"StopPlay", "Rewind"};
    QTest::newRow("pmmStop") << "pmmStop" << QStringList{"StopPlay", "Rewind"};
    QTest::newRow("btBtnReplay") << "btBtnReplay" << replay;
    QTest::newRow("pmmReplay") << "pmmReplay" << replay;
    // commands selects item 1 of 0, 1 and 2, so previous loads /m/0.swf and next /m/2.swf, each
    // followed by the full replay sequence.
    QTest::newRow("tbBtnPrv") << "tbBtnPrv" << (QStringList{"Movie=/m/0.swf"} + replay);
    QTest::newRow("pmmPrv") << "pmmPrv" << (QStringList{"Movie=/m/0.swf"} + replay);
    QTest::newRow("tbBtnNext") << "tbBtnNext" << (QStringList{"Movie=/m/2.swf"} + replay);
    QTest::newRow("pmmNext") << "pmmNext" << (QStringList{"Movie=/m/2.swf"} + replay);
    // Replay list is PlayFirst, not Replay.
    QTest::newRow("btBtnReplayList") << "btBtnReplayList" << (QStringList{"Movie=/m/0.swf"} + replay);
    QTest::newRow("pmmReplayList") << "pmmReplayList" << (QStringList{"Movie=/m/0.swf"} + replay);
}

void TestMainWindow::commands() {
    QFETCH(QString, control);
    QFETCH(QStringList, calls);
    for (int i = 0; i < 3; ++i)
        fmPlayList->AddItem(QStringLiteral("/m/%1.swf").arg(i));
    // The middle item has a neighbour on both sides, so neither previous nor next meets an end of
    // the list.
    fmPlayList->rtvFileList->select(fmPlayList->rtvFileList->item(1));
    FlashCtrl->FTotalFrames = 9;
    // Drops whatever filling the list and selecting may have recorded, leaving only the command's
    // own calls.
    m_flash->calls.clear();

    const QByteArray name = control.toLatin1();
    // A plain findChild, because for the menu rows finding no button is normal and child would
    // warn about it. The action is then looked up with child, where a miss is a real fault.
    if (auto *button = m_window->findChild<QAbstractButton *>(QLatin1String(name)))
        button->click();
    else
        child<QAction>(name.constData())->trigger();
    QCOMPARE(m_flash->calls, calls);
}

void TestMainWindow::failingCommandIsShown() {
    // Has to exist before the click, so that the error message lands in its list.
    FakeDialogs fake;
    FlashCtrl->FTotalFrames = 9;
    // Stop calls StopPlay and then Rewind, so the failure comes halfway through. The click must
    // still return normally, with the error shown as a message and the state at 0.
    m_flash->throwOn = QStringLiteral("Rewind");
    m_flash->throwMessage = QStringLiteral("rewind failed");
    child<QAbstractButton>("btBtnStop")->click();
    QCOMPARE(fake.messages.size(), 1);
    QCOMPARE(fake.messages[0].caption, kCaption);
    QVERIFY(fake.messages[0].text.contains(QLatin1String("rewind failed")));
    QCOMPARE(fake.messages[0].icon, platform::MessageIcon::Error);
    QCOMPARE(FlashCtrl->State(), quint8(0));
}

// FActiveList = 1 is a mark: FormShow puts it back to 0 when it runs.
void TestMainWindow::formShowReruns() {
    // Each call reads the mark and sets it again, so it answers whether FormShow ran since the
    // previous call. Calling it twice in a row gives false the second time.
    auto ran = [] {
        const bool did = fmPlayList->FActiveList == 0;
        fmPlayList->FActiveList = 1;
        return did;
    };
    // Null until FormShow has run for the first time. Each rerun is expected to put a different
    // record there, so comparing the pointers shows whether one took place.
    auto record = [] { return fmPlayList->rtvGameList->item(0)->Data(); };
    auto *left = child<QWidget>("pnlLeft");

    fmPlayList->FActiveList = 1;
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // Showing the window is not enough: the list sits in pnlLeft, which is still hidden.
    QVERIFY(!ran());
    QVERIFY(!record());

    left->show(); // first show of the panel
    QVERIFY(ran());
    const platform::NodeData *first = record();
    QVERIFY(first);
    QCOMPARE(fmPlayList->geometry(), left->rect());
    QCOMPARE(left->width(), 169);

    // Hiding and showing within the same native window is no new first show, so the record stays
    // the same.
    left->hide();
    left->show();
    QVERIFY(!ran());
    QCOMPARE(record(), first);

    // A new native window while the panel is visible: at once.
    m_window->setBorderStyle(platform::BorderStyle::bsNone);
    QVERIFY(ran());
    const platform::NodeData *second = record();
    QVERIFY(second && second != first);

    // While hidden: on the next show.
    left->hide();
    m_window->setBorderStyle(platform::BorderStyle::bsSizeable);
    QVERIFY(!ran());
    left->show();
    QVERIFY(ran());
    QVERIFY(record() != second);

    // A change of form style counts like a change of border style: the rerun is held back while
    // the panel is hidden and comes with its next show.
    left->hide();
    m_window->setFormStyle(platform::FormStyle::fsNormal);
    QVERIFY(!ran());
    left->show();
    QVERIFY(ran());
}

void TestMainWindow::exitEndsTheLoop() {
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // exit has no effect before the loop is running, so the command is queued to fire from inside
    // exec.
    QTimer::singleShot(0, m_window.get(), [this] { child<QAction>("pmmExit")->trigger(); });
    // Should the loop not end, this ends it with a code the test rejects.
    QTimer guard;
    // The guard is local, so it is gone when the test returns and cannot end the loop of a later
    // test.
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    guard.start(5000);
    QCOMPARE(QCoreApplication::exec(), 0);
    // Ending the loop does not close the window.
    QVERIFY(m_window->isVisible());
}

void TestMainWindow::teardownLeavesNoDanglingGlobals() {
    m_window->show();
    // Shows the list as well, so that the teardown covers one whose FormShow has already run.
    child<QWidget>("pnlLeft")->show();
    // Destroyed here and not left to cleanup, because the globals have to be checked afterwards.
    // The second reset in cleanup then finds an empty pointer and does nothing.
    m_window.reset();
    QVERIFY(!fmFlashMain);
    QVERIFY(!fmPlayList);
    QVERIFY(!FlashCtrl);
}

QUILLOW_TEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
