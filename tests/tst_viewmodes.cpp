/*
 * Drives the main window through its view modes: full screen, fixed sizes, play list, maximised
 * and stay-on-top. init() builds a window whose movie control is a RecordingMovieControl, and the
 * tests trigger the form's own actions and buttons. They then compare outer bounds, window flags,
 * the form's F fields and the list of calls the control recorded. That list is cleared just before
 * the step under test, because start-up and earlier steps add to it. Several checks are repeated
 * after processEvents(), since the window system can still move a newly created native window.
 */
#include "app/QuillowMain.h"
#include "app/UFlashCtrl.h"
#include "platform/Screen.h"
#include "platform/ToolBar.h"
#include "platform/TrackBar.h"
#include "support/RecordingMovieControl.h"
#include "support/TestMain.h"
#include "ui_QuillowMain.h"

#include <QSignalSpy>
#include <QSlider>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <memory>

using platform::BorderStyle;
using testsupport::RecordingMovieControl;

// Lets BorderStyle serve as a test data column.
Q_DECLARE_METATYPE(platform::BorderStyle)

class TestViewModes : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void enterAndLeaveFullScreen_data();
    void enterAndLeaveFullScreen();
    void leaveRestoresBoundsAndBorder_data();
    void leaveRestoresBoundsAndBorder();
    void requestsThatDoNotApply();
    void fixedSizes_data();
    void fixedSizes();
    void playListToggleKeepsMovieWidth();
    void maximise();
    void stayOnTopItems_data();
    void stayOnTopItems();
    void workSpaceResize_data();
    void workSpaceResize();
    void fullScreenButtonToggles();

private:
    Ui::TfmFlashMain *ui() const { return m_window->form(); }
    // The outer rectangle, frame included, unlike QWidget::geometry().
    QRect bounds() const {
        return {m_window->left(), m_window->top(), m_window->outerWidth(), m_window->outerHeight()};
    }
    bool onTopHint() const { return m_window->windowFlags() & Qt::WindowStaysOnTopHint; }
    bool frameless() const { return m_window->windowFlags() & Qt::FramelessWindowHint; }
    // Full screen starts 20 pixels above the screen and is 20 taller, so its lower edge still
    // meets the bottom: -20 + height + 20 = height.
    QRect fullScreenBounds() const {
        const QSize screen = platform::screenSize();
        return {0, -20, screen.width(), screen.height() + 20};
    }

    // Not owned: it points at the control handed to m_window and is valid from init() to
    // cleanup().
    RecordingMovieControl *m_flash = nullptr;
    std::unique_ptr<TfmFlashMain> m_window;
};

void TestViewModes::initTestCase() {
    // Moves the QStandardPaths locations to test directories before a window is created, so the
    // user's own files there stay untouched.
    QStandardPaths::setTestModeEnabled(true);
}

void TestViewModes::init() {
    m_window = std::make_unique<TfmFlashMain>([this](QWidget *parent) {
        auto control = std::make_unique<RecordingMovieControl>(parent);
        // The raw pointer has to be taken before the unique_ptr is given away.
        m_flash = control.get();
        return control;
    });
    // Stopped so that no tick of it comes between a test's steps while events are processed.
    m_window->tmrPlaying->stop();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_flash->calls.clear();
}

void TestViewModes::cleanup() {
    // The window goes first, taking the control with it; the pointer is then cleared so that it
    // does not dangle.
    m_window.reset();
    m_flash = nullptr;
}

void TestViewModes::enterAndLeaveFullScreen_data() {
    QTest::addColumn<bool>("playList");
    QTest::addColumn<bool>("stayOnTop");
    QTest::newRow("start-up window") << false << true;
    QTest::newRow("play list shown") << true << true;
    QTest::newRow("never on top") << false << false;
}

