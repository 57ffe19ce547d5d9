/*
 * Tests Form as a top-level window and as one embedded in another: outer bounds, border and
 * stacking styles, centring and window state. Much of it turns on two signals: handleRecreated,
 * sent when a style change replaces the window, and shown, which comes on the first show and again
 * after a replacement. Signal spies are mostly attached after the first show, so their counts
 * cover only what the test does next. Tests that depend on a real frame wait until the window is
 * exposed before they measure or change anything.
 */
#include "platform/Form.h"
#include "support/TestMain.h"

#include <QScreen>
#include <QSignalSpy>

using namespace platform;

// Lets the two enums be column types in the data tables.
Q_DECLARE_METATYPE(platform::BorderStyle)
Q_DECLARE_METATYPE(platform::FormStyle)

namespace {

// Counts the state change events that reach a form, which shows whether a repeated request causes
// a second change.
class StateChangeCounter final : public QObject {
public:
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::WindowStateChange)
            ++count;
        // Returning false passes the event on, so the form still handles it.
        return false;
    }
};

} // namespace

class TestForm : public QObject {
    Q_OBJECT

private slots:
    void outerBounds_data();
    void outerBounds();
    void styleChangeReplacesWindow_data();
    void styleChangeReplacesWindow();
    void sameStyleKeepsWindow();
    void keepAboveOverridesFormStyle_data();
    void keepAboveOverridesFormStyle();
    void embeddedOnShow();
    void embeddedIgnoresFrameStyles();
    void centredOnFirstShow();
    void windowState();
};

void TestForm::outerBounds_data() {
    QTest::addColumn<bool>("shown");
    QTest::newRow("hidden") << false;
    QTest::newRow("shown") << true;
}

void TestForm::outerBounds() {
    QFETCH(bool, shown);
    Form form;
    if (shown) {
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
    }
    // Outer sizes include the frame. The same numbers must hold for a hidden form, whose frame is
    // not on screen yet.
    form.setBounds(40, 30, 320, 240);
    QCOMPARE(form.left(), 40);
    QCOMPARE(form.top(), 30);
    QCOMPARE(form.outerWidth(), 320);
    QCOMPARE(form.outerHeight(), 240);

    // Each single setter must leave the other three values alone, so position and size are checked
    // again after the changes.
    form.setLeft(100);
    QCOMPARE(form.left(), 100);
    QCOMPARE(form.top(), 30);
    form.setTop(80);
    QCOMPARE(form.top(), 80);
    form.setOuterWidth(500);
    QCOMPARE(form.outerWidth(), 500);
    QCOMPARE(form.outerHeight(), 240);
    form.setOuterHeight(400);
    QCOMPARE(form.outerHeight(), 400);
    // Qt's own measure has to agree with the form's: 500 by 400 with the frame.
    QCOMPARE(form.frameGeometry().size(), QSize(500, 400));
    QCOMPARE(QPoint(form.left(), form.top()), QPoint(100, 80));
}

void TestForm::styleChangeReplacesWindow_data() {
    QTest::addColumn<BorderStyle>("border");
    QTest::addColumn<FormStyle>("style");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<int>("flag");

    // A row changes either the border or the form style and leaves the other at its default, so
    // just one of the two setters should replace the window.
    QTest::newRow("no border, shown")
        << BorderStyle::bsNone << FormStyle::fsNormal << true << int(Qt::FramelessWindowHint);
    QTest::newRow("no border, hidden")
        << BorderStyle::bsNone << FormStyle::fsNormal << false << int(Qt::FramelessWindowHint);
    QTest::newRow("dialog frame") << BorderStyle::bsDialog << FormStyle::fsNormal << true << int(Qt::Dialog);
    QTest::newRow("stay on top") << BorderStyle::bsSizeable << FormStyle::fsStayOnTop << true
                                 << int(Qt::WindowStaysOnTopHint);
}

