/*
 * Drives the address dialog through its static call GetWebAddress and checks its layout, which
 * addresses it accepts and what each way of closing it returns. Each test stores a script in the
 * FakeDialogs object; the script receives the open dialog, acts on its widgets and returns a modal
 * result. Only the last test has its script call exec(), so the others work on the dialog without
 * a modal loop. Refusals are counted through the messages that the same FakeDialogs object
 * records.
 */
#include "app/UWebAddress.h"
#include "platform/Application.h"
#include "support/FakeDialogs.h"
#include "support/TestMain.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QTimer>

namespace {

const QString kTitle = QStringLiteral("Quillow");
const QString kInvalid = QStringLiteral("输入的URL无效！");

// Types text into the open dialog's address box and confirms it.
void typeAndConfirm(TWebAddress &dialog, const QString &text) {
    dialog.edtWebAddress->setText(text);
    dialog.btnOk->click();
}

} // namespace

class TestWebAddress : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void layout();
    void confirm_data();
    void confirm();
    void refusalThenCorrection();
    void cancelReturnsEmpty_data();
    void cancelReturnsEmpty();
    void freshDialogEachCall();
    void realModalLoop();

private:
    std::unique_ptr<FakeDialogs> m_dialogs;
};

void TestWebAddress::init() {
    m_dialogs = std::make_unique<FakeDialogs>();
    // The refusal message takes its caption from this title, which confirm() compares.
    platform::Application::instance()->setTitle(kTitle);
}

void TestWebAddress::cleanup() {
    m_dialogs.reset();
    // The global is set only while a dialog is open: layout() finds it pointing at the form, and
    // it must be null again after every test.
    QCOMPARE(WebAddress, nullptr);
}

void TestWebAddress::layout() {
    m_dialogs->script = [](QDialog &dialog) {
        auto &form = static_cast<TWebAddress &>(dialog);
        // QCOMPARE leaves its function with a bare return when it fails, which a lambda returning
        // a modal result cannot contain. The inner void lambda takes that return, so a failed
        // check skips the remaining ones but the script still answers mrCancel.
        [&] {
            QCOMPARE(WebAddress, &form);
            QCOMPARE(form.windowTitle(), QStringLiteral("打开网络连接地址"));
            QCOMPARE(form.size(), QSize(498, 97));
            QCOMPARE(form.imgWebaddr->geometry(), QRect(16, 16, 33, 33));
            QVERIFY(!form.imgWebaddr->pixmap().isNull());
            QCOMPARE(form.edtWebAddress->geometry(), QRect(56, 22, 425, 21));
            QCOMPARE(form.btnOk->geometry(), QRect(318, 54, 75, 25));
            QCOMPARE(form.btnCancel->geometry(), QRect(406, 54, 75, 25));
            QCOMPARE(form.btnOk->text(), QStringLiteral("确定(&Y)"));
            QCOMPARE(form.btnCancel->text(), QStringLiteral("取消(&C)"));
            // OK carries no modal result, so a click does not close the dialog by itself; the text
            // has to be accepted first. Cancel carries its own.
            QCOMPARE(form.btnOk->modalResult(), platform::mrNone);
            QCOMPARE(form.btnCancel->modalResult(), platform::mrCancel);
            const QString hint = QStringLiteral("输入计算机或网络上flash文件的URL或路，文件后缀名为.wsf");
            QCOMPARE(form.imgWebaddr->toolTip(), hint);
            QCOMPARE(form.edtWebAddress->toolTip(), hint);
            QVERIFY(form.edtWebAddress->text().isEmpty());
            // Tab order runs from OK to Cancel to the address box, and the focus starts on OK
            // rather than on the box.
            QCOMPARE(form.btnOk->nextInFocusChain(), form.btnCancel);
            QCOMPARE(form.btnCancel->nextInFocusChain(), form.edtWebAddress);
            QCOMPARE(form.focusWidget(), form.btnOk);
        }();
        return platform::mrCancel;
    };
    TWebAddress::GetWebAddress();
}

