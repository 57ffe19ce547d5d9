/*
 * Drives a FlashControl through loading, playing, unloading and destruction, with movies that
 * SwfWriter builds in memory and write() puts in a temporary folder. Each test gets a new folder,
 * parent widget and control from init. A load has two stages: setMovie checks the location at once
 * and throws if it is unusable, then the movie arrives later through the event loop. Success shows
 * as readyStateChange, a late failure as a message in m_errors, which the error sink fills. Tests
 * therefore wait on a signal spy or on m_errors before they look at the frame count.
 */
#include "movie/ErrorSink.h"
#include "movie/FlashWidget.h"
#include "movie/MovieLoader.h"
#include "platform/Exception.h"
#include "support/LocalHttpServer.h"
#include "support/SwfShapes.h"
#include "support/SwfWriter.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>

#include <sys/stat.h>
#include <unistd.h>

using movie::FlashControl;
using testsupport::SwfWriter;
using Container = SwfWriter::Container;

// Lets the enum be a column type for addColumn and QFETCH in loadsFile.
Q_DECLARE_METATYPE(SwfWriter::Container)

namespace {

// The background colour set here is the one loadsFile looks for on the stage, so the two must
// change together.
QByteArray movieBytes(int frames, Container container = Container::Fws, double rate = 24) {
    SwfWriter w;
    w.setFrameRate(rate).setBackgroundColor(QColor(0x20, 0x80, 0x40)).showFrame(frames).end();
    return w.build(container);
}

} // namespace

class TestFlashControl : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void loadsFile_data();
    void loadsFile();
    void frameClock();
    void clockRunsAtTheMovieRate();
    void noMovie();
    void unload();
    void setMovieThrows_data();
    void setMovieThrows();
    void corruptAfterTheCheck();
    void pathsAreTakenAsGiven_data();
    void pathsAreTakenAsGiven();
    void newerMovieWins();
    void http_data();
    void http();
    void largeMovieDoesNotBlock();
    void stageShowsAll();
    void destructionOrder();

private:
    QString write(const QString &name, const QByteArray &bytes);
    void waitForLoads();

    std::unique_ptr<QTemporaryDir> m_dir;
    // Declared before m_control, so that the control is destroyed first if cleanup has not done it
    // already.
    std::unique_ptr<QWidget> m_parent;
    std::unique_ptr<FlashControl> m_control;
    // Filled by the sink installed in initTestCase and emptied in init, so a test sees only
    // messages that came after its own start.
    QStringList m_errors;
    std::function<void(const QString &)> m_previousSink;
};

void TestFlashControl::initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    // The sink captures this object, so cleanupTestCase has to put the earlier sink back before
    // the object goes away.
    m_previousSink = movie::setErrorSink([this](const QString &message) { m_errors.append(message); });
}

void TestFlashControl::cleanupTestCase() {
    movie::setErrorSink(m_previousSink);
}

void TestFlashControl::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_parent = std::make_unique<QWidget>();
    m_parent->resize(400, 300);
    m_control = std::make_unique<FlashControl>(m_parent.get());
    m_errors.clear();
}

// The order counts. The control goes before the parent it was built on, and the folder stays until
// the thread pool is idle, so that no running load has its file removed. Resetting a pointer that
// destructionOrder has already emptied does nothing.
void TestFlashControl::cleanup() {
    m_control.reset();
    m_parent.reset();
    waitForLoads();
    m_dir.reset();
}

QString TestFlashControl::write(const QString &name, const QByteArray &bytes) {
    const QString path = swftest::writeMovie(m_dir->path(), name, bytes);
    // QVERIFY returns without a value and so cannot be used in a function that returns a string;
    // qFatal ends the whole run instead.
    if (path.isEmpty())
        qFatal("cannot write %s", qPrintable(m_dir->filePath(name)));
    return path;
}

// Lets every decode finish and every queued result arrive.
void TestFlashControl::waitForLoads() {
    // The pool must be idle first: a worker that finished after processEvents would leave its
    // result in the queue.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
}

void TestFlashControl::loadsFile_data() {
    QTest::addColumn<SwfWriter::Container>("container");
    QTest::newRow("FWS") << Container::Fws;
    QTest::newRow("CWS") << Container::Cws;
    QTest::newRow("ZWS") << Container::Zws;
}

