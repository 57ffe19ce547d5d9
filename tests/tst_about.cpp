/*
 * Tests an about box: its texts, geometry, link and ways of closing. The first tests build a TDlg
 * directly and read its widgets without showing it. The others open it with TDlg::ShowAbout and
 * act on it from a script set in m_dialogs, which receives the dialog and returns a modal result.
 * Scripts store what they see in locals, and the test compares these once ShowAbout is back.
 */
#include "app/UDlg.h"
#include "platform/Application.h"
#include "support/FakeDialogs.h"
#include "support/TestMain.h"

#include <QFontMetrics>
#include <QFrame>
#include <QPointer>
#include <QTest>
#include <QTimer>

namespace {
const QString kSite = QStringLiteral("http://www.tovik.example/quillow/");
}

class TestAbout : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void captions_data();
    void captions();
    void labelsFitTheirText();
    void layout();
    void linkOpensPageAndBoxStays();
    void freshBoxEachTime();
    void closeButtonEndsWithOk();
    void realModalLoop_data();
    void realModalLoop();

private:
    std::unique_ptr<FakeDialogs> m_dialogs;
};

void TestAbout::init() {
    m_dialogs = std::make_unique<FakeDialogs>();
}

void TestAbout::cleanup() {
    // Destroyed after every test and data row, and the script with it, whose captures refer to
    // locals of the test that has just ended.
    m_dialogs.reset();
    // No box may outlive its test, so the global pointer has to be null again here.
    QCOMPARE(Dlg, nullptr);
}

void TestAbout::captions_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");

    QTest::newRow("ProductName") << "ProductName"
                                 << "产品：Quillow";
    QTest::newRow("Version") << "Version"
                             << "版本：3.0";
    QTest::newRow("Copyright") << "Copyright"
                               << "作者：Orlen";
    QTest::newRow("lblQ") << "lblQ"
                          << "Q    Q：100000";
    QTest::newRow("Label1") << "Label1"
                            << "邮箱：orlen@tovik.example";
    QTest::newRow("lblDown") << "lblDown"
                             << "下载地址：";
    // Built from kSite, the same constant that layout and linkOpensPageAndBoxStays compare with,
    // so text and target can't drift apart.
    QTest::newRow("lblWenlo") << "lblWenlo"
                              << "Tovik工作室：" + kSite;
    QTest::newRow("Comments") << "Comments"
                              << "Tovik工作室";
}

void TestAbout::captions() {
    QFETCH(QString, name);
    QFETCH(QString, text);

    TDlg dialog;
    // Looks labels up by object name, which makes those names part of what is tested. A missing
    // one gives null, and the check below stops the test before it is used.
    auto *label = dialog.Panel1->findChild<QLabel *>(name);
    QVERIFY(label);
    QCOMPARE(label->text(), text);
}

void TestAbout::labelsFitTheirText() {
    TDlg dialog;
    const QList<QLabel *> labels = dialog.Panel1->findChildren<QLabel *>();
    // Eight captions and the icon. Without this count the loop would also pass if it found no
    // labels at all.
    QCOMPARE(labels.size(), 9);
    for (const QLabel *label : labels) {
        if (label == dialog.ProgramIcon)
            continue;
        const QFontMetrics metrics(label->font());
        // Measures the whole text as one line, so a label that would have to wrap fails too, even
        // where word wrap is on.
        QVERIFY2(label->contentsRect().width() >= metrics.horizontalAdvance(label->text()),
                 qPrintable(label->objectName()));
        QVERIFY2(label->contentsRect().height() >= metrics.height(), qPrintable(label->objectName()));
        QVERIFY2(dialog.Panel1->contentsRect().contains(label->geometry()), qPrintable(label->objectName()));
    }
}