void TestForm::styleChangeReplacesWindow() {
    QFETCH(BorderStyle, border);
    QFETCH(FormStyle, style);
    QFETCH(bool, shown);
    QFETCH(int, flag);

    Form form;
    form.setBounds(50, 60, 400, 300);
    if (shown) {
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
    }
    // The client area, without the frame. It is the part that can be compared across a change that
    // removes or swaps the frame.
    const QRect client = form.geometry();
    // Attached after the first show, so that show is not counted.
    QSignalSpy recreated(&form, &Form::handleRecreated);
    QSignalSpy onShow(&form, &Form::shown);

    form.setBorderStyle(border);
    form.setFormStyle(style);

    QCOMPARE(recreated.count(), 1);
    // A visible form comes back by itself and sends shown once more. A hidden one stays hidden and
    // sends it only at the show() below.
    QCOMPARE(onShow.count(), shown ? 1 : 0);
    QCOMPARE(form.isVisible(), shown);
    // Compares all bits of the flag, because Qt::Dialog also contains the bit of Qt::Window and a
    // plain test for non-zero would accept an ordinary window.
    QVERIFY((form.windowFlags() & Qt::WindowFlags(flag)) == Qt::WindowFlags(flag));
    QCOMPARE(form.borderStyle(), border);
    QCOMPARE(form.formStyle(), style);
    QCOMPARE(form.geometry(), client);

    if (!shown) {
        form.show();
        QCOMPARE(onShow.count(), 1);
    }
}

void TestForm::sameStyleKeepsWindow() {
    Form form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Set before the spy is attached, to see below whether it survives a replaced window.
    form.setVclWindowState(WindowState::wsMaximized);
    QSignalSpy recreated(&form, &Form::handleRecreated);

    // Both values are the ones the form already has, so nothing may be replaced.
    form.setBorderStyle(BorderStyle::bsSizeable);
    form.setFormStyle(FormStyle::fsNormal);
    QCOMPARE(recreated.count(), 0);

    form.setFormStyle(FormStyle::fsStayOnTop);
    QCOMPARE(recreated.count(), 1);
    QVERIFY(form.isVisible());
    QCOMPARE(form.vclWindowState(), WindowState::wsMaximized);
}

// Only a change of the hint the window ends up with replaces it.
void TestForm::keepAboveOverridesFormStyle_data() {
    QTest::addColumn<FormStyle>("style");
    QTest::addColumn<int>("recreations");
    // Two replacements, one for turning the hint on and one for turning it off. A form that is on
    // top by its own style keeps the hint throughout and needs none.
    QTest::newRow("normal stacking") << FormStyle::fsNormal << 2;
    QTest::newRow("already on top") << FormStyle::fsStayOnTop << 0;
}

void TestForm::keepAboveOverridesFormStyle() {
    QFETCH(FormStyle, style);
    QFETCH(int, recreations);
    Form form;
    form.setFormStyle(style);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QSignalSpy recreated(&form, &Form::handleRecreated);

    form.setKeepAbove(true);
    QVERIFY(form.keepAbove());
    QVERIFY(form.windowFlags() & Qt::WindowStaysOnTopHint);
    // Keeping above adds the hint without touching the stored form style.
    QCOMPARE(form.formStyle(), style);
    form.setKeepAbove(false);
    // Turning it off goes back to what the form style asks for, which need not be a window without
    // the hint.
    QCOMPARE(bool(form.windowFlags() & Qt::WindowStaysOnTopHint), style == FormStyle::fsStayOnTop);
    QCOMPARE(recreated.count(), recreations);
    QVERIFY(form.isVisible());

    // A style change while kept above stays above.
    form.setKeepAbove(true);
    // Whatever the row, the style is flipped and then ends at fsNormal, so the hint checked below
    // can come only from setKeepAbove.
    form.setFormStyle(style == FormStyle::fsNormal ? FormStyle::fsStayOnTop : FormStyle::fsNormal);
    form.setFormStyle(FormStyle::fsNormal);
    QVERIFY(form.windowFlags() & Qt::WindowStaysOnTopHint);
}