void TestViewModes::enterAndLeaveFullScreen() {
    QFETCH(bool, playList);
    QFETCH(bool, stayOnTop);
    if (playList)
        ui()->tbBtnShowPlayList->click();
    if (!stayOnTop)
        ui()->pmmNerver->trigger();
    // Taken after the set-up clicks, because showing the play list widens the window.
    const QRect before = bounds();
    m_flash->calls.clear();

    m_window->EnterFullScreen();
    QCOMPARE(m_window->FWindowed, quint8(0));
    QCOMPARE(bounds(), fullScreenBounds());
    QCOMPARE(m_window->top() + m_window->outerHeight(), platform::screenSize().height());
    QVERIFY(frameless());
    // Full screen is on top even when the user chose not to be. FStayOnTop keeps that choice, so
    // leaving can restore it.
    QVERIFY(onTopHint());
    QCOMPARE(m_window->FStayOnTop, quint8(stayOnTop));
    QVERIFY(ui()->pnlStatus->isHidden());
    QVERIFY(ui()->pnlLeft->isHidden());
    // The panel is hidden but the field still remembers whether it was shown, which decides if it
    // comes back.
    QCOMPARE(m_window->FPlayListShown, quint8(playList));
    QVERIFY(ui()->tbBtnShowPlayList->isHidden());
    QCOMPARE(ui()->btnOpen->x(), 0); // the row closes up
    QCOMPARE(ui()->WorkSpace->geometry(), QRect(QPoint(0, 0), fullScreenBounds().size()));
    // The show verb comes once the status bar is hidden, and only then.
    QCOMPARE(m_flash->calls.count(QStringLiteral("ShowVerb")), 1);
    // The last two calls: the control is asked whether it is visible, then told to show.
    QCOMPARE(m_flash->calls.mid(m_flash->calls.size() - 2), (QStringList{"Visible", "ShowVerb"}));
    QVERIFY(m_window->isVisible());
    // Also once the window system has caught up with the new native window.
    QCoreApplication::processEvents();
    QCOMPARE(bounds(), fullScreenBounds());

    // A value that leaving must overwrite, so the 1 expected below cannot be a leftover.
    m_window->FIdleTicks = 9;
    m_flash->calls.clear();
    m_window->LeaveFullScreen();
    QCOMPARE(m_window->FWindowed, quint8(1));
    QCOMPARE(bounds(), before);
    QCOMPARE(m_window->borderStyle(), BorderStyle::bsSizeable);
    QVERIFY(!frameless());
    QCOMPARE(onTopHint(), stayOnTop);
    QVERIFY(!ui()->pnlStatus->isHidden());
    QCOMPARE(ui()->pnlLeft->isHidden(), !playList);
    QVERIFY(!ui()->tbBtnShowPlayList->isHidden());
    // The play list button is back in the row and pushes this one right by its 25 pixels.
    QCOMPARE(ui()->btnOpen->x(), 25);
    QCOMPARE(m_window->FIdleTicks, 1);
    // Showing the status bar hands the focus to the movie.
    QCOMPARE(m_flash->calls.last(), QStringLiteral("SetFocus"));
    QCoreApplication::processEvents();
    QCOMPARE(bounds(), before);
}

void TestViewModes::leaveRestoresBoundsAndBorder_data() {
    QTest::addColumn<BorderStyle>("border");
    QTest::addColumn<QRect>("start");
    // Comma-separated object names of actions to trigger while in full screen; empty for none.
    QTest::addColumn<QString>("between");
    QTest::addColumn<QRect>("inFullScreen");
    const QSize screen = platform::screenSize();
    const QRect full(0, -20, screen.width(), screen.height() + 20);
    const QRect where(37, 21, 500, 400);
    QTest::newRow("sizeable") << BorderStyle::bsSizeable << where << QString() << full;
    QTest::newRow("single") << BorderStyle::bsSingle << where << QString() << full;
    QTest::newRow("dialog frame") << BorderStyle::bsDialog << QRect(5, 6, 320, 200) << QString() << full;
    // A size item in full screen changes the size but keeps the corner at (0, -20) and must not
    // touch the saved bounds.
    QTest::newRow("size item between")
        << BorderStyle::bsSizeable << where << "N400X300" << QRect(0, -20, 400, 300);
    // Asking for full screen again does nothing, so the window stays at 800 by 600 instead of
    // growing back.
    QTest::newRow("size item then 全屏")
        << BorderStyle::bsSizeable << where << "N800X6002,pmmFullScreen" << QRect(0, -20, 800, 600);
}

