/*
 * Checks two things the application object does: it turns exceptions that escape slots and event
 * handlers into an error box, and it passes messages to an ApplicationEvents hook. init() makes a
 * new FakeDialogs for a test or data row, and the boxes shown are read from m_dialogs->messages.
 * The exception tests raise a fault and mostly let the event loop run; the hook tests set
 * OnMessage on a local object, send input or run timers, and compare what the hook noted with what
 * the receivers got.
 */
#include "platform/Application.h"
#include "platform/Exception.h"
#include "support/FakeDialogs.h"
#include "support/TestMain.h"

#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>
#include <stdexcept>

using namespace platform;

namespace {

const QString kTitle = QStringLiteral("Quillow 播放器");

enum class Fault { PlatformException, StdException, Unknown, Text };

// The text Fault::Text throws.
QString g_faultText;

[[noreturn]] void throwFault(Fault fault) {
    switch (fault) {
    case Fault::PlatformException:
        throw Exception(QStringLiteral("无法打开 movie.swf"));
    case Fault::StdException:
        throw std::runtime_error("disk full");
    case Fault::Unknown:
        throw 42;
    case Fault::Text:
        throw Exception(g_faultText);
    }
    // Reached only for a value outside the enumerators; returning from a [[noreturn]] function
    // would be undefined behaviour.
    throw 0;
}

// Throws from its own event handler.
class FaultyWidget final : public QWidget {
public:
    Fault fault = Fault::StdException;

protected:
    void mousePressEvent(QMouseEvent *) override { throwFault(fault); }
};

class PressRecorder final : public QWidget {
public:
    using QWidget::QWidget;
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent *event) override {
        ++presses;
        event->accept();
    }
};

// A child that ignores the press, so it goes on to its parent.
class IgnoringChild final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void mousePressEvent(QMouseEvent *event) override { event->ignore(); }
};

class Source final : public QObject {
    Q_OBJECT
signals:
    void fired(int value);
};

struct Seen {
    HWND hwnd;
    unsigned message;
};

} // namespace

class TestApplication : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { Application::instance()->setTitle(kTitle); }
    // QTest calls this before each test function and data row, so messages starts empty and a
    // count of 1 means one box in that row.
    void init() { m_dialogs = std::make_unique<FakeDialogs>(); }
    void cleanup() { m_dialogs.reset(); }

    void exceptionIsShownAndProgramGoesOn_data();
    void exceptionIsShownAndProgramGoesOn();
    void repeatingFaultDoesNotStackBoxes();
    void guardedHandler();
    void terminateEndsTheLoop();

    void hookSeesSpontaneousInputOnce_data();
    void hookSeesSpontaneousInputOnce();
    void handledMessageIsDropped();
    void hookSeesTimers();
    void hookRunsInsideModalLoop();
    void hookSkipsOpenPopup();
    void hookMayRunMenuLoop();
    void hookGoneWithItsObject();

private:
    std::unique_ptr<FakeDialogs> m_dialogs;
};

void TestApplication::exceptionIsShownAndProgramGoesOn_data() {
    QTest::addColumn<bool>("fromTimer");
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QString>("thrown");
    QTest::addColumn<QString>("text");

    const QString platformText = QStringLiteral("无法打开 movie.swf.");
    QTest::newRow("timer slot, platform") << true << Fault::PlatformException << QString() << platformText;
    QTest::newRow("timer slot, std") << true << Fault::StdException << QString() << "disk full.";
    QTest::newRow("event handler, std") << false << Fault::StdException << QString() << "disk full.";
    QTest::newRow("event handler, unknown") << false << Fault::Unknown << QString() << "Unknown error.";
    // The full stop comes only after a character that sorts after '.'.
    QTest::newRow("ends in a full stop") << true << Fault::Text << "Done." << "Done.";
    // ')' is 0x29 and '.' is 0x2E, so nothing is added.
    QTest::newRow("ends in a bracket") << true << Fault::Text << "Failed (code 5)" << "Failed (code 5)";
    // The full-width mark is U+FF01, far above '.', so it gets a full stop, while the ASCII '!'
    // (0x21) in the next row does not.
    QTest::newRow("ends in an exclamation mark") << true << Fault::Text << "无效！" << "无效！.";
    QTest::newRow("ends in ASCII '!'") << true << Fault::Text << "Stop!" << "Stop!";
    // '/' is 0x2F, the character right after '.', which makes this the closest case that still
    // gets the full stop.
    QTest::newRow("ends in a slash") << true << Fault::Text << "Cannot read /m/" << "Cannot read /m/.";
    QTest::newRow("ends in a quote") << true << Fault::Text << "Failed to set data for ''"
                                     << "Failed to set data for ''";
    QTest::newRow("empty") << true << Fault::Text << "" << "";
}