void TestFlashControl::loadsFile() {
    QFETCH(SwfWriter::Container, container);
    const QString path = write("a.swf", movieBytes(3, container));
    QList<int> states;
    bool returned = false;
    bool returnedBeforeReady = false;
    // A signal sent from inside setMovie would find returned still false, and the later check of
    // returnedBeforeReady would fail. The connection holds references to locals and ends when
    // cleanup destroys the control.
    connect(m_control.get(), &movie::MovieControl::readyStateChange, this, [&](int state) {
        states.append(state);
        returnedBeforeReady = returned;
    });
    m_control->setMovie(path);
    returned = true;
    // Compares the whole list, so an extra state before or after 4 keeps it from matching.
    QTRY_COMPARE_WITH_TIMEOUT(states, QList<int>{4}, 5000);
    QVERIFY(returnedBeforeReady);
    QCOMPARE(m_control->movie(), path);
    QCOMPARE(m_control->totalFrames(), 3);
    QCOMPARE(m_control->frameNum(), 0);
    QVERIFY(m_control->playing()); // movies start by themselves
    QCOMPARE(m_control->stage()->backgroundColor(), QColor(0x20, 0x80, 0x40));
    QVERIFY(m_errors.isEmpty());
}

void TestFlashControl::frameClock() {
    QSignalSpy ready(m_control.get(), &movie::MovieControl::readyStateChange);
    m_control->setMovie(write("a.swf", movieBytes(3)));
    QVERIFY(ready.wait(5000));
    // With the clock stopped, only the calls below move the frame, so each number can be foretold.
    m_control->stop();
    QVERIFY(!m_control->isPlaying());

    m_control->advanceFrame();
    m_control->advanceFrame();
    QCOMPARE(m_control->frameNum(), 2);
    m_control->advanceFrame(); // loops at the end
    QCOMPARE(m_control->frameNum(), 0);

    // Out of range targets are clamped to the frames 0 to 2 of this movie: 10 gives 2 and -5 gives
    // 0.
    m_control->gotoFrame(10);
    QCOMPARE(m_control->frameNum(), 2);
    m_control->gotoFrame(-5);
    QCOMPARE(m_control->frameNum(), 0);
    QVERIFY(!m_control->playing()); // gotoFrame leaves playing alone

    m_control->gotoFrame(1);
    // From here to stopPlay no events are processed, so the running clock gets no chance to move
    // the frame between the checks.
    m_control->play();
    QVERIFY(m_control->isPlaying());
    QCOMPARE(m_control->frameNum(), 1); // from the current frame
    m_control->gotoFrame(2);
    QVERIFY(m_control->playing());
    m_control->stopPlay();
    QVERIFY(!m_control->playing());
    QCOMPARE(m_control->frameNum(), 2);
    m_control->rewind();
    QCOMPARE(m_control->frameNum(), 0);
    // The stage keeps its own frame number, which has to follow the control.
    QCOMPARE(m_control->stage()->frame(), 0);
}

void TestFlashControl::clockRunsAtTheMovieRate() {
    QSignalSpy ready(m_control.get(), &movie::MovieControl::readyStateChange);
    m_control->setMovie(write("fast.swf", movieBytes(3, Container::Fws, 100)));
    QVERIFY(ready.wait(5000));
    // 1000 ms divided by 100 frames a second.
    QCOMPARE(m_control->frameInterval(), 10);
    // The movie loops over three frames, so the number returns to 0 now and then; polling only has
    // to catch it once above 0.
    QTRY_VERIFY_WITH_TIMEOUT(m_control->frameNum() > 0, 5000);

    // A rate of 0 gives no usable interval, so the control falls back to a fixed one: 1000 / 12 is
    // 83.3, cut to 83.
    m_control->setMovie(write("rate0.swf", movieBytes(3, Container::Fws, 0)));
    QVERIFY(ready.wait(5000));
    QCOMPARE(m_control->frameInterval(), 83); // 12 frames a second
}

void TestFlashControl::noMovie() {
    QCOMPARE(m_control->frameNum(), 0);
    QCOMPARE(m_control->totalFrames(), 0);
    // Without frames play has no effect, and the frame calls below leave the number at 0 rather
    // than clamping to a last frame that does not exist.
    m_control->play();
    QVERIFY(!m_control->playing());
    m_control->gotoFrame(5);
    m_control->advanceFrame();
    QCOMPARE(m_control->frameNum(), 0);
    QCOMPARE(m_control->handle(), m_control->widget());
    QCOMPARE(m_control->widget()->parentWidget(), m_parent.get());
}

void TestFlashControl::unload() {
    QSignalSpy ready(m_control.get(), &movie::MovieControl::readyStateChange);
    m_control->setMovie(write("a.swf", movieBytes(3)));
    QVERIFY(ready.wait(5000));
    // An empty location unloads. It is not an error and sends no ready signal, so the count stays
    // at the 1 from the first movie.
    m_control->setMovie(QString());
    waitForLoads();
    QCOMPARE(ready.count(), 1);
    QCOMPARE(m_control->movie(), QString());
    QCOMPARE(m_control->totalFrames(), 0);
    QVERIFY(!m_control->playing());
}

