/*
 * Tests registering the player as the desktop's opener for Flash movies: the desktop entry, the
 * icon and the default applications in mimeapps.list. Before a test runs, the XDG data and config
 * variables are pointed at a new temporary folder, so the registration writes there and the tests
 * read the results back as raw bytes. A small reader of Exec lines checks from the launcher's side
 * that an escaped path comes back unchanged. The last test asks the desktop's own tools for their
 * answer, when one of them is installed.
 */
#include "platform/DesktopEntry.h"
#include "platform/Exception.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Gives an empty array for a file that can't be opened, so a comparison with non-empty expected
// text fails instead of stopping early.
QByteArray readAll(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates the parent folders first, since opening a file for writing does not. An existing file is
// emptied by the open. QVERIFY leaves with a plain return, so this helper has to stay void; the
// data is flushed when the file object goes out of scope.
void writeAll(const QString &path, const QByteArray &data) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(data);
}

// Undoes the desktop file's string escapes, then splits the Exec value into arguments with
// its quoting rules, the way a launcher reads it.
QStringList parseExec(const QString &raw) {
    // First pass, the string escapes. It has to run before the quoting rules: in /opt/a\\"b the
    // two backslashes become one here, leaving \" for the second pass, which turns it into a
    // quote. In the other order the pair would read as one backslash and the quote would end the
    // argument early.
    QString value;
    for (int i = 0; i < raw.size(); ++i) {
        // A lone backslash at the very end has nothing to escape and is kept as it is.
        if (raw[i] != u'\\' || i + 1 == raw.size()) {
            value += raw[i];
            continue;
        }
        // Steps over the escaped character too, so the second backslash of a pair doesn't start
        // another escape. An unknown escape yields a one-element list, which can't equal the path
        // and %f pair the caller expects.
        const QChar next = raw[++i];
        if (next == u's')
            value += u' ';
        else if (next == u'n')
            value += u'\n';
        else if (next == u't')
            value += u'\t';
        else if (next == u'r')
            value += u'\r';
        else if (next == u'\\')
            value += u'\\';
        else
            return {QStringLiteral("<bad string escape>")};
    }

    QStringList args;
    QString current;
    // Tells an empty quoted argument from no argument: "" sets it and gives an empty string, while
    // repeated spaces leave it false and add nothing.
    bool inArg = false;
    for (int i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c == u' ') {
            if (inArg)
                args << current;
            current.clear();
            inArg = false;
        } else if (c == u'"') {
            inArg = true;
            // Stops on the closing quote, which the outer loop's ++i then passes. Text directly
            // after the quote joins the same argument, as "a"b gives ab.
            for (++i; i < value.size() && value[i] != u'"'; ++i) {
                if (value[i] == u'\\') {
                    // A backslash as the last character gives a null QChar here, which matches
                    // none of the four allowed characters and so counts as a bad escape.
                    const QChar e = i + 1 < value.size() ? value[i + 1] : QChar();
                    if (e != u'"' && e != u'`' && e != u'$' && e != u'\\')
                        return {QStringLiteral("<bad quote escape>")};
                    ++i;
                    current += e;
                } else if (value[i] == u'`' || value[i] == u'$') {
                    return {QStringLiteral("<unescaped reserved character>")};
                } else {
                    current += value[i];
                }
            }
            if (i == value.size())
                return {QStringLiteral("<unterminated quote>")};
        } else {
            inArg = true;
            current += c;
        }
    }
    if (inArg)
        args << current;
    for (QString &arg : args) {
        // A bare %f is the launcher's placeholder for the file and stays. In other arguments a
        // percent sign must be doubled: /opt/100%%f/quillow becomes /opt/100%f/quillow, while a
        // single % is reported as a field code.
        if (arg == QLatin1String("%f"))
            continue;
        QString plain;
        for (int i = 0; i < arg.size(); ++i) {
            if (arg[i] == u'%') {
                if (i + 1 == arg.size() || arg[i + 1] != u'%')
                    return {QStringLiteral("<field code inside the path>")};
                ++i;
            }
            plain += arg[i];
        }
        arg = plain;
    }
    return args;
}

} // namespace

