/*
 * Checks how a modal form ends, how a link label reacts to a click, and which window a new box is
 * placed above. The form tests build a Box, give runModal a lambda that acts as the user, and
 * compare the value showModal returned with what the lambda recorded while the form was open. A
 * FakeDialogs object, made before each test and dropped after it, supplies the script that runs
 * the modal loop, so it has to exist before showModal is called. The owner tests run no loop and
 * look at the window state makeTransient leaves.
 */
#include "platform/Dialogs.h"
#include "platform/ModalForm.h"
#include "support/FakeDialogs.h"
#include "support/TestMain.h"

#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <functional>
#include <memory>

using namespace platform;

namespace {

// Returned by runModal when the user's part left the form open, so getting it back shows that
// nothing in the form ended the loop. It has to differ from mrCancel, or the two outcomes would
// look alike.
constexpr int kEndedByTest = 99;

// The click handlers capture this, so a Box must stay where it was built. Only cancel gets a modal
// result; ok is left without one to serve as the contrast.
struct Box {
    ModalForm form;
    // Children of form, which deletes them; these pointers own nothing.
    QLineEdit *edit = nullptr;
    Button *ok = nullptr;
    Button *cancel = nullptr;
    int okClicks = 0;
    int cancelClicks = 0;
    // Stays -1 if the cancel handler does not run, so a missing click cannot pass for a result
    // seen in time.
    int resultInCancelClick = -1;

    Box() {
        auto *layout = new QVBoxLayout(&form);
        edit = new QLineEdit(&form);
        ok = new Button(&form);
        ok->setText(QStringLiteral("确定(&Y)"));
        cancel = new Button(&form);
        cancel->setText(QStringLiteral("取消(&C)"));
        cancel->setModalResult(mrCancel);
        layout->addWidget(edit);
        layout->addWidget(ok);
        layout->addWidget(cancel);
        QObject::connect(ok, &QPushButton::clicked, &form, [this] { ++okClicks; });
        QObject::connect(cancel, &QPushButton::clicked, &form, [this] {
            ++cancelClicks;
            // Read inside the handler because the order of result and handler can no longer be
            // told once showModal has returned.
            resultInCancelClick = form.modalResult();
        });
    }
};

} // namespace

class TestModalForm : public QObject {
    Q_OBJECT

private slots:
    // A new fake for each test keeps the script, the recorded URLs and the call count from
    // carrying over.
    void init() { m_dialogs = std::make_unique<FakeDialogs>(); }
    void cleanup() { m_dialogs.reset(); }

    void escapeDoesNothing();
    void titleBarCloseGivesCancel();
    void buttonEndsWithItsResult();
    void buttonWithoutResultKeepsFormOpen();
    void enterClicksOnlyFocusedButton_data();
    void enterClicksOnlyFocusedButton();
    void urlLabelOpensLink_data();
    void urlLabelOpensLink();
    void transientForOwner_data();
    void transientForOwner();
    void transientForOpenModalWhenNoneIsActive();

private:
    // Runs the form's real modal loop through the seam; whileOpen plays the user, and the
    // form is ended with kEndedByTest if it is still open afterwards.
    int runModal(ModalForm &form, std::function<void()> whileOpen) {
        // Copies whileOpen but refers to form, so the script is good only as long as the form
        // lives.
        m_dialogs->script = [&form, whileOpen](QDialog &dialog) {
            // Queued before exec() starts, the timer fires once the loop handles events, so
            // whileOpen runs with the form open. Using the dialog as context drops the call if the
            // dialog is destroyed first.
            QTimer::singleShot(0, &dialog, [&form, whileOpen] {
                QVERIFY(QTest::qWaitForWindowExposed(&form));
                whileOpen();
                // A form that whileOpen has already ended keeps its own result.
                if (form.isVisible())
                    form.setModalResult(kEndedByTest);
            });
            return dialog.exec();
        };
        return form.showModal();
    }

    std::unique_ptr<FakeDialogs> m_dialogs;
};