void TestApplication::exceptionIsShownAndProgramGoesOn() {
    QFETCH(bool, fromTimer);
    QFETCH(Fault, fault);
    QFETCH(QString, thrown);
    QFETCH(QString, text);

    // Set before the timer fires, since throwFault() reads it at the moment it throws.
    g_faultText = thrown;
    FaultyWidget widget;
    if (fromTimer) {
        QTimer::singleShot(0, this, [fault] { throwFault(fault); });
    } else {
        widget.fault = fault;
        QTimer::singleShot(0, this, [&widget] { QTest::mousePress(&widget, Qt::LeftButton); });
    }
    QTRY_COMPARE_WITH_TIMEOUT(m_dialogs->messages.size(), 1, 2000);
    QCOMPARE(m_dialogs->messages[0].caption, kTitle);
    QCOMPARE(m_dialogs->messages[0].text, text);
    QCOMPARE(m_dialogs->messages[0].icon, MessageIcon::Error);

    // A later timer still fires, which shows that the loop survived the exception; the last count
    // shows that no second box came with it.
    bool ranAfter = false;
    QTimer::singleShot(0, this, [&] { ranAfter = true; });
    QTRY_VERIFY_WITH_TIMEOUT(ranAfter, 2000);
    QCOMPARE(m_dialogs->messages.size(), 1);
}

// The first fault opens box 1, whose callback starts the timer and runs a nested loop until at
// least five ticks have thrown. Those faults must open no box. Once the callback has returned, the
// next tick throws with no box open and makes message 2, "tick.".
void TestApplication::repeatingFaultDoesNotStackBoxes() {
    int ticks = 0;
    QTimer timer;
    timer.setInterval(0);
    connect(&timer, &QTimer::timeout, this, [&] {
        ++ticks;
        throw Exception(QStringLiteral("tick"));
    });
    int ticksWhileOpen = 0;
    // The box runs its own loop; a timer failing at every tick goes on under it.
    m_dialogs->onMessageBox = [&](const FakeDialogs::Message &) {
        // On the second box the timer is stopped, or further ticks would keep opening boxes and
        // the count could pass 2.
        if (m_dialogs->messages.size() > 1) {
            timer.stop();
            return;
        }
        timer.start();
        QTRY_VERIFY_WITH_TIMEOUT(ticks >= 5, 2000);
        ticksWhileOpen = ticks;
    };
    QTimer::singleShot(0, this, [] { throw Exception(QStringLiteral("first")); });
    // Once the box is closed, the next fault opens one again.
    QTRY_COMPARE_WITH_TIMEOUT(m_dialogs->messages.size(), 2, 2000);

    // A QTRY_VERIFY that fails in the callback returns from the lambda alone, leaving this at 0,
    // so the test has to check it again here.
    QVERIFY(ticksWhileOpen >= 5);
    QCOMPARE(m_dialogs->messages[0].text, QStringLiteral("first."));
    QCOMPARE(m_dialogs->messages[1].text, QStringLiteral("tick."));
}

void TestApplication::guardedHandler() {
    Source source;
    int received = 0;
    int after = 0;
    // emit calls both slots directly, with no event loop in between. An exception that got out of
    // the first would leave emit and skip the second, so after == 1 shows that handler() caught
    // it.
    connect(&source, &Source::fired, this, handler([&](int value) {
        received = value;
        throwFault(Fault::PlatformException);
    }));
    connect(&source, &Source::fired, this, handler([&] { ++after; }));
    emit source.fired(7);

    QCOMPARE(received, 7);
    QCOMPARE(after, 1);
    QCOMPARE(m_dialogs->messages.size(), 1);
    QCOMPARE(m_dialogs->messages[0].text, QStringLiteral("无法打开 movie.swf."));
}