// The tests share only m_dir and the two environment variables set from it, so they can run in any
// order.
class TestDesktopEntry : public QObject {
    Q_OBJECT

private slots:
    void init();
    void writesEntryAndDefaults();
    void secondCallWritesNothing();
    void execLine_data();
    void execLine();
    void keepsOtherLinesOfMimeApps_data();
    void keepsOtherLinesOfMimeApps();
    void unwritableFolderThrows();
    void xdgMimeAgrees();

private:
    // Has to match the XDG_DATA_HOME value that init() sets, as mimeApps() has to match
    // XDG_CONFIG_HOME.
    QString desktopFile() const { return m_dir->path() + "/data/applications/quillow.desktop"; }
    QString mimeApps() const { return m_dir->path() + "/config/mimeapps.list"; }
    // A pointer because init() swaps in a new folder; letting go of the old object removes its
    // folder from disk.
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Qt Test calls this before each test function and each data row, so one row's files can't satisfy
// the next. The data and config folders aren't created here: the registration has to make them
// itself, except where a test writes a file there first.
void TestDesktopEntry::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir->path() + "/data"));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir->path() + "/config"));
}

void TestDesktopEntry::writesEntryAndDefaults() {
    platform::registerDesktopOpener("/usr/bin/quillow");

    // Compares the whole file, so the order of the keys, the trailing semicolon of the MIME list
    // and the final newline all count.
    QCOMPARE(readAll(desktopFile()),
             "[Desktop Entry]\n"
             "Type=Application\n"
             "Name=Quillow\n"
             "Exec=\"/usr/bin/quillow\" %f\n"
             "Icon=quillow\n"
             "MimeType=application/x-shockwave-flash;application/vnd.adobe.flash.movie;\n"
             "Terminal=false\n"
             "Categories=AudioVideo;Player;Video;\n");
    QCOMPARE(readAll(mimeApps()), "[Default Applications]\n"
                                  "application/x-shockwave-flash=quillow.desktop\n"
                                  "application/vnd.adobe.flash.movie=quillow.desktop\n");

    // The icon is expected only if the test program carries the resource. Without it, the
    // registration must leave no icon file behind, not even an empty one.
    const QString icon = m_dir->path() + "/data/icons/hicolor/scalable/apps/quillow.svg";
    QFile resource(":/resources/quillow.svg");
    if (resource.open(QIODevice::ReadOnly))
        QCOMPARE(readAll(icon), resource.readAll());
    else
        QVERIFY(!QFile::exists(icon));
}

void TestDesktopEntry::secondCallWritesNothing() {
    platform::registerDesktopOpener("/opt/quillow/quillow");
    const QList<QString> files = {desktopFile(), mimeApps()};
    // Back-date the files: a rewrite would give them a fresh time stamp.
    const QDateTime old = QDateTime::currentDateTime().addDays(-1);
    QList<QByteArray> contents;
    for (const QString &path : files) {
        QFile file(path);
        // Setting a file's time needs an open file. ReadWrite keeps the contents, where WriteOnly
        // would empty them before they are recorded below.
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(old, QFileDevice::FileModificationTime));
        contents << readAll(path);
    }

    platform::registerDesktopOpener("/opt/quillow/quillow");

    for (int i = 0; i < files.size(); ++i) {
        // Compared in whole seconds, as a file system may store less precision than QDateTime; a
        // rewrite would be off by a full day.
        QCOMPARE(QFileInfo(files[i]).lastModified().toSecsSinceEpoch(), old.toSecsSinceEpoch());
        QCOMPARE(readAll(files[i]), contents[i]);
    }

    // A moved program rewrites the entry.
    platform::registerDesktopOpener("/opt/other/quillow");
    QVERIFY(readAll(desktopFile()).contains("Exec=\"/opt/other/quillow\" %f\n"));
}