void TestModalForm::escapeDoesNothing() {
    Box box;
    // Recorded inside the loop, since the form is hidden after showModal returns whatever Escape
    // did.
    bool openAfterEsc = false;
    const int result = runModal(box.form, [&] {
        // A key sent to a child reaches the dialog only if the child leaves it unhandled, so both
        // routes are tried.
        QTest::keyClick(&box.form, Qt::Key_Escape);
        QTest::keyClick(box.edit, Qt::Key_Escape);
        openAfterEsc = box.form.isVisible();
    });
    QVERIFY(openAfterEsc);
    QCOMPARE(result, kEndedByTest);
    QCOMPARE(box.cancelClicks, 0);
}

void TestModalForm::titleBarCloseGivesCancel() {
    Box box;
    const int result = runModal(box.form, [&] { box.form.close(); });
    QCOMPARE(result, mrCancel);
    QCOMPARE(box.form.modalResult(), mrCancel);
    QCOMPARE(m_dialogs->execModalCalls, 1);
}

void TestModalForm::buttonEndsWithItsResult() {
    Box box;
    const int result = runModal(box.form, [&] { QTest::mouseClick(box.cancel, Qt::LeftButton); });
    QCOMPARE(result, mrCancel);
    QCOMPARE(box.cancelClicks, 1);
    // The form's result was set before the click handler ran.
    QCOMPARE(box.resultInCancelClick, mrCancel);
}

void TestModalForm::buttonWithoutResultKeepsFormOpen() {
    Box box;
    bool openAfterClick = false;
    const int result = runModal(box.form, [&] {
        // click() emits the signal without needing mouse or focus, which leaves the missing modal
        // result as the one thing tested.
        box.ok->click();
        openAfterClick = box.form.isVisible();
    });
    QVERIFY(openAfterClick);
    QCOMPARE(box.okClicks, 1);
    QCOMPARE(result, kEndedByTest);
}

void TestModalForm::enterClicksOnlyFocusedButton_data() {
    QTest::addColumn<QString>("focus");
    // Clicks expected for one key press; the test doubles the number when the form stays open for
    // a second key.
    QTest::addColumn<int>("okClicks");
    QTest::addColumn<int>("result");

    QTest::newRow("line edit") << QStringLiteral("edit") << 0 << kEndedByTest;
    QTest::newRow("button without result") << QStringLiteral("ok") << 1 << kEndedByTest;
    QTest::newRow("cancel button") << QStringLiteral("cancel") << 0 << mrCancel;
}

void TestModalForm::enterClicksOnlyFocusedButton() {
    QFETCH(QString, focus);
    QFETCH(int, okClicks);
    QFETCH(int, result);

    Box box;
    QWidget *target = focus == QLatin1String("edit") ? static_cast<QWidget *>(box.edit)
                      : focus == QLatin1String("ok") ? static_cast<QWidget *>(box.ok)
                                                     : static_cast<QWidget *>(box.cancel);
    bool focused = false;
    const int ended = runModal(box.form, [&] {
        // Focus is reported only within the active window. Returning early leaves focused false,
        // which the check after the loop turns into a failure, while runModal still ends the form.
        if (!QTest::qWaitForWindowActive(&box.form))
            return;
        target->setFocus();
        focused = QApplication::focusWidget() == target;
        QTest::keyClick(target, Qt::Key_Return);
        // Qt has separate codes for the main Return key and the keypad Enter. The second is sent
        // only if the first left the form open.
        if (box.form.isVisible())
            QTest::keyClick(target, Qt::Key_Enter);
    });
    QVERIFY(focused);
    // For "ok" the form survives both keys, giving 1 * 2 = 2 clicks; for "cancel" the first key
    // ends it and the count stays 0 * 1 = 0.
    QCOMPARE(box.okClicks, okClicks * (result == kEndedByTest ? 2 : 1));
    QCOMPARE(ended, result);
    QCOMPARE(box.cancelClicks, result == mrCancel ? 1 : 0);
}