void TestViewModes::leaveRestoresBoundsAndBorder() {
    QFETCH(BorderStyle, border);
    QFETCH(QRect, start);
    QFETCH(QString, between);
    QFETCH(QRect, inFullScreen);
    m_window->setBorderStyle(border);
    m_window->setBounds(start.x(), start.y(), start.width(), start.height());
    QCOMPARE(bounds(), start);

    ui()->pmmFullScreen->trigger();
    QCOMPARE(m_window->FSavedBorderStyle, border);
    QCOMPARE(m_window->borderStyle(), BorderStyle::bsNone);
    for (const QString &item : between.split(u',', Qt::SkipEmptyParts))
        m_window->findChild<QAction *>(item)->trigger();
    QCOMPARE(bounds(), inFullScreen);
    QCOMPARE(m_window->FWindowed, quint8(0));
    // Still the bounds from before full screen, whatever the items in between did.
    const TfmFlashMain::TBounds &saved = m_window->FSavedBounds;
    QCOMPARE(QRect(saved.Left, saved.Top, saved.Width, saved.Height), start);

    ui()->mmiNormalScreen->trigger();
    QCOMPARE(bounds(), start);
    QCOMPARE(m_window->borderStyle(), border);
    QCoreApplication::processEvents();
    QCOMPARE(bounds(), start);
}

void TestViewModes::requestsThatDoNotApply() {
    // Counts how often the native window was made anew, which should not happen for a request that
    // changes nothing.
    QSignalSpy recreated(m_window.get(), &platform::Form::handleRecreated);
    const QRect before = bounds();
    ui()->mmiNormalScreen->trigger();
    QCOMPARE(bounds(), before);
    QCOMPARE(recreated.count(), 0);

    m_window->EnterFullScreen();
    // Entering full screen recreates the window itself, so the count starts again here.
    recreated.clear();
    ui()->pmmFullScreen->trigger();
    QCOMPARE(bounds(), fullScreenBounds());
    QCOMPARE(recreated.count(), 0);
    QCOMPARE(m_window->FWindowed, quint8(0));
}

// Outer sizes, frame included; WorkSpace as it would be without a frame.
void TestViewModes::fixedSizes_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<bool>("playList");
    QTest::addColumn<QSize>("window");
    QTest::addColumn<QSize>("workSpace");
    QTest::newRow("800 X 600") << "N800X6002" << false << QSize(800, 600) << QSize(800, 573);
    // The play list adds its 169 pixels to the window, 800 + 169 = 969, and WorkSpace keeps its
    // 800. In height the rows leave 27 pixels outside WorkSpace: 600 - 573.
    QTest::newRow("800 X 600, play list") << "N800X6002" << true << QSize(969, 600) << QSize(800, 573);
    QTest::newRow("600 X 450") << "N600X450" << false << QSize(600, 450) << QSize(600, 423);
    QTest::newRow("600 X 450, play list") << "N600X450" << true << QSize(769, 450) << QSize(600, 423);
    QTest::newRow("400 X 300") << "N400X300" << false << QSize(400, 300) << QSize(400, 273);
    QTest::newRow("400 X 300, play list") << "N400X300" << true << QSize(569, 300) << QSize(400, 273);
    QTest::newRow("300 X 225") << "N300X2251" << false << QSize(300, 225) << QSize(300, 198);
    QTest::newRow("300 X 225, play list") << "N300X2251" << true << QSize(469, 225) << QSize(300, 198);
}