void TestDesktopEntry::execLine_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("exec");

    // Raw strings show the bytes as they stand in the file. A quote, dollar sign or backquote
    // takes two backslashes, one from the quoting rules that the string escape then doubles. A
    // backslash in the path becomes four: doubled to two by quoting, then to four.
    QTest::newRow("plain") << "/usr/bin/quillow"
                           << R"(Exec="/usr/bin/quillow" %f)";
    QTest::newRow("space") << "/opt/my player/quillow"
                           << R"(Exec="/opt/my player/quillow" %f)";
    QTest::newRow("quote") << R"(/opt/a"b/quillow)"
                           << R"(Exec="/opt/a\\"b/quillow" %f)";
    QTest::newRow("dollar") << "/opt/$HOME/quillow"
                            << R"(Exec="/opt/\\$HOME/quillow" %f)";
    QTest::newRow("backquote") << "/opt/`id`/quillow"
                               << R"(Exec="/opt/\\`id\\`/quillow" %f)";
    QTest::newRow("backslash") << R"(/opt/a\b/quillow)"
                               << R"(Exec="/opt/a\\\\b/quillow" %f)";
    QTest::newRow("percent") << "/opt/100%f/quillow"
                             << R"(Exec="/opt/100%%f/quillow" %f)";
    QTest::newRow("injection") << R"(/opt/x" "--evil)"
                               << R"(Exec="/opt/x\\" \\"--evil" %f)";
    // The path holds a real line break, while the expected text holds a backslash and an n.
    // Written raw, the break would start a second Exec line.
    QTest::newRow("line break") << "/opt/a\nExec=evil"
                                << R"(Exec="/opt/a\nExec=evil" %f)";
    QTest::newRow("non-ASCII") << "/opt/播放器/quillow"
                               << R"(Exec="/opt/播放器/quillow" %f)";
}

void TestDesktopEntry::execLine() {
    QFETCH(QString, path);
    QFETCH(QString, exec);

    platform::registerDesktopOpener(path);

    const QStringList lines = QString::fromUtf8(readAll(desktopFile())).split(u'\n');
    // Collects the lines that begin with Exec=, so a second one slipped in through the path would
    // make the list longer than expected.
    const QStringList execLines = lines.filter(QRegularExpression("^Exec="));
    QCOMPARE(execLines, QStringList{exec});
    QCOMPARE(lines.size(), 9); // eight keys and the final newline: nothing was split off
    // mid(5) drops "Exec=". The expected text has just been found equal to the written line, so
    // parsing it also proves that the table's own escaping leads back to the path.
    QCOMPARE(parseExec(exec.mid(5)), (QStringList{path, "%f"}));
}

void TestDesktopEntry::keepsOtherLinesOfMimeApps_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");

    // The same key under [Added Associations] must stay, so the group matters as well as the key.
    // The spaces around = in the old line still count as a match and are gone from the new one.
    QTest::newRow("our keys replaced, the rest kept")
        << QByteArray("# my defaults\n"
                      "[Added Associations]\n"
                      "application/x-shockwave-flash=other.desktop;\n"
                      "\n"
                      "[Default Applications]\n"
                      "text/plain=gedit.desktop\n"
                      "application/x-shockwave-flash = other.desktop\n"
                      "  # keep me\n"
                      "application/vnd.adobe.flash.movie=other.desktop\n"
                      "image/png=eog.desktop\n"
                      "\n"
                      "[Removed Associations]\n"
                      "video/mp4=vlc.desktop;\n")
        << QByteArray("# my defaults\n"
                      "[Added Associations]\n"
                      "application/x-shockwave-flash=other.desktop;\n"
                      "\n"
                      "[Default Applications]\n"
                      "text/plain=gedit.desktop\n"
                      "application/x-shockwave-flash=quillow.desktop\n"
                      "  # keep me\n"
                      "application/vnd.adobe.flash.movie=quillow.desktop\n"
                      "image/png=eog.desktop\n"
                      "\n"
                      "[Removed Associations]\n"
                      "video/mp4=vlc.desktop;\n");
    // New keys go after the group's last entry but before the blank line that separates it from
    // the next group.
    QTest::newRow("missing keys added at the group's end")
        << QByteArray("[Default Applications]\n"
                      "text/plain=gedit.desktop\n"
                      "\n"
                      "[Added Associations]\n"
                      "text/plain=gedit.desktop;\n")
        << QByteArray("[Default Applications]\n"
                      "text/plain=gedit.desktop\n"
                      "application/x-shockwave-flash=quillow.desktop\n"
                      "application/vnd.adobe.flash.movie=quillow.desktop\n"
                      "\n"
                      "[Added Associations]\n"
                      "text/plain=gedit.desktop;\n");
    // The input ends without a newline. One has to be added first, or the new group's header would
    // run on from the last entry.
    QTest::newRow("missing group appended")
        << QByteArray("[Added Associations]\n"
                      "text/plain=gedit.desktop;")
        << QByteArray("[Added Associations]\n"
                      "text/plain=gedit.desktop;\n"
                      "\n"
                      "[Default Applications]\n"
                      "application/x-shockwave-flash=quillow.desktop\n"
                      "application/vnd.adobe.flash.movie=quillow.desktop\n");
    // application/x-shockwave-flash2 begins with one of our keys, so matching by prefix alone
    // would overwrite it.
    QTest::newRow("similar key names untouched")
        << QByteArray("[Default Applications]\n"
                      "application/x-shockwave-flash2=a.desktop\n"
                      "application/x-shockwave-flash=quillow.desktop\n"
                      "application/vnd.adobe.flash.movie=b.desktop\n")
        << QByteArray("[Default Applications]\n"
                      "application/x-shockwave-flash2=a.desktop\n"
                      "application/x-shockwave-flash=quillow.desktop\n"
                      "application/vnd.adobe.flash.movie=quillow.desktop\n");
}