void TestWebAddress::confirm_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("accepted"); // null: refused

    QTest::newRow("URL with blanks") << "  http://x/movie.SWF  "
                                     << "http://x/movie.SWF";
    // Only the ends are trimmed: the tab and the line break go, while the blank inside "a b.swf"
    // stays.
    QTest::newRow("control characters") << "\t/films/a b.swf\r\n"
                                        << "/films/a b.swf";
    QTest::newRow("file name") << "movie.swf"
                               << "movie.swf";
    QTest::newRow("mixed case") << "C:\\films\\Movie.Swf"
                                << "C:\\films\\Movie.Swf";
    QTest::newRow("extension only") << ".swf"
                                    << ".swf";
    // The text has to end in the extension: here ".swf" is followed by "?id=1", so the address is
    // refused although the path names a movie.
    QTest::newRow("query string") << "http://x/movie.swf?id=1" << QString();
    QTest::newRow("no extension") << "http://host.com/page" << QString();
    QTest::newRow("dot in a folder") << "C:\\films.swf\\movie" << QString();
    QTest::newRow("dot before a colon") << "movie.swf:1" << QString();
    QTest::newRow("longer extension") << "movie.swfx" << QString();
    QTest::newRow("empty") << "" << QString();
    QTest::newRow("blanks only") << "   " << QString();
}

void TestWebAddress::confirm() {
    QFETCH(QString, typed);
    QFETCH(QString, accepted);

    // Both values are taken inside the script, because the dialog is already destroyed when
    // GetWebAddress returns.
    bool stillOpen = false;
    QString textAfter;
    m_dialogs->script = [&](QDialog &dialog) {
        auto &form = static_cast<TWebAddress &>(dialog);
        typeAndConfirm(form, typed);
        // A result of 0 means that no button has closed the dialog; an accepted text makes it
        // nonzero.
        stillOpen = form.result() == 0;
        textAfter = form.edtWebAddress->text();
        return platform::mrCancel; // the title bar's close box, when the text was refused
    };

    const QString result = TWebAddress::GetWebAddress();

    if (accepted.isNull()) {
        QVERIFY(stillOpen);
        // A refusal leaves the box as typed, untrimmed: the row of three blanks still holds three
        // blanks.
        QCOMPARE(textAfter, typed);
        QCOMPARE(result, QString());
        QCOMPARE(m_dialogs->messages.size(), 1);
        QCOMPARE(m_dialogs->messages[0].caption, kTitle);
        QCOMPARE(m_dialogs->messages[0].text, kInvalid);
        QCOMPARE(m_dialogs->messages[0].icon, platform::MessageIcon::None);
    } else {
        QVERIFY(!stillOpen);
        QCOMPARE(result, accepted);
        QVERIFY(m_dialogs->messages.isEmpty());
    }
}

// Two refusals in a row must leave the dialog usable, so the third text is accepted and only two
// messages are recorded. The script returns mrNone, yet the accepted address still comes back.
void TestWebAddress::refusalThenCorrection() {
    m_dialogs->script = [](QDialog &dialog) {
        auto &form = static_cast<TWebAddress &>(dialog);
        typeAndConfirm(form, "http://x/movie");
        typeAndConfirm(form, "http://x/movie.htm");
        form.edtWebAddress->setText("http://x/movie.swf");
        QTest::mouseClick(form.btnOk, Qt::LeftButton);
        return platform::mrNone;
    };

    QCOMPARE(TWebAddress::GetWebAddress(), QStringLiteral("http://x/movie.swf"));
    QCOMPARE(m_dialogs->messages.size(), 2);
}

void TestWebAddress::cancelReturnsEmpty_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("titleBar");

    QTest::newRow("cancel, valid text") << "movie.swf" << false;
    QTest::newRow("cancel, invalid text") << "movie" << false;
    QTest::newRow("close box, valid text") << "movie.swf" << true;
}

