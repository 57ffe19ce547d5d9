/*
 * Tests how aligned children share out their parent's area and when Panel::resized is emitted.
 * Window builds one nested tree that nearly all tests use, and the expected rectangles follow from
 * its sizes: form 600 by 450, list 169 wide, tool bar 30 and status bar 27 high. The tests then
 * hide, show or resize parts and compare geometry straight away, without running the event loop in
 * between.
 */
#include "platform/Align.h"
#include "platform/Form.h"
#include "support/TestMain.h"

#include <QSignalSpy>
#include <memory>

using namespace platform;

namespace {

// The parent owns the panel. Only the size across the aligned edge lasts: list asks for 169 by 10
// and ends up 169 by 450.
Panel *panel(QWidget *parent, const char *name, Align align, QSize size = {50, 50}) {
    auto *p = new Panel(parent);
    p->setObjectName(QLatin1String(name));
    p->resize(size);
    setAlign(p, align);
    return p;
}

// The player's window: a play list on the left, and the main area with a tool bar on top, the
// movie, and a status bar (border 2) that holds a left, a right and a middle part.
struct Window {
    // Held by value, so its destructor deletes the whole tree and the pointers below need no
    // cleanup.
    Form form;
    Panel *list = nullptr;
    Panel *main = nullptr;
    Panel *movie = nullptr;
    QWidget *toolBar = nullptr;
    Panel *status = nullptr;
    Panel *statusLeft = nullptr;
    Panel *statusRight = nullptr;
    Panel *statusMid = nullptr;

    Window() {
        list = panel(&form, "list", Align::Left, {169, 10});
        main = panel(&form, "main", Align::Client);
        // Child order differs from the alignment order on purpose.
        status = panel(main, "status", Align::Bottom, {10, 27});
        status->setBorderWidth(2);
        movie = panel(main, "movie", Align::Client);
        toolBar = new QWidget(main);
        toolBar->resize(10, 30);
        // A plain QWidget aligned by property text, while the panels go through setAlign; both
        // ways must work in the same parent.
        toolBar->setProperty("align", QStringLiteral("alTop"));
        // Again created ahead of its siblings, though as the client it must get only what right
        // and left leave over.
        statusMid = panel(status, "statusMid", Align::Client);
        statusRight = panel(status, "statusRight", Align::Right, {93, 10});
        statusLeft = panel(status, "statusLeft", Align::Left, {247, 10});
        form.resize(600, 450);
        // Lays the tree out while the form has never been shown, a state that some rows test as it
        // is.
        alignChildren(&form);
    }
};

} // namespace

class TestAlign : public QObject {
    Q_OBJECT

private slots:
    void alignFromProperty_data();
    void alignFromProperty();
    void treeGeometry_data();
    void treeGeometry();
    void showHideRealignsAtOnce_data();
    void showHideRealignsAtOnce();
    void resizedOncePerChange();
    void borderWidthInsets();
};

void TestAlign::alignFromProperty_data() {
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<Align>("align");

    QTest::newRow("none") << QVariant(QStringLiteral("alNone")) << Align::None;
    QTest::newRow("top") << QVariant(QStringLiteral("alTop")) << Align::Top;
    // The one row that passes a QByteArray, so alignOf has to accept both string types.
    QTest::newRow("bottom") << QVariant(QByteArray("alBottom")) << Align::Bottom;
    QTest::newRow("left") << QVariant(QStringLiteral("alLeft")) << Align::Left;
    QTest::newRow("right") << QVariant(QStringLiteral("alRight")) << Align::Right;
    QTest::newRow("client") << QVariant(QStringLiteral("alClient")) << Align::Client;
    QTest::newRow("unknown") << QVariant(QStringLiteral("alCustom")) << Align::None;
    // Setting an invalid QVariant leaves the widget without the property, which must count as no
    // alignment, just like an unknown name.
    QTest::newRow("missing") << QVariant() << Align::None;
}

void TestAlign::alignFromProperty() {
    QFETCH(QVariant, value);
    QFETCH(Align, align);
    QWidget widget;
    widget.setProperty("align", value);
    QCOMPARE(alignOf(&widget), align);
}

void TestAlign::treeGeometry_data() {
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("listVisible");
    QTest::addColumn<QRect>("main");
    QTest::addColumn<QRect>("statusRight");
    QTest::addColumn<QRect>("statusMid");

    // The list takes 169 of 600 and leaves 431.
    const QRect withList(169, 0, 431, 450);
    const QRect withoutList(0, 0, 600, 450);
    // Inside its border the status bar runs from 2 to 429. The right part starts at 429 - 93 =
    // 336, the left one ends at 2 + 247 = 249, and the middle gets the 87 between them. The height
    // is 27 - 2 * 2 = 23.
    QTest::newRow("never shown") << false << true << withList << QRect(336, 2, 93, 23)
                                 << QRect(249, 2, 87, 23);
    QTest::newRow("never shown, list hidden")
        << false << false << withoutList << QRect(505, 2, 93, 23) << QRect(249, 2, 256, 23);
    QTest::newRow("shown") << true << true << withList << QRect(336, 2, 93, 23) << QRect(249, 2, 87, 23);
    QTest::newRow("shown, list hidden")
        << true << false << withoutList << QRect(505, 2, 93, 23) << QRect(249, 2, 256, 23);
}

