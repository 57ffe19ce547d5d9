/*
 * Tests the handing over of dropped files to a form, through calls shaped like the Windows
 * shell's. Some tests build a drop by hand and query it directly; the others switch dropping on
 * for a widget, send it a simulated or real Qt drop and look at what the form's handler recorded.
 * Whoever receives a drop reads its names first and ends with DragFinish, after which the handle
 * must not be used.
 */
#include "platform/DragDrop.h"
#include "platform/Form.h"

#include <QMimeData>
#include <QTest>

using namespace platform;

namespace {
// Records what its dropped-files message carried, as the main window's handler would.
class DropForm final : public Form {
public:
    // One list per call of the handler, so a drop delivered twice shows up as two entries.
    QList<QStringList> drops;
    void dropFiles(HDROP drop) override {
        QStringList names;
        // With DRAG_QUERY_COUNT as the index, the call returns the number of files and needs no
        // buffer.
        const unsigned count = DragQueryFile(drop, DRAG_QUERY_COUNT, nullptr, 0);
        for (unsigned i = 0; i < count; ++i)
            names << DragQueryFileName(drop, i);
        drops << names;
        DragFinish(drop);
    }
};
} // namespace

class TestDragDrop : public QObject {
    Q_OBJECT
private slots:
    void queryCount();
    void queryCopy_data();
    void queryCopy();
    void wholeLongName();
    void finishNull();
    void dropReachesForm();
    void nonLocalUrlsSkipped();
    void offStopsDrops();
    void survivesWindowFlags_data();
    void survivesWindowFlags();
    void plainWidgetIsFinished();
};

void TestDragDrop::queryCount() {
    auto *drop = new DropFiles{{QStringLiteral("/a.swf"), QStringLiteral("/b.swf")}};
    QCOMPARE(DragQueryFile(drop, DRAG_QUERY_COUNT, nullptr, 0), 2u);
    DragFinish(drop);
}

// The size includes the terminating zero, the returned length does not. /m/a.swf has 8 bytes, so 9
// is an exact fit, and a size of 5 leaves room for /m/a. Lengths count UTF-8 bytes, not
// characters: the name with two Chinese characters has 9 characters but 13 bytes.
void TestDragDrop::queryCopy_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<unsigned>("index");
    QTest::addColumn<unsigned>("size");
    QTest::addColumn<QByteArray>("copied");

    QTest::newRow("fits") << QStringLiteral("/m/a.swf") << 0u << 260u << QByteArray("/m/a.swf");
    QTest::newRow("exact fit") << QStringLiteral("/m/a.swf") << 0u << 9u << QByteArray("/m/a.swf");
    QTest::newRow("cut") << QStringLiteral("/m/a.swf") << 0u << 5u << QByteArray("/m/a");
    QTest::newRow("size one") << QStringLiteral("/m/a.swf") << 0u << 1u << QByteArray("");
    QTest::newRow("utf-8 bytes") << QStringLiteral("/m/动画.swf") << 0u << 260u
                                 << QByteArray("/m/\xe5\x8a\xa8\xe7\x94\xbb.swf");
    QTest::newRow("spaces kept") << QStringLiteral(" /m/a b.swf ") << 0u << 260u
                                 << QByteArray(" /m/a b.swf ");
    // The drop holds one file, so index 1 is the first one past the end and must give a length of
    // 0.
    QTest::newRow("index out of range") << QStringLiteral("/m/a.swf") << 1u << 260u << QByteArray();
}

void TestDragDrop::queryCopy() {
    QFETCH(QString, name);
    QFETCH(unsigned, index);
    QFETCH(unsigned, size);
    QFETCH(QByteArray, copied);
    auto *drop = new DropFiles{{name}};
    // Filled with x so that the zero found after the name must come from the call. At 300 bytes it
    // is larger than the biggest size in the table, 260.
    QByteArray buffer(300, 'x');
    const unsigned length = DragQueryFile(drop, index, buffer.data(), size);
    QCOMPARE(length, unsigned(copied.size()));
    if (index == 0) {
        QCOMPARE(QByteArray(buffer.constData(), int(length)), copied);
        QCOMPARE(buffer.at(int(length)), '\0');
    }
    DragFinish(drop);
}

