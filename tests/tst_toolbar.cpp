/*
 * Checks ToolButton, Spacer and ToolBar through the geometry and state they end up with. The bar
 * places its children in a single row in order of creation, at their own widths and its own
 * height. The layout tests therefore build a bar, add children and compare x positions that are
 * running sums of the widths. The drop-down test drives a real menu, which has to be closed from
 * within its own event loop.
 */
#include "platform/ToolBar.h"

#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace platform;

class TestToolBar : public QObject {
    Q_OBJECT
private slots:
    void buttonDefaults();
    void dropDownOpensOnLeftPress();
    void laysOutLeftToRight();
    void overflowStaysOutOfSight();
    void hiddenButtonClosesUp_data();
    void hiddenButtonClosesUp();
};

void TestToolBar::buttonDefaults() {
    ToolButton button;
    button.setHint(QStringLiteral("Play"));
    QCOMPARE(button.toolTip(), QStringLiteral("Play"));
    QCOMPARE(button.hint(), QStringLiteral("Play"));
    QCOMPARE(button.width(), 25);
    QCOMPARE(button.iconSize(), QSize(16, 16));
    QVERIFY(button.autoRaise());
}

void TestToolBar::dropDownOpensOnLeftPress() {
    QWidget window;
    window.resize(200, 40);
    auto *button = new ToolButton(&window);
    // The height of 30 puts the button's lower edge at y 30 in the window, where the menu is
    // expected to open.
    button->setGeometry(30, 0, 25, 30);
    QMenu menu;
    menu.addAction(QStringLiteral("One"));
    button->setDropDownMenu(&menu);
    QCOMPARE(button->dropDownMenu(), &menu);
    QCOMPARE(button->popupMode(), QToolButton::InstantPopup);
    QSignalSpy clicks(button, &QToolButton::clicked);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // The menu runs its own loop; close it from inside and check where it came up.
    QPoint menuAt;
    bool shown = false;
    connect(&menu, &QMenu::aboutToShow, &menu, [&] {
        // aboutToShow comes before the menu is visible. The zero timer fires once the menu's loop
        // runs, when isVisible() and pos() are valid; closing it there lets the loop end.
        QTimer::singleShot(0, &menu, [&] {
            shown = menu.isVisible();
            menuAt = menu.pos();
            menu.close();
        });
    });
    // A press without a release: the menu opens on the press alone, and clicked() must stay
    // silent.
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(3, 3));
    QTRY_VERIFY_WITH_TIMEOUT(shown, 2000);
    QCOMPARE(menuAt.y(), button->mapToGlobal(QPoint(0, button->height())).y());
    QCOMPARE(clicks.count(), 0);
}

void TestToolBar::laysOutLeftToRight() {
    ToolBar bar;
    bar.resize(300, 28);
    auto *play = new ToolButton(&bar);
    auto *gap = new Spacer(&bar);
    auto *stop = new ToolButton(&bar);
    auto *wide = new ToolButton(&bar);
    wide->setFixedWidth(40);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    // Running sums: 0, then 25 for the button, 8 more for the spacer gives 33, another 25 gives
    // 58.
    QCOMPARE(play->geometry(), QRect(0, 0, 25, 28));
    QCOMPARE(gap->geometry(), QRect(25, 0, 8, 28));
    QCOMPARE(stop->geometry(), QRect(33, 0, 25, 28));
    QCOMPARE(wide->geometry(), QRect(58, 0, 40, 28));
    // Children follow the bar's height, while their widths stay.
    bar.resize(300, 22);
    QCOMPARE(stop->height(), 22);
}

void TestToolBar::overflowStaysOutOfSight() {
    ToolBar bar;
    // Four buttons of 25 need 100 pixels and the bar has 60. They start at 0, 25, 50 and 75, so
    // the third shows 60 - 50 = 10 pixels and the fourth lies outside.
    bar.resize(60, 24);
    QList<ToolButton *> buttons;
    for (int i = 0; i < 4; ++i)
        buttons << new ToolButton(&bar);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    // Same row, no wrapping; the third is cut at the edge, the fourth is not seen at all.
    for (ToolButton *button : buttons)
        QCOMPARE(button->y(), 0);
    QCOMPARE(buttons[3]->x(), 75);
    QVERIFY(buttons[3]->visibleRegion().isEmpty());
    QCOMPARE(buttons[2]->visibleRegion().boundingRect().width(), 10);
}

void TestToolBar::hiddenButtonClosesUp_data() {
    QTest::addColumn<bool>("shown");
    QTest::newRow("bar on screen") << true;
    // In a bar that is not shown isVisible() is false for the children too, so the layout has to
    // tell a button hidden on purpose from one that merely has an unshown parent.
    QTest::newRow("bar not shown") << false;
}

void TestToolBar::hiddenButtonClosesUp() {
    QFETCH(bool, shown);
    ToolBar bar;
    bar.resize(200, 24);
    auto *first = new ToolButton(&bar);
    auto *open = new ToolButton(&bar);
    open->setFixedWidth(39);
    auto *play = new ToolButton(&bar);
    if (shown) {
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
    }
    // The positions are compared right after each change with no event processing between, so the
    // bar must have placed its children by then. 64 is 25 + 39.
    QCOMPARE(open->x(), 25);
    QCOMPARE(play->x(), 64);

    // Hiding the first button moves the others left by its 25 pixels, and showing it again brings
    // it back to the front of the row.
    first->hide();
    QCOMPARE(open->x(), 0);
    QCOMPARE(play->x(), 39);
    first->show();
    QCOMPARE(first->x(), 0);
    QCOMPARE(open->x(), 25);
    QCOMPARE(play->x(), 64);
}

QTEST_MAIN(TestToolBar)
#include "tst_toolbar.moc"