void TestAlign::treeGeometry() {
    QFETCH(bool, shown);
    QFETCH(bool, listVisible);
    QFETCH(QRect, main);
    QFETCH(QRect, statusRight);
    QFETCH(QRect, statusMid);

    Window w;
    if (shown) {
        w.form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w.form));
    }
    // Changed after the first layout, so the rectangles below also prove that hiding the list
    // aligns the tree again, whether or not the form is on screen.
    w.list->setVisible(listVisible);

    const int width = main.width();
    if (listVisible)
        QCOMPARE(w.list->geometry(), QRect(0, 0, 169, 450));
    QCOMPARE(w.main->geometry(), main);
    QCOMPARE(w.toolBar->geometry(), QRect(0, 0, width, 30));
    QCOMPARE(w.status->geometry(), QRect(0, 423, width, 27));
    // The height is what the bars leave: 450 - 30 - 27 = 393.
    QCOMPARE(w.movie->geometry(), QRect(0, 30, width, 393));
    QCOMPARE(w.statusLeft->geometry(), QRect(2, 2, 247, 23));
    QCOMPARE(w.statusRight->geometry(), statusRight);
    QCOMPARE(w.statusMid->geometry(), statusMid);
}

void TestAlign::showHideRealignsAtOnce_data() {
    QTest::addColumn<bool>("shown");
    QTest::newRow("never shown") << false;
    QTest::newRow("shown") << true;
}

void TestAlign::showHideRealignsAtOnce() {
    QFETCH(bool, shown);
    Window w;
    if (shown) {
        w.form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w.form));
    }
    // The spies start after the form is shown, so resizes caused by showing it are not counted.
    QSignalSpy mainResized(w.main, &Panel::resized);
    QSignalSpy movieResized(w.movie, &Panel::resized);
    int mainWidthSeen = -1;
    // Reads the width inside the signal: a slot must already see the new geometry, not the old
    // one.
    connect(w.main, &Panel::resized, this, [&] { mainWidthSeen = w.main->width(); });

    w.list->hide();
    // Exactly one signal, and already there when hide() returns. A second layout pass with a
    // passing wrong size would raise the count.
    QCOMPARE(mainResized.count(), 1);
    QCOMPARE(mainWidthSeen, 600);
    QCOMPARE(movieResized.count(), 1);
    QCOMPARE(w.movie->width(), 600);

    w.list->show();
    QCOMPARE(mainResized.count(), 2);
    QCOMPARE(w.main->geometry(), QRect(169, 0, 431, 450));
    QCOMPARE(w.movie->width(), 431);

    // The status bar going away gives its height to the movie.
    w.status->hide();
    // 393 + 27 = 420, while the top stays at 30 below the tool bar.
    QCOMPARE(w.movie->geometry(), QRect(0, 30, 431, 420));
    // Hiding a child of main changes only the space inside it, so main itself must not report a
    // resize.
    QCOMPARE(mainResized.count(), 2);
}

void TestAlign::resizedOncePerChange() {
    Window w;
    w.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.form));
    QSignalSpy movieResized(w.movie, &Panel::resized);

    // Aligning a tree that is already in place must change nothing and so emit nothing.
    alignChildren(&w.form);
    QCOMPARE(movieResized.count(), 0);

    w.form.resize(700, 450);
    QCOMPARE(movieResized.count(), 1);
    // The list keeps its 169, so the movie gets all of the added width: 700 - 169 = 531.
    QCOMPARE(w.movie->geometry(), QRect(0, 30, 531, 393));
    // Taller only: the movie grows, the status bar just moves.
    QSignalSpy statusResized(w.status, &Panel::resized);
    w.form.resize(700, 500);
    QCOMPARE(movieResized.count(), 2);
    // Moving from y 423 to 500 - 27 = 473 at the same size is no resize.
    QCOMPARE(statusResized.count(), 0);
    QCOMPARE(w.status->geometry(), QRect(0, 473, 531, 27));
}

void TestAlign::borderWidthInsets() {
    Window w;
    // No alignChildren call follows, so the setter itself has to lay the children out again. The
    // height inside drops to 27 - 2 * 4 = 19.
    w.status->setBorderWidth(4);
    QCOMPARE(w.statusLeft->geometry(), QRect(4, 4, 247, 19));
    QCOMPARE(w.statusRight->geometry(), QRect(431 - 4 - 93, 4, 93, 19));
}

QUILLOW_TEST_MAIN(TestAlign)
#include "tst_align.moc"