void TestFlashControl::setMovieThrows_data() {
    QTest::addColumn<QString>("location"); // "<dir>" stands for the temporary folder
    // The exact text after the colon in the exception message.
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing") << "<dir>/none.swf"
                             << "no such file";
    QTest::newRow("folder") << "<dir>/sub"
                            << "it is a folder, not a movie";
    QTest::newRow("FIFO") << "<dir>/fifo.swf"
                          << "it is not a regular file";
    QTest::newRow("path through a file") << "<dir>/a.swf/b.swf"
                                         << "a part of the path is not a folder";
    QTest::newRow("unreadable") << "<dir>/locked.swf"
                                << "permission denied";
    QTest::newRow("not a movie") << "<dir>/text.swf"
                                 << "not a Flash movie (wrong signature)";
    QTest::newRow("empty") << "<dir>/empty.swf"
                           << "the file is empty";
    QTest::newRow("ftp") << "ftp://example.org/a.swf"
                         << "the address scheme \"ftp\" is not supported";
    QTest::newRow("data") << "data:application/x-shockwave-flash;base64,RldT"
                          << "the address scheme \"data\" is not supported";
    QTest::newRow("javascript") << "javascript:alert(1)"
                                << "the address scheme \"javascript\" is not supported";
}

void TestFlashControl::setMovieThrows() {
    QFETCH(QString, location);
    QFETCH(QString, reason);
    // Every row gets the full set of files, so rows differ only in the location they open.
    QVERIFY(QDir(m_dir->path()).mkdir("sub"));
    QCOMPARE(::mkfifo(QFile::encodeName(m_dir->filePath("fifo.swf")).constData(), 0600), 0);
    write("a.swf", movieBytes(1));
    write("text.swf", "Hello, world");
    write("empty.swf", {});
    const QString locked = write("locked.swf", movieBytes(1));
    // Takes away all permission bits. Root could still read the file, so that single row is
    // skipped for root.
    QFile::setPermissions(locked, {});
    if (QTest::currentDataTag() == QLatin1String("unreadable") && ::geteuid() == 0)
        QSKIP("root reads files whatever their permissions");
    // Done before setMovie and before the message is compared, because the message quotes the
    // location as it was passed.
    location.replace("<dir>", m_dir->path());

    QSignalSpy ready(m_control.get(), &movie::MovieControl::readyStateChange);
    try {
        m_control->setMovie(location);
        // Leaves the test at once, so the checks below run only after an exception of the expected
        // type.
        QFAIL("no exception");
    } catch (const platform::Exception &e) {
        QCOMPARE(e.message(), QStringLiteral("Cannot open movie \"%1\": %2").arg(location, reason));
    }
    // Gives a load that was started in spite of the exception time to report, which the two checks
    // below would then show.
    waitForLoads();
    QCOMPARE(ready.count(), 0);
    QCOMPARE(m_control->totalFrames(), 0);
}

void TestFlashControl::corruptAfterTheCheck() {
    QSignalSpy ready(m_control.get(), &movie::MovieControl::readyStateChange);
    m_control->setMovie(write("good.swf", movieBytes(3)));
    QVERIFY(ready.wait(5000));

    QByteArray bad = movieBytes(3, Container::Cws);
    // Signature, version and length take bytes 0 to 7, so byte 8 is the first one of the
    // compressed stream.
    bad[8] = char(0xff); // the header passes, the zlib data does not
    const QString path = write("bad.swf", bad);
    m_control->setMovie(path);
    // By now setMovie has returned without an exception, so the failure can only come through the
    // sink.
    QTRY_COMPARE_WITH_TIMEOUT(m_errors.size(), 1, 5000);
    QCOMPARE(m_errors.first(),
             QStringLiteral("Cannot open movie \"%1\": the compressed data is corrupt").arg(path));
    waitForLoads();
    // The 1 is from good.swf. The failed load adds no signal, and the earlier movie does not stay
    // in place either.
    QCOMPARE(ready.count(), 1);
    QCOMPARE(m_control->totalFrames(), 0);
    QCOMPARE(m_control->frameNum(), 0);
    QVERIFY(!m_control->playing());
}

