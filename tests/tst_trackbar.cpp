/*
 * Checks that TrackBar keeps its range, position and inner QSlider in step, and when it emits
 * changed(). The table test replays a sequence of setter calls and compares the final state and
 * the number of signals. The remaining tests act on the slider itself with keys, a mouse click and
 * resizes.
 */
#include "platform/TrackBar.h"

#include <QSignalSpy>
#include <QSlider>
#include <QTest>

using platform::TrackBar;

// One setter call of a sequence: which property and the value.
struct Step {
    char what; // 'n' min, 'x' max, 'p' position
    int value;
};
Q_DECLARE_METATYPE(QList<Step>)

class TestTrackBar : public QObject {
    Q_OBJECT
private slots:
    void setters_data();
    void setters();
    void userStepsFireEachTime();
    void verticalHasMaxAtTop();
    void sliderFillsBar();
};

// The maximum stays at least one above the minimum, and a position pushed out by a new limit moves
// to that limit. The last column counts changed() over the whole sequence.
void TestTrackBar::setters_data() {
    QTest::addColumn<QList<Step>>("steps");
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("changes");

    // Starting from min 0, max 10, position 0.
    QTest::newRow("set same") << QList<Step>{{'p', 0}} << 0 << 10 << 0 << 0;
    QTest::newRow("set inside") << QList<Step>{{'p', 4}} << 0 << 10 << 4 << 1;
    QTest::newRow("set inside twice") << QList<Step>{{'p', 4}, {'p', 4}} << 0 << 10 << 4 << 1;
    QTest::newRow("clamp above") << QList<Step>{{'p', 99}} << 0 << 10 << 10 << 1;
    // The requested value is compared before clamping: 11 differs from 10, so changed() fires a
    // second time although the position stays 10. Setting 4 twice fires once.
    QTest::newRow("clamp equal to old still fires")
        << QList<Step>{{'p', 10}, {'p', 11}} << 0 << 10 << 10 << 2;
    QTest::newRow("clamp below equal to old") << QList<Step>{{'p', -5}} << 0 << 10 << 0 << 1;
    // One signal for the move to 8, and one when the new maximum pulls the position down to 5.
    QTest::newRow("max below position lowers it") << QList<Step>{{'p', 8}, {'x', 5}} << 0 << 5 << 5 << 2;
    QTest::newRow("max above position quiet") << QList<Step>{{'p', 3}, {'x', 50}} << 0 << 50 << 3 << 1;
    QTest::newRow("max same quiet") << QList<Step>{{'x', 10}} << 0 << 10 << 0 << 0;
    // Raising the minimum to 3 lifts the position from 0 to 3, the one signal. The maximum of 1
    // then becomes 3 + 1 = 4, which leaves the position alone.
    QTest::newRow("max at least min+1") << QList<Step>{{'n', 3}, {'x', 1}} << 3 << 4 << 3 << 1;
    QTest::newRow("max zero") << QList<Step>{{'x', 0}} << 0 << 1 << 0 << 0;
    QTest::newRow("min above position raises it") << QList<Step>{{'n', 6}} << 6 << 10 << 6 << 1;
    // 20 is cut to one below the maximum, 9, and the position rises with it.
    QTest::newRow("min kept below max") << QList<Step>{{'n', 20}} << 9 << 10 << 9 << 1;
}

void TestTrackBar::setters() {
    QFETCH(QList<Step>, steps);
    TrackBar bar;
    QSignalSpy spy(&bar, &TrackBar::changed);
    for (const Step &step : steps) {
        if (step.what == 'n')
            bar.setMin(step.value);
        else if (step.what == 'x')
            bar.setMax(step.value);
        else
            bar.setPosition(step.value);
    }
    QTEST(bar.min(), "min");
    QTEST(bar.max(), "max");
    QTEST(bar.position(), "position");
    QTEST(int(spy.count()), "changes");
    // The slider has to agree after programmatic changes too, or the next user step would start
    // from a stale value.
    QCOMPARE(bar.slider()->minimum(), bar.min());
    QCOMPARE(bar.slider()->maximum(), bar.max());
    QCOMPARE(bar.slider()->value(), bar.position());
}

void TestTrackBar::userStepsFireEachTime() {
    TrackBar bar;
    bar.resize(200, 30);
    bar.setMax(100);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    QSignalSpy spy(&bar, &TrackBar::changed);
    QList<int> seen;
    // Reads the position from inside the signal, so it must already hold the new value when
    // changed() is emitted.
    connect(&bar, &TrackBar::changed, &bar, [&] { seen << bar.position(); });

    for (int i = 0; i < 3; ++i)
        QTest::keyClick(bar.slider(), Qt::Key_Right);
    QCOMPARE(seen, (QList<int>{1, 2, 3}));
    // End jumps from 3 to 100 in one step and adds a single signal to the three from the arrow
    // key.
    QTest::keyClick(bar.slider(), Qt::Key_End);
    QCOMPARE(bar.position(), 100);
    QCOMPARE(spy.count(), 4);
}

void TestTrackBar::verticalHasMaxAtTop() {
    TrackBar bar;
    bar.setOrientation(Qt::Vertical);
    bar.resize(30, 200);
    bar.setMax(100);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    // At position 0 the handle sits at the bottom, so y 5 of 200 is on the groove above it. With
    // the maximum at the bottom the handle would be up here instead.
    QTest::mouseClick(bar.slider(), Qt::LeftButton, {}, QPoint(15, 5));
    // A click on the groove pages towards the click: up, so the position grows.
    QVERIFY(bar.position() > 0);
}

void TestTrackBar::sliderFillsBar() {
    QWidget parent;
    auto *bar = new TrackBar(&parent);
    bar->setGeometry(10, 20, 150, 24);
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    QCOMPARE(bar->slider()->geometry(), QRect(0, 0, 150, 24));
    bar->resize(90, 30);
    QCOMPARE(bar->slider()->geometry(), QRect(0, 0, 90, 30));
    QCOMPARE(bar->slider()->tickPosition(), QSlider::NoTicks);
}

QTEST_MAIN(TestTrackBar)
#include "tst_trackbar.moc"