void TestWebAddress::cancelReturnsEmpty() {
    QFETCH(QString, typed);
    QFETCH(bool, titleBar);

    m_dialogs->script = [&](QDialog &dialog) {
        auto &form = static_cast<TWebAddress &>(dialog);
        form.edtWebAddress->setText(typed);
        if (titleBar) {
            form.close();
        } else {
            form.btnCancel->click();
            // Cancel empties the box itself, whether or not the text was valid. The void lambda is
            // needed here for the same reason as in layout().
            [&] { QCOMPARE(form.edtWebAddress->text(), QString()); }();
        }
        return form.result();
    };

    QCOMPARE(TWebAddress::GetWebAddress(), QString());
    QVERIFY(m_dialogs->messages.isEmpty());
}

// One script serves both calls: the size of seen is 1 and then 2, which yields movie1.swf and
// movie2.swf. The empty box on the second call shows that no text is carried over.
void TestWebAddress::freshDialogEachCall() {
    QList<QPointer<QDialog>> seen;
    m_dialogs->script = [&](QDialog &dialog) {
        auto &form = static_cast<TWebAddress &>(dialog);
        seen << &form;
        [&] { QCOMPARE(form.edtWebAddress->text(), QString()); }();
        typeAndConfirm(form, QStringLiteral("movie%1.swf").arg(seen.size()));
        return platform::mrNone;
    };

    QCOMPARE(TWebAddress::GetWebAddress(), QStringLiteral("movie1.swf"));
    // QPointer turns null when its object is destroyed, so this proves the first dialog is gone
    // once the call has returned.
    QVERIFY(seen[0].isNull());
    QCOMPARE(TWebAddress::GetWebAddress(), QStringLiteral("movie2.swf"));
    QCOMPARE(seen.size(), 2);
}

// The real modal loop: Esc is ignored, Enter clicks the focused OK button, which refuses the
// empty box; Cancel then ends the loop.
void TestWebAddress::realModalLoop() {
    // Starts at -1 so that a timer that never ran cannot be mistaken for zero messages.
    int shownWhileOpen = -1;
    bool escClosed = false;
    bool focusOnOk = false;
    QPoint centre;
    m_dialogs->script = [&](QDialog &dialog) {
        auto &form = static_cast<TWebAddress &>(dialog);
        // exec() blocks until the dialog closes, so the key presses are queued beforehand and run
        // from inside its loop. With the form as context, the timer is dropped if the form goes
        // first.
        QTimer::singleShot(0, &form, [&] {
            if (QTest::qWaitForWindowActive(&form))
                focusOnOk = QApplication::focusWidget() == form.btnOk;
            centre = form.frameGeometry().center();
            QTest::keyClick(&form, Qt::Key_Escape);
            escClosed = !form.isVisible();
            QTest::keyClick(form.focusWidget(), Qt::Key_Return);
            shownWhileOpen = m_dialogs->messages.size();
            // Enter inside the box confirms nothing.
            form.edtWebAddress->setFocus();
            form.edtWebAddress->setText("movie.swf");
            QTest::keyClick(form.edtWebAddress, Qt::Key_Return);
            // Something has to close the dialog or exec() would never return; the test guards the
            // click in case Enter had already closed it.
            if (form.isVisible())
                form.btnCancel->click();
        });
        return dialog.exec();
    };

    QCOMPARE(TWebAddress::GetWebAddress(), QString());
    QVERIFY(focusOnOk);
    // The dialog opens centred on the primary screen; two pixels of tolerance absorb rounding in
    // the halved sizes.
    QVERIFY((centre - QGuiApplication::primaryScreen()->geometry().center()).manhattanLength() <= 2);
    QVERIFY(!escClosed);
    QCOMPARE(shownWhileOpen, 1);
    // Still one message, the same count as before Enter was pressed in the box. Had that key
    // confirmed movie.swf, the call would have returned it instead of an empty string.
    QCOMPARE(m_dialogs->messages.size(), 1);
}

QUILLOW_TEST_MAIN(TestWebAddress)

#include "tst_webaddress.moc"