void TestViewModes::fixedSizes() {
    QFETCH(QString, item);
    QFETCH(bool, playList);
    QFETCH(QSize, window);
    QFETCH(QSize, workSpace);
    m_window->setBounds(10, 10, 350, 350); // away from every item's size
    if (playList)
        ui()->tbBtnShowPlayList->click();
    m_flash->calls.clear();

    m_window->findChild<QAction *>(item)->trigger();
    QCOMPARE(QSize(m_window->outerWidth(), m_window->outerHeight()), window);
    // The client area is what the frame leaves (offscreen draws a thin one, Xvfb none).
    const QSize frame = window - m_window->size();
    QCOMPARE(ui()->WorkSpace->size(), workSpace - frame);
    QCOMPARE(ui()->WorkSpace->x(), playList ? 169 : 0);
    QCOMPARE(QPoint(m_window->left(), m_window->top()), QPoint(10, 10));
    QVERIFY(!m_flash->calls.isEmpty());
    QCOMPARE(m_flash->calls.last(), QStringLiteral("SetFocus"));
}

void TestViewModes::playListToggleKeepsMovieWidth() {
    const int outer = m_window->outerWidth();
    const QRect movie = ui()->WorkSpace->geometry();
    ui()->tbBtnShowPlayList->click();
    QCOMPARE(m_window->FPlayListShown, quint8(1));
    QVERIFY(!ui()->pnlLeft->isHidden());
    QCOMPARE(m_window->outerWidth(), outer + 169);
    // The movie moves right by the panel's width and keeps its size, as the window grew by the
    // same 169 pixels.
    QCOMPARE(ui()->WorkSpace->geometry(), movie.translated(169, 0));

    ui()->tbBtnShowPlayList->click();
    QCOMPARE(m_window->FPlayListShown, quint8(0));
    QVERIFY(ui()->pnlLeft->isHidden());
    QCOMPARE(m_window->outerWidth(), outer);
    QCOMPARE(ui()->WorkSpace->geometry(), movie);
}

void TestViewModes::maximise() {
    ui()->pmmMaxForm->trigger();
    QCOMPARE(m_window->vclWindowState(), platform::WindowState::wsMaximized);
    QCOMPARE(m_window->FWindowed, quint8(1));
    ui()->mmiNormalScreen->trigger(); // does not restore a maximised window
    QCOMPARE(m_window->vclWindowState(), platform::WindowState::wsMaximized);

    // What the window system makes of bounds given to a maximised window is its own affair;
    // full screen itself stays in force.
    ui()->mmiNormalScreen->trigger();
    // The normal-screen item has no effect on a maximised window, so the state is reset directly
    // before going to full screen.
    m_window->setVclWindowState(platform::WindowState::wsNormal);
    m_window->EnterFullScreen();
    // A copy, so that a later change to the field would show in the comparison.
    const TfmFlashMain::TBounds saved = m_window->FSavedBounds;
    ui()->pmmMaxForm->trigger();
    QCOMPARE(m_window->vclWindowState(), platform::WindowState::wsMaximized);
    // Maximising does not end full screen, and the bounds to return to stay as they were.
    QCOMPARE(m_window->FWindowed, quint8(0));
    QCOMPARE(QRect(m_window->FSavedBounds.Left, m_window->FSavedBounds.Top, m_window->FSavedBounds.Width,
                   m_window->FSavedBounds.Height),
             QRect(saved.Left, saved.Top, saved.Width, saved.Height));
}