void TestModalForm::urlLabelOpensLink_data() {
    QTest::addColumn<bool>("opens");
    QTest::newRow("opened") << true;
    QTest::newRow("shell failed") << false;
}

void TestModalForm::urlLabelOpensLink() {
    QFETCH(bool, opens);
    m_dialogs->openUrlResult = opens;
    UrlLabel label;
    label.setText(QStringLiteral("www.example.org"));
    label.setUrl(QStringLiteral("http://www.example.org/"));
    // No layout sizes the label, and mouseClick aims at the centre of its rectangle.
    label.resize(120, 20);
    const QColor unvisited = label.palette().color(QPalette::WindowText);

    QTest::mouseClick(&label, Qt::LeftButton);

    QCOMPARE(m_dialogs->openedUrls, QList<QUrl>{QUrl(QStringLiteral("http://www.example.org/"))});
    QCOMPARE(label.visited(), opens);
    QCOMPARE(label.palette().color(QPalette::WindowText) != unvisited, opens);
    QVERIFY(label.font().underline());
    QCOMPARE(label.cursor().shape(), Qt::PointingHandCursor);
}

void TestModalForm::transientForOwner_data() {
    QTest::addColumn<bool>("stayOnTop");
    QTest::addColumn<bool>("fullScreen");
    QTest::addColumn<bool>("explicitOwner");
    QTest::addColumn<bool>("active");

    QTest::newRow("active window") << false << false << false << true;
    QTest::newRow("given owner") << false << false << true << true;
    QTest::newRow("stay-on-top owner") << true << false << false << true;
    QTest::newRow("full-screen owner") << false << true << true << true;
    // Another program has the focus: the box still goes above the main window.
    QTest::newRow("stay-on-top, not active") << true << false << false << false;
    QTest::newRow("full-screen, not active") << false << true << false << false;
}

// A box must never open beneath its owner.
void TestModalForm::transientForOwner() {
    QFETCH(bool, stayOnTop);
    QFETCH(bool, fullScreen);
    QFETCH(bool, explicitOwner);
    QFETCH(bool, active);

    QWidget owner;
    // Set before showing, because changing the flags of a visible window hides it.
    owner.setWindowFlag(Qt::WindowStaysOnTopHint, stayOnTop);
    if (fullScreen)
        owner.showFullScreen();
    else
        owner.show();
    QApplication::setActiveWindow(&owner);
    QVERIFY(QTest::qWaitForWindowActive(&owner));
    if (!active) {
        // Stands in for focus being in another program; the check makes sure the row does not
        // silently repeat the active case.
        QApplication::setActiveWindow(nullptr);
        QVERIFY(!QApplication::activeWindow());
    }

    ModalForm box;
    makeTransient(&box, explicitOwner ? &owner : nullptr);

    // The transient parent belongs to the QWindow, so makeTransient must have created the native
    // window although the box was not shown.
    QVERIFY(box.windowHandle());
    QCOMPARE(box.windowHandle()->transientParent(), owner.windowHandle());
    // A full-screen owner counts as well: in "full-screen owner" stayOnTop is false and fullScreen
    // true, so the box is still expected to carry the flag.
    QCOMPARE(bool(box.windowFlags() & Qt::WindowStaysOnTopHint), stayOnTop || fullScreen);
}

// Two windows are visible and neither is active. The box must attach to the open modal form rather
// than to main, or it could end up beneath that form.
void TestModalForm::transientForOpenModalWhenNoneIsActive() {
    QWidget main;
    main.setWindowFlag(Qt::WindowStaysOnTopHint);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    ModalForm open(&main);
    open.setWindowModality(Qt::ApplicationModal);
    open.show();
    QVERIFY(QTest::qWaitForWindowExposed(&open));
    QApplication::setActiveWindow(nullptr);
    QVERIFY(!QApplication::activeWindow());

    ModalForm box;
    makeTransient(&box);

    QVERIFY(box.windowHandle());
    QCOMPARE(box.windowHandle()->transientParent(), open.windowHandle());
}

QUILLOW_TEST_MAIN(TestModalForm)
#include "tst_modalform.moc"