void TestFlashControl::pathsAreTakenAsGiven_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("relative");
    // Each name holds something a URL parser would treat specially: a fragment mark, a query mark,
    // a percent escape, or text before a colon that looks like a scheme.
    QTest::newRow("hash") << "a#b.swf" << false;
    QTest::newRow("question mark") << "what?x=1.swf" << false;
    QTest::newRow("percent") << "100%25.swf" << false;
    // Passed as a relative name, because a full path starts with a slash and the text before the
    // colon would no longer stand first.
    QTest::newRow("drive-letter look") << "C:movie.swf" << true;
    QTest::newRow("colon inside") << "a:b.swf" << true;
}

void TestFlashControl::pathsAreTakenAsGiven() {
    QFETCH(QString, name);
    QFETCH(bool, relative);
    const QString path = write(name, movieBytes(2));
    const QString previous = QDir::currentPath();
    // The folder is switched only around setMovie. A relative name therefore has to be resolved
    // inside the call; looked up later, it would be searched for in the wrong folder. It is
    // restored before the first QVERIFY, so a failure does not leave the process in the temporary
    // folder.
    QDir::setCurrent(m_dir->path());
    QSignalSpy ready(m_control.get(), &movie::MovieControl::readyStateChange);
    m_control->setMovie(relative ? name : path);
    QDir::setCurrent(previous);
    QVERIFY(ready.wait(5000));
    QCOMPARE(m_control->totalFrames(), 2);

    // The same file as a file:// URL, percent-encoded there.
    m_control->setMovie(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded));
    QVERIFY(ready.wait(5000));
    QCOMPARE(m_control->totalFrames(), 2);
}

void TestFlashControl::newerMovieWins() {
    QSignalSpy ready(m_control.get(), &movie::MovieControl::readyStateChange);
    m_control->setMovie(write("a.swf", movieBytes(3, Container::Cws)));
    // Replaces the first request before the event loop has run. The frame counts 3 and 5 tell
    // which movie was kept.
    m_control->setMovie(write("b.swf", movieBytes(5)));
    QVERIFY(ready.wait(5000));
    // Lets a late result of a.swf arrive, which would raise the signal count to 2 or set the frame
    // count back to 3.
    waitForLoads();
    QCOMPARE(ready.count(), 1);
    QCOMPARE(m_control->totalFrames(), 5);
}

void TestFlashControl::http_data() {
    QTest::addColumn<QString>("path"); // "refused" points at a closed port
    QTest::addColumn<qint64>("sizeCap");
    QTest::addColumn<QString>("reason"); // empty: the movie loads
    // 256 shifted left by 20 is 268435456 bytes, far above the size of the served movie, so the
    // cap plays no part except in the last row.
    const qint64 cap = 256ll << 20;
    QTest::newRow("served") << "/a.swf" << cap << QString();
    QTest::newRow("redirect") << "/old.swf" << cap << QString();
    QTest::newRow("404") << "/missing.swf" << cap << "HTTP 404 Not Found";
    QTest::newRow("refused") << "refused" << cap << "Connection refused";
    QTest::newRow("time-out") << "/silent.swf" << cap << "the server did not answer in time";
    QTest::newRow("closed at once") << "/closed.swf" << cap << "Connection closed";
    QTest::newRow("too large") << "/a.swf" << qint64(20) << "the movie is larger than 20 bytes";
}

void TestFlashControl::http() {
    QFETCH(QString, path);
    QFETCH(qint64, sizeCap);
    QFETCH(QString, reason);
    testsupport::LocalHttpServer server;
    server.serve("/a.swf", movieBytes(4, Container::Cws));
    server.redirect("/old.swf", server.url("/a.swf"));
    server.neverAnswer("/silent.swf");
    server.closeAtOnce("/closed.swf");
    QString url = server.url(path);
    // Listening gets a free port from the system. The server closes at the end of this block, so a
    // connection to that port is then refused.
    if (path == "refused") {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        url = QStringLiteral("http://127.0.0.1:%1/a.swf").arg(closed.serverPort());
    }
    // 300 ms, well inside the 5000 ms wait below, so the silent server's time-out is reported
    // before the test gives up.
    m_control->loader().setTransferTimeout(300);
    m_control->loader().setSizeCap(sizeCap);

    QSignalSpy ready(m_control.get(), &movie::MovieControl::readyStateChange);
    m_control->setMovie(url);
    if (reason.isEmpty()) {
        QVERIFY(ready.wait(5000));
        QCOMPARE(m_control->totalFrames(), 4);
        QVERIFY(m_errors.isEmpty());
        if (path == "/old.swf")
            QCOMPARE(server.requests, (QStringList{"/old.swf", "/a.swf"}));
    } else {
        // Network failures come through the sink and not as an exception from setMovie, since the
        // answer arrives after the call.
        QTRY_COMPARE_WITH_TIMEOUT(m_errors.size(), 1, 5000);
        const QString message = m_errors.first();
        QVERIFY2(message.startsWith(QStringLiteral("Cannot open movie \"%1\": ").arg(url)),
                 qPrintable(message));
        // A row gives only part of the message, which may stand anywhere in it and in any case.
        QVERIFY2(message.contains(reason, Qt::CaseInsensitive), qPrintable(message));
        QCOMPARE(ready.count(), 0);
    }
}

