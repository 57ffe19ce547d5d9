/*
 * Checks the screen helpers against Qt's own view of the same state: the primary screen's size,
 * the mouse position, and the override cursor that stands for a TCursor number. The override
 * cursor belongs to the whole application, so cleanup clears it after each test.
 */
#include "platform/Screen.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

using namespace platform;

class TestScreen : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void screenSizeIsPrimary();
    void cursorPosFollowsCursor();
    void cursorShape_data();
    void cursorShape();
    void neverStacks();
};

void TestScreen::cleanup() {
    setScreenCursor(crDefault);
}

void TestScreen::screenSizeIsPrimary() {
    QCOMPARE(screenSize(), QGuiApplication::primaryScreen()->geometry().size());
    QVERIFY(!screenSize().isEmpty());
}

void TestScreen::cursorPosFollowsCursor() {
    QCursor::setPos(12, 34);
    QCOMPARE(cursorPos(), QCursor::pos());
}

void TestScreen::cursorShape_data() {
    QTest::addColumn<int>("cursor");
    QTest::addColumn<int>("shape");
    QTest::newRow("none") << crNone << int(Qt::BlankCursor);
    QTest::newRow("hand") << crHandPoint << int(Qt::PointingHandCursor);
    QTest::newRow("arrow") << crArrow << int(Qt::ArrowCursor);
    QTest::newRow("multi drag") << crMultiDrag << int(Qt::DragCopyCursor);
    // A number outside the table falls back to the arrow, yet screenCursor() must still return -7.
    QTest::newRow("unknown") << -7 << int(Qt::ArrowCursor);
}

void TestScreen::cursorShape() {
    QFETCH(int, cursor);
    setScreenCursor(cursor);
    QCOMPARE(screenCursor(), cursor);
    QVERIFY(QGuiApplication::overrideCursor());
    QTEST(int(QGuiApplication::overrideCursor()->shape()), "shape");
    setScreenCursor(crDefault);
    QCOMPARE(screenCursor(), crDefault);
    QVERIFY(!QGuiApplication::overrideCursor());
}

// Qt keeps override cursors on a stack. After ten settings, repeats included, a single crDefault
// must leave no override, which fails if any setting pushed without replacing.
void TestScreen::neverStacks() {
    const TCursor cursors[] = {crNone,      crHandPoint, crNone,      crNone, crArrow,
                               crMultiDrag, crHandPoint, crHandPoint, crNone, crArrow};
    for (TCursor cursor : cursors)
        setScreenCursor(cursor);
    QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::ArrowCursor);
    setScreenCursor(crDefault);
    QVERIFY(!QGuiApplication::overrideCursor());
    // With nothing left to remove, a second crDefault must change nothing.
    setScreenCursor(crDefault);
    QVERIFY(!QGuiApplication::overrideCursor());
}

QTEST_MAIN(TestScreen)
#include "tst_screen.moc"