// clicks: "A" for 始终, "N" for 从不, in order, from the start-up state (on top, 始终 marked).
void TestViewModes::stayOnTopItems_data() {
    QTest::addColumn<QString>("clicks");
    QTest::addColumn<bool>("always");
    QTest::addColumn<bool>("never");
    QTest::addColumn<bool>("onTop");
    QTest::addColumn<int>("recreations");
    QTest::newRow("从不") << "N" << false << true << false << 1;
    // Clicking a marked item clears its mark and nothing else: the window stays on top, neither
    // item is marked and no window is recreated.
    QTest::newRow("始终 while on top") << "A" << false << false << true << 0;
    QTest::newRow("始终 twice") << "AA" << true << false << true << 0;
    QTest::newRow("从不 twice") << "NN" << false << false << false << 1;
    // Each real change of style costs one recreation, so off and on again makes 2. A click that
    // leaves the style alone adds none.
    QTest::newRow("从不 then 始终") << "NA" << true << false << true << 2;
    QTest::newRow("始终 cleared, then 从不") << "AN" << false << true << false << 1;
    // The second click clears the mark while the window stays off top, so it adds no recreation;
    // the third switches back, which makes 2.
    QTest::newRow("从不 cleared, then 始终") << "NNA" << true << false << true << 2;
}

void TestViewModes::stayOnTopItems() {
    QFETCH(QString, clicks);
    QFETCH(bool, always);
    QFETCH(bool, never);
    QFETCH(bool, onTop);
    QFETCH(int, recreations);
    QSignalSpy recreated(m_window.get(), &platform::Form::handleRecreated);
    // Triggering goes through the checkable actions, so the marks change just as they do for a
    // user.
    for (QChar click : clicks)
        (click == u'A' ? ui()->pmmAllway : ui()->pmmNerver)->trigger();
    QCOMPARE(ui()->pmmAllway->isChecked(), always);
    QCOMPARE(ui()->pmmNerver->isChecked(), never);
    QCOMPARE(m_window->FStayOnTop, quint8(onTop));
    QCOMPARE(m_window->formStyle(), onTop ? platform::FormStyle::fsStayOnTop : platform::FormStyle::fsNormal);
    QCOMPARE(onTopHint(), onTop);
    QCOMPARE(recreated.count(), recreations);
    QVERIFY(m_window->isVisible());
}

void TestViewModes::workSpaceResize_data() {
    QTest::addColumn<bool>("fullScreen");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<QStringList>("calls");
    QTest::newRow("windowed") << false << true << QStringList{"SetFocus"};
    // In full screen a resize asks the control whether it is visible and shows it if so; in a
    // window it hands over the focus instead.
    QTest::newRow("full screen") << true << true << QStringList{"Visible", "ShowVerb"};
    QTest::newRow("full screen, movie not visible") << true << false << QStringList{"Visible"};
}

void TestViewModes::workSpaceResize() {
    QFETCH(bool, fullScreen);
    QFETCH(bool, visible);
    QFETCH(QStringList, calls);
    if (fullScreen)
        m_window->EnterFullScreen();
    // Puts the focus somewhere else first, so that a move to the seek bar can be noticed.
    ui()->tbSound->setFocus();
    // What the fake answers when asked whether it is visible.
    m_flash->visibleValue = visible;
    // Cleared last, because entering full screen already records calls of its own.
    m_flash->calls.clear();
    // Taking 50 pixels off the window shrinks WorkSpace, which sets off the handling under test.
    m_window->setOuterHeight(m_window->outerHeight() - 50);
    QCOMPARE(m_flash->calls, calls);
    // The seek bar takes the focus before the movie (whose fake keeps none).
    QCOMPARE(m_window->focusWidget() == ui()->tbFlash->slider(), !fullScreen);
}

void TestViewModes::fullScreenButtonToggles() {
    const QRect before = bounds();
    ui()->btnFullScreen->click();
    QCOMPARE(m_window->FWindowed, quint8(0));
    QCOMPARE(bounds(), fullScreenBounds());
    // The same button leaves full screen again, and the bounds return to those from before the
    // first click.
    ui()->btnFullScreen->click();
    QCOMPARE(m_window->FWindowed, quint8(1));
    QCOMPARE(bounds(), before);
}

QUILLOW_TEST_MAIN(TestViewModes)
#include "tst_viewmodes.moc"