void TestDesktopEntry::keepsOtherLinesOfMimeApps() {
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    writeAll(mimeApps(), before);

    platform::registerDesktopOpener("/usr/bin/quillow");
    QCOMPARE(readAll(mimeApps()), after);

    // Runs again on its own output, which must not change: no keys added twice and no further
    // blank lines.
    platform::registerDesktopOpener("/usr/bin/quillow");
    QCOMPARE(readAll(mimeApps()), after);
}

void TestDesktopEntry::unwritableFolderThrows() {
    // A file where the applications folder should be.
    writeAll(m_dir->path() + "/data/applications", "not a folder");
    // Holds a line of someone else's and none of our keys, so any change made before the failure
    // would show.
    writeAll(mimeApps(), "[Default Applications]\ntext/plain=gedit.desktop\n");

    try {
        platform::registerDesktopOpener("/usr/bin/quillow");
        // QFAIL returns from the test, so the check after the try block is reached only when the
        // exception was thrown.
        QFAIL("no exception");
    } catch (const platform::Exception &e) {
        QVERIFY2(e.message().contains("applications"), qPrintable(e.message()));
    }
    // The entry comes first, so mimeapps.list was not pointed at a missing entry.
    QCOMPARE(readAll(mimeApps()), "[Default Applications]\ntext/plain=gedit.desktop\n");
}

void TestDesktopEntry::xdgMimeAgrees() {
    const QString xdgMime = QStandardPaths::findExecutable("xdg-mime");
    const QString gio = QStandardPaths::findExecutable("gio");
    if (xdgMime.isEmpty() && gio.isEmpty())
        QSKIP("neither xdg-mime nor gio is installed");

    // GLib ignores an entry whose program does not exist.
    platform::registerDesktopOpener(QStandardPaths::findExecutable("true"));

    // The child inherits this process's environment, including the XDG variables from init(), so
    // the tool looks in the temporary folders and not in the user's own.
    QProcess process;
    // xdg-mime prints just the default entry, while gio prints more text around it, hence the
    // search for the name instead of an exact comparison.
    if (!xdgMime.isEmpty())
        process.start(xdgMime, {"query", "default", "application/x-shockwave-flash"});
    else
        process.start(gio, {"mime", "application/x-shockwave-flash"});
    QVERIFY(process.waitForFinished(10000));
    const QByteArray out = process.readAllStandardOutput();
    QVERIFY2(out.contains("quillow.desktop"), out.constData());
}

// Creates no application object: the registration has to work without one, and waitForFinished()
// needs no running event loop.
QTEST_APPLESS_MAIN(TestDesktopEntry)
#include "tst_desktopentry.moc"