void TestAbout::layout() {
    TDlg dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Tovik工作室"));
    QCOMPARE(dialog.size(), QSize(402, 259));
    QCOMPARE(dialog.Panel1->geometry(), QRect(8, 8, 385, 209));
    QCOMPARE(dialog.ProgramIcon->geometry(), QRect(8, 8, 81, 73));
    QVERIFY(!dialog.ProgramIcon->pixmap().isNull());
    // Labels keep their places; only a too narrow one grows.
    QCOMPARE(dialog.ProductName->pos(), QPoint(96, 16));
    QCOMPARE(dialog.Version->pos(), QPoint(248, 16));
    QCOMPARE(dialog.Copyright->pos(), QPoint(96, 40));
    QCOMPARE(dialog.lblQ->pos(), QPoint(248, 40));
    QCOMPARE(dialog.Label1->pos(), QPoint(96, 64));
    QCOMPARE(dialog.lblDown->pos(), QPoint(8, 104));
    QCOMPARE(dialog.lblWenlo->pos(), QPoint(8, 128));
    // Only the right edge is fixed, so the label may grow to the left. QRect::right() is left +
    // width - 1, here 296 + 81 - 1 = 376.
    QCOMPARE(dialog.Comments->geometry().right(), 296 + 81 - 1);
    QVERIFY(dialog.Comments->font().bold());
    QVERIFY(dialog.Comments->wordWrap());
    QCOMPARE(dialog.lblWenlo->url(), kSite);
    QCOMPARE(dialog.lblWenlo->font().family(), QStringLiteral("Verdana"));
    QCOMPARE(dialog.lblWenlo->font().pixelSize(), 11);
    QVERIFY(dialog.lblWenlo->font().underline());
    QCOMPARE(dialog.btnOk->geometry(), QRect(169, 226, 75, 25));
    QCOMPARE(dialog.btnOk->text(), QStringLiteral("关闭(&C)"));
    QCOMPARE(dialog.btnOk->modalResult(), platform::mrOk);
    QCOMPARE(dialog.btnOk->parentWidget(), &dialog);
    // Asks the dialog for its own focus child, which works without the window being shown or
    // active; hasFocus() would need both.
    QCOMPARE(dialog.focusWidget(), dialog.btnOk);
}

void TestAbout::linkOpensPageAndBoxStays() {
    bool open = false;
    m_dialogs->script = [&](QDialog &dialog) {
        auto &about = static_cast<TDlg &>(dialog);
        QTest::mouseClick(about.lblWenlo, Qt::LeftButton);
        // Read before the script returns, as mrCancel ends the box afterwards. 0 is what a dialog
        // holds until something sets a result.
        open = about.result() == 0;
        return platform::mrCancel;
    };

    TDlg::ShowAbout();

    // Checked out here because QVERIFY leaves with a plain return, which a lambda returning an int
    // can't contain.
    QVERIFY(open);
    QCOMPARE(m_dialogs->openedUrls, QList<QUrl>{QUrl(kSite)});
}

void TestAbout::freshBoxEachTime() {
    // A QPointer turns null when its object is deleted. That shows each box is gone after
    // ShowAbout, where comparing addresses could mislead if the second box reused the memory of
    // the first.
    QList<QPointer<QDialog>> seen;
    m_dialogs->script = [&](QDialog &dialog) {
        seen << &dialog;
        return Dlg == &dialog ? platform::mrCancel : -1;
    };

    TDlg::ShowAbout();
    QCOMPARE(seen.size(), 1);
    QVERIFY(seen[0].isNull());
    TDlg::ShowAbout();
    QCOMPARE(seen.size(), 2);
    QVERIFY(seen[1].isNull());
}

void TestAbout::closeButtonEndsWithOk() {
    int result = -1;
    m_dialogs->script = [&](QDialog &dialog) {
        // click() runs its handlers before it returns, so the result can be read on the next line.
        static_cast<TDlg &>(dialog).btnOk->click();
        result = dialog.result();
        return result;
    };

    TDlg::ShowAbout();
    QCOMPARE(result, platform::mrOk);
}

// The real modal loop: Esc leaves the box open; Enter on the focused button and the title
// bar's close box end it.
void TestAbout::realModalLoop_data() {
    QTest::addColumn<bool>("titleBar");
    QTest::addColumn<int>("expected");

    QTest::newRow("Enter on the button") << false << platform::mrOk;
    QTest::newRow("title bar") << true << platform::mrCancel;
}

void TestAbout::realModalLoop() {
    QFETCH(bool, titleBar);
    QFETCH(int, expected);
    bool openAfterEsc = false;
    int result = -1;
    m_dialogs->script = [&](QDialog &dialog) {
        // Queued before exec() because exec() blocks; the timer fires once the modal loop is
        // running. The locals captured by reference stay alive until exec() returns.
        QTimer::singleShot(0, &dialog, [&] {
            QTest::keyClick(&dialog, Qt::Key_Escape);
            // Only noted here and checked after the loop, so that the box is still closed when Esc
            // went wrong.
            openAfterEsc = dialog.isVisible();
            if (titleBar)
                dialog.close();
            else
                QTest::keyClick(dialog.focusWidget(), Qt::Key_Return);
            // If neither way closed the box, exec() would never return. Ending it with -1 turns a
            // hang into a failed comparison with expected.
            if (dialog.isVisible())
                dialog.done(-1);
        });
        result = dialog.exec();
        return result;
    };

    TDlg::ShowAbout();
    QVERIFY(openAfterEsc);
    QCOMPARE(result, expected);
}

QUILLOW_TEST_MAIN(TestAbout)

#include "tst_about.moc"