void TestForm::embeddedOnShow() {
    Form host;
    host.resize(300, 200);
    // Owned and deleted by host as its parent.
    auto *embedded = new Form(&host);
    QSignalSpy onShow(embedded, &Form::shown);
    QSignalSpy recreated(embedded, &Form::handleRecreated);

    host.show();
    QCOMPARE(onShow.count(), 1);
    embedded->hide();
    embedded->show();
    // Hiding and showing alone does not send the signal again; a replaced window has to come in
    // between.
    QCOMPARE(onShow.count(), 1);

    // Visible: OnShow again at once.
    host.setBorderStyle(BorderStyle::bsNone);
    // The embedded form reports a replacement although the style was changed on its host.
    QCOMPARE(recreated.count(), 1);
    QCOMPARE(onShow.count(), 2);

    // Hidden: OnShow the next time it comes on screen, and only then.
    embedded->hide();
    host.setFormStyle(FormStyle::fsStayOnTop);
    QCOMPARE(recreated.count(), 2);
    QCOMPARE(onShow.count(), 2);
    embedded->show();
    QCOMPARE(onShow.count(), 3);

    // Under a hidden window it is not on screen either.
    host.hide();
    host.setBorderStyle(BorderStyle::bsSizeable);
    QCOMPARE(onShow.count(), 3);
    // The embedded form was not hidden itself, so showing the host is enough to bring it on screen
    // and send the pending signal.
    host.show();
    QCOMPARE(onShow.count(), 4);
}

void TestForm::embeddedIgnoresFrameStyles() {
    Form host;
    auto *embedded = new Form(&host);
    embedded->setGeometry(10, 10, 100, 80);
    host.show();
    QSignalSpy onShow(embedded, &Form::shown);

    embedded->setBorderStyle(BorderStyle::bsDialog);
    embedded->setFormStyle(FormStyle::fsStayOnTop);
    // Border and stacking styles must not turn the child into a window of its own, nor move or
    // hide it.
    QVERIFY(!embedded->isWindow());
    QVERIFY(embedded->isVisible());
    QCOMPARE(embedded->geometry(), QRect(10, 10, 100, 80));
    // One signal for each of the two setters. The first show came before the spy.
    QCOMPARE(onShow.count(), 2);
}

void TestForm::centredOnFirstShow() {
    Form form;
    form.resize(300, 200);
    form.setScreenCenter(true);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QPoint centre = QGuiApplication::primaryScreen()->geometry().center();
    const QPoint formCentre(form.left() + form.outerWidth() / 2, form.top() + form.outerHeight() / 2);
    // Halving sizes and centres drops fractions, so the two points may lie up to 2 pixels apart,
    // counted as the sum of both axes.
    QVERIFY2((formCentre - centre).manhattanLength() <= 2,
             qPrintable(QStringLiteral("%1,%2").arg(formCentre.x()).arg(formCentre.y())));

    // Moved by the user, it stays where it is when shown again.
    form.setLeft(5);
    form.hide();
    // Centring applies to the first show only; if it ran again here, left() would no longer be 5.
    form.show();
    QCOMPARE(form.left(), 5);
}

void TestForm::windowState() {
    Form form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    StateChangeCounter changes;
    form.installEventFilter(&changes);

    form.setVclWindowState(WindowState::wsMaximized);
    // Asking for the state the form already has must not send a second event, so the count below
    // is 1.
    form.setVclWindowState(WindowState::wsMaximized);
    QCOMPARE(form.vclWindowState(), WindowState::wsMaximized);
    QCOMPARE(changes.count, 1);

    form.setVclWindowState(WindowState::wsNormal);
    QCOMPARE(form.vclWindowState(), WindowState::wsNormal);
    QCOMPARE(changes.count, 2);
}

QUILLOW_TEST_MAIN(TestForm)
#include "tst_form.moc"