void TestFlashControl::largeMovieDoesNotBlock() {
    SwfWriter w;
    // 20 MiB of content gives the decoder enough work for the ticker below to measure.
    w.tag(87, QByteArray(20 * 1024 * 1024, '\x5a')).showFrame().end();
    const QString path = write("large.swf", w.build(Container::Cws));

    int ticks = 0;
    int ticksAtReady = -1;
    QTimer ticker;
    // An interval of 0 fires whenever the event loop is free, so the ticks show whether the loop
    // keeps turning.
    ticker.setInterval(0);
    connect(&ticker, &QTimer::timeout, this, [&] { ++ticks; });
    connect(m_control.get(), &movie::MovieControl::readyStateChange, this, [&] { ticksAtReady = ticks; });
    ticker.start();
    m_control->setMovie(path);
    // Ticks are counted from the return of setMovie on, so only the time between the call and the
    // ready signal is measured.
    ticks = 0;
    QTRY_VERIFY_WITH_TIMEOUT(ticksAtReady >= 0, 10000);
    // If the decode ran on this thread, the loop would stand still and only a few ticks would come
    // before the signal.
    QVERIFY2(ticksAtReady > 5, qPrintable(QString::number(ticksAtReady)));
    QCOMPARE(m_control->totalFrames(), 1);
}

void TestFlashControl::stageShowsAll() {
    movie::FlashStage *stage = m_control->stage();
    QCOMPARE(stage->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(stage->focusPolicy(), Qt::StrongFocus);
    QCOMPARE(stage->property("align").toString(), QStringLiteral("alClient"));
    stage->resize(200, 200);
    QCOMPARE(stage->grab().toImage().pixelColor(100, 100), QColor(Qt::white)); // before any movie

    SwfWriter w;
    // The frame rectangle is in twips, twenty to a pixel, so the movie is 400 by 200 pixels.
    // Fitted into the 200 by 200 stage it becomes 200 by 100, with (200 - 100) / 2 = 50 pixels
    // free above and below.
    w.setFrameRect(QRect(0, 0, 8000, 4000)).setBackgroundColor(QColor(0, 0, 255)).showFrame().end();
    QSignalSpy ready(m_control.get(), &movie::MovieControl::readyStateChange);
    m_control->setMovie(write("wide.swf", w.build()));
    QVERIFY(ready.wait(5000));
    QCOMPARE(stage->movieArea(), QRectF(0, 50, 200, 100));
    const QImage image = stage->grab().toImage();
    QCOMPARE(image.pixelColor(100, 100), QColor(0, 0, 255));
    QCOMPARE(image.pixelColor(2, 2), QColor(0, 0, 255)); // the colour fills outside the movie too
    QVERIFY(stage->findChildren<QWidget *>().isEmpty());
}

void TestFlashControl::destructionOrder() {
    SwfWriter w;
    w.tag(87, QByteArray(4 * 1024 * 1024, '\x01')).showFrame().end();
    const QString path = write("big.swf", w.build(Container::Cws));

    // The control goes first while a load is under way.
    m_control->setMovie(path);
    // Destroyed before any event is processed, so the result of the load finds its receiver gone.
    // waitForLoads then delivers whatever is still queued.
    m_control.reset();
    waitForLoads();

    // The parent goes first: the control must not touch the dead stage.
    m_control = std::make_unique<FlashControl>(m_parent.get());
    m_control->setMovie(path);
    // Deletes the stage as a child of the parent, while the control lives on with widget() giving
    // null.
    m_parent.reset();
    QVERIFY(!m_control->widget());
    // Created after the parent is gone but before events run, so the signal cannot be missed. The
    // load still completes without a stage, and the calls after it must cope with the null widget.
    QSignalSpy ready(m_control.get(), &movie::MovieControl::readyStateChange);
    QVERIFY(ready.wait(5000));
    m_control->showVerb();
    m_control->setFocus();
    m_control->advanceFrame();
    QVERIFY(!m_control->visible());
}

QTEST_MAIN(TestFlashControl)
#include "tst_flashcontrol.moc"