void TestApplication::terminateEndsTheLoop() {
    // Asked before the loop runs, it ends the loop as soon as the loop takes the message.
    Application::instance()->terminate();
    QCOMPARE(QCoreApplication::exec(), 0);
}

void TestApplication::hookSeesSpontaneousInputOnce_data() {
    QTest::addColumn<bool>("throughWindow");
    QTest::newRow("sent to the widget") << false;
    QTest::newRow("through the native window") << true;
}

// The child ignores the press, so two widgets get the same one, yet the hook must see it once,
// with the child as hwnd. In the second row the press enters through the QWindow, which adds a
// delivery step that must not be counted either.
void TestApplication::hookSeesSpontaneousInputOnce() {
    QFETCH(bool, throughWindow);

    PressRecorder parent;
    parent.resize(200, 200);
    auto *child = new IgnoringChild(&parent);
    // Covers 50 to 149 on both axes, so the point (100, 100) used for the window lies inside the
    // child.
    child->setGeometry(50, 50, 100, 100);
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));

    QList<Seen> seen;
    ApplicationEvents hook;
    hook.OnMessage = [&](MSG &msg, bool &) {
        // Timers and mouse moves may turn up between the sent events and would upset the count of
        // four.
        if (msg.message != WM_TIMER && msg.message != WM_MOUSEMOVE)
            seen.append({msg.hwnd, msg.message});
    };
    if (throughWindow)
        QTest::mousePress(parent.windowHandle(), Qt::LeftButton, {}, QPoint(100, 100));
    else
        QTest::mousePress(child, Qt::LeftButton);
    QTest::keyPress(child, Qt::Key_A);
    QTest::keyRelease(child, Qt::Key_A);
    if (throughWindow)
        QTest::mouseRelease(parent.windowHandle(), Qt::LeftButton, {}, QPoint(100, 100));
    else
        QTest::mouseRelease(child, Qt::LeftButton);

    QCOMPARE(parent.presses, 1);
    QCOMPARE(seen.size(), 4);
    QCOMPARE(seen[0].hwnd, child);
    QCOMPARE(seen[0].message, WM_LBUTTONDOWN);
    QCOMPARE(seen[1].message, WM_KEYDOWN);
    QCOMPARE(seen[2].message, WM_KEYUP);
    QCOMPARE(seen[3].message, WM_LBUTTONUP);
}

void TestApplication::handledMessageIsDropped() {
    PressRecorder widget;
    QPoint cursor;
    ApplicationEvents hook;
    hook.OnMessage = [&](MSG &msg, bool &handled) {
        if (msg.message == WM_RBUTTONDOWN) {
            cursor = msg.pt;
            // Set for the right button only; the left press afterwards reaches the widget, so one
            // dropped message does not affect the next.
            handled = true;
        }
    };
    QTest::mousePress(&widget, Qt::RightButton);
    QCOMPARE(widget.presses, 0);
    QCOMPARE(cursor, QCursor::pos());

    QTest::mousePress(&widget, Qt::LeftButton);
    QCOMPARE(widget.presses, 1);
}

void TestApplication::hookSeesTimers() {
    QTimer timer;
    int ticks = 0;
    connect(&timer, &QTimer::timeout, this, [&] { ++ticks; });
    int seen = 0;
    ApplicationEvents hook;
    hook.OnMessage = [&](MSG &msg, bool &) {
        // The hwnd of a WM_TIMER message is the QTimer here, which keeps other timers out of the
        // count.
        if (msg.message == WM_TIMER && msg.hwnd == &timer)
            ++seen;
    };
    timer.start(0);
    QTRY_VERIFY_WITH_TIMEOUT(ticks >= 3, 2000);
    timer.stop();
    QCOMPARE(seen, ticks);
}