void TestDragDrop::wholeLongName() {
    // 605 characters, longer than the fixed buffer below. DragQueryFileName must return it whole,
    // while the 512-byte buffer gets 511 bytes and the terminating zero.
    const QString name = QStringLiteral("/") + QString(600, u'n') + QStringLiteral(".swf");
    auto *drop = new DropFiles{{name}};
    QCOMPARE(DragQueryFileName(drop, 0), name);
    QCOMPARE(DragQueryFileName(drop, 1), QString());
    char buffer[512];
    QCOMPARE(DragQueryFile(drop, 0, buffer, sizeof buffer), 511u);
    DragFinish(drop);
}

// A null handle is allowed: finishing it does nothing harmful and its file count is 0.
void TestDragDrop::finishNull() {
    DragFinish(nullptr);
    QCOMPARE(DragQueryFile(nullptr, DRAG_QUERY_COUNT, nullptr, 0), 0u);
}

void TestDragDrop::dropReachesForm() {
    DropForm form;
    DragAcceptFiles(&form, true);
    DragAcceptFiles(&form, true); // a second call adds no second filter
    QVERIFY(form.acceptDrops());
    const QStringList paths{QStringLiteral("/tmp/one.swf"), QStringLiteral("/tmp/two words.swf")};
    simulateDrop(&form, paths);
    // Expects a single entry holding both paths in their order, with the one containing a space
    // left in one piece.
    QCOMPARE(form.drops, QList<QStringList>{paths});
}

void TestDragDrop::nonLocalUrlsSkipped() {
    DropForm form;
    DragAcceptFiles(&form, true);
    QMimeData mime;
    mime.setUrls(
        {QUrl(QStringLiteral("http://127.0.0.1/x.swf")), QUrl::fromLocalFile(QStringLiteral("/tmp/y.swf"))});
    // Qt's own events are sent here instead of simulateDrop(), to control the URLs and read the
    // accepted flag. sendEvent() delivers at once, so the MIME data on the stack outlives its use.
    QDragEnterEvent enter(QPoint(1, 1), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&form, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(1, 1), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&form, &drop);
    QCOMPARE(form.drops, QList<QStringList>{{QStringLiteral("/tmp/y.swf")}});

    // With no local file among the URLs the drag is turned away on entry, whereas one local file
    // in the mixed list above was enough to accept it.
    QMimeData remoteOnly;
    remoteOnly.setUrls({QUrl(QStringLiteral("http://127.0.0.1/x.swf"))});
    QDragEnterEvent refused(QPoint(1, 1), Qt::CopyAction, &remoteOnly, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&form, &refused);
    QVERIFY(!refused.isAccepted());
}

void TestDragDrop::offStopsDrops() {
    DropForm form;
    DragAcceptFiles(&form, true);
    DragAcceptFiles(&form, false);
    // Both sides are checked: the widget's flag is cleared, and a drop sent regardless no longer
    // reaches the handler.
    QVERIFY(!form.acceptDrops());
    simulateDrop(&form, {QStringLiteral("/tmp/a.swf")});
    QVERIFY(form.drops.isEmpty());
}

void TestDragDrop::survivesWindowFlags_data() {
    QTest::addColumn<QString>("change");
    QTest::newRow("window flags") << "flags";
    QTest::newRow("border style") << "border";
    QTest::newRow("form style") << "form";
}

// Changing the flags or style of a window that is already shown can make Qt rebuild its native
// window. Dropping must still work afterwards, without another call to DragAcceptFiles.
void TestDragDrop::survivesWindowFlags() {
    QFETCH(QString, change);
    DropForm form;
    DragAcceptFiles(&form, true);
    form.show();
    // Waits until the window is really on screen, so that the change below meets an existing
    // native window.
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    if (change == "flags") {
        form.setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        // setWindowFlags() hides a visible widget, so it has to be shown again.
        form.show();
    } else if (change == "border") {
        form.setBorderStyle(BorderStyle::bsNone);
    } else {
        form.setFormStyle(FormStyle::fsStayOnTop);
    }
    QVERIFY(form.acceptDrops());
    simulateDrop(&form, {QStringLiteral("/tmp/a.swf")});
    QCOMPARE(form.drops, QList<QStringList>{{QStringLiteral("/tmp/a.swf")}});
}

void TestDragDrop::plainWidgetIsFinished() {
    // Not a form: the drop is accepted and released without anyone to hand it to.
    QWidget widget;
    DragAcceptFiles(&widget, true);
    simulateDrop(&widget, {QStringLiteral("/tmp/a.swf")});
    QVERIFY(widget.acceptDrops());
}

// Widgets need a QApplication, which this macro creates before the tests run.
QTEST_MAIN(TestDragDrop)
#include "tst_dragdrop.moc"