void TestApplication::hookRunsInsideModalLoop() {
    QDialog dialog;
    auto *edit = new QLineEdit(&dialog);
    (new QVBoxLayout(&dialog))->addWidget(edit);
    QTimer inLoop;
    inLoop.setSingleShot(true);
    // exec() blocks, so the input is sent from a timer that is started just before it and fires in
    // the dialog's own loop.
    connect(&inLoop, &QTimer::timeout, &dialog, [&] {
        QTest::keyClick(edit, Qt::Key_B);
        dialog.done(QDialog::Accepted);
    });

    bool timerSeen = false;
    int keysSeen = 0;
    ApplicationEvents hook;
    hook.OnMessage = [&](MSG &msg, bool &) {
        timerSeen |= msg.message == WM_TIMER && msg.hwnd == &inLoop;
        if (msg.message == WM_KEYDOWN && msg.hwnd == edit)
            ++keysSeen;
    };
    inLoop.start(0);
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    QVERIFY(timerSeen);
    QCOMPARE(keysSeen, 1);
    QCOMPARE(edit->text(), QStringLiteral("b"));
}

// While a menu is the active popup its input bypasses the hook, so the count stays 0. After
// close() one keyClick on the window gives 2, the key down and the key up.
void TestApplication::hookSkipsOpenPopup() {
    PressRecorder window;
    window.resize(200, 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QMenu menu;
    menu.addAction(QStringLiteral("播放"));

    int inputSeen = 0;
    ApplicationEvents hook;
    hook.OnMessage = [&](MSG &msg, bool &) {
        if (msg.message != WM_TIMER)
            ++inputSeen;
    };
    menu.popup(window.mapToGlobal(QPoint(10, 10)));
    QVERIFY(QTest::qWaitForWindowExposed(&menu));
    QCOMPARE(QApplication::activePopupWidget(), &menu);
    QTest::keyClick(&menu, Qt::Key_Down);
    QCOMPARE(inputSeen, 0);

    menu.close();
    QTest::keyClick(&window, Qt::Key_Down);
    QCOMPARE(inputSeen, 2);
}

// The player pops its menu from inside the hook; the menu's own loop nests in the hook.
void TestApplication::hookMayRunMenuLoop() {
    PressRecorder window;
    window.resize(200, 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QMenu menu;
    menu.addAction(QStringLiteral("播放"));

    QList<unsigned> seen;
    bool menuRan = false;
    ApplicationEvents hook;
    hook.OnMessage = [&](MSG &msg, bool &handled) {
        if (msg.message == WM_TIMER)
            return;
        seen.append(msg.message);
        if (msg.message == WM_RBUTTONDOWN) {
            // Queued before exec(), which blocks until the menu closes: the menu's loop runs this
            // lambda, which sends Key_Down to the open menu and closes it, and then exec() returns
            // into the hook.
            QTimer::singleShot(0, &menu, [&] {
                QTest::keyClick(&menu, Qt::Key_Down);
                menu.close();
            });
            menu.exec(msg.pt);
            menuRan = true;
            handled = true;
        }
    };
    QTest::mousePress(&window, Qt::RightButton);
    QTest::mouseRelease(&window, Qt::RightButton);

    QVERIFY(menuRan);
    QCOMPARE(window.presses, 0);
    QCOMPARE(seen, (QList<unsigned>{WM_RBUTTONDOWN, WM_RBUTTONUP}));
}

void TestApplication::hookGoneWithItsObject() {
    int seen = 0;
    {
        // Gone at the end of this block. Its destructor has to end the hook, or the press below
        // would still be counted.
        ApplicationEvents hook;
        hook.OnMessage = [&](MSG &, bool &) { ++seen; };
    }
    PressRecorder widget;
    QTest::mousePress(&widget, Qt::LeftButton);
    QCOMPARE(seen, 0);
    QCOMPARE(widget.presses, 1);
}

// The .moc include below supplies the moc output for the Q_OBJECT classes defined in this .cpp; it
// has to follow their definitions.
QUILLOW_TEST_MAIN(TestApplication)
#include "tst_application.moc"
