/*
 * Builds one folder tree with real files, links, a FIFO and subfolders, then checks the FindFirst,
 * FindNext and FindClose calls against it. The tree is made once in initTestCase and only read
 * afterwards, so the expected names and sizes in the data tables must match what is written there.
 * Mask tests go through walk, which collects a whole listing; the others hold a TSearchRec
 * themselves and look at single results. A search record is always passed on from FindFirst to
 * FindNext and ends with FindClose.
 */
#include "platform/FileSearch.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform;

namespace {
// A QVERIFY that fails in here leaves only this helper, not the caller, though the test is still
// marked as failed.
void writeFile(const QString &path, qsizetype size) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(size, 'x'));
}

// Returns the names in the order the search yields them, so callers check sorting as well as
// matching. The result of FindFirst goes out through first, because an empty list alone does not
// tell an error from no match.
QStringList walk(const QString &pattern, int *first = nullptr) {
    QStringList names;
    TSearchRec rec;
    int result = FindFirst(pattern, faAnyFile, rec);
    if (first)
        *first = result;
    while (result == 0) {
        names << rec.Name;
        result = FindNext(rec);
    }
    // Reached after a failed FindFirst too, since the loop is then skipped.
    FindClose(rec);
    return names;
}
} // namespace

class TestFileSearch : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void masks_data();
    void masks();
    void attributes_data();
    void attributes();
    void errors_data();
    void errors();
    void pastTheEnd();
    void manyFiles();

private:
    QTemporaryDir m_root;
    QString m_movies;
};

void TestFileSearch::initTestCase() {
    QVERIFY(m_root.isValid());
    m_movies = m_root.filePath(QStringLiteral("movies"));
    QDir dir;
    QVERIFY(dir.mkpath(m_movies));
    QVERIFY(dir.mkpath(m_root.filePath(QStringLiteral("empty"))));
    const QString m = m_movies + u'/';
    // The sizes matter: attributes_data expects 5 for b.swf, 2 for .h.swf and 4 for ro.swf.
    writeFile(m + "A.SWF", 3);
    writeFile(m + "b.swf", 5);
    writeFile(m + "c.Swf", 7);
    // X.swf and x.swf are two files only where the file system tells case apart.
    writeFile(m + "X.swf", 1);
    writeFile(m + "x.swf", 1);
    writeFile(m + ".h.swf", 2);
    writeFile(m + "ro.swf", 4);
    QVERIFY(QFile::setPermissions(m + "ro.swf", QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    writeFile(m + "readme.txt", 1);
    writeFile(m + "movie.swf.bak", 1);
    QVERIFY(dir.mkpath(m + "d.swf"));
    QCOMPARE(::mkfifo(QFile::encodeName(m + "e.swf").constData(), 0644), 0);
    // Of the three links only this one leads to a regular file, and only this one is expected in a
    // listing.
    QVERIFY(QFile::link(m + "b.swf", m + "link.swf"));
    QVERIFY(QFile::link(m + "d.swf", m + "dirlink.swf"));
    QVERIFY(QFile::link(m + "gone.swf", m + "dangling.swf"));
    // A name that is not UTF-8 can only be made from raw bytes.
    const QByteArray raw = QFile::encodeName(m_movies) + "/bad\xff\xfe.swf";
    const int fd = ::open(raw.constData(), O_CREAT | O_WRONLY, 0644);
    QVERIFY(fd >= 0);
    ::close(fd);
    writeFile(m_root.filePath(QStringLiteral("plain-file")), 1);
}

void TestFileSearch::masks_data() {
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QStringList>("names");

    // Sorted without regard to case, so b.swf comes before X.swf; where names differ only in case,
    // the capital comes first. The folder, the FIFO, the links to a folder and to nothing, and the
    // name that is not UTF-8 all match the mask but must be left out.
    const QStringList movies{".h.swf", "A.SWF", "b.swf", "c.Swf", "link.swf", "ro.swf", "X.swf", "x.swf"};
    QTest::newRow("*.swf") << "*.swf" << movies;
    QTest::newRow("any case mask") << "*.SwF" << movies;
    // One question mark takes exactly one character, so ro.swf and .h.swf drop out.
    QTest::newRow("question mark") << "?.swf" << QStringList{"A.SWF", "b.swf", "c.Swf", "X.swf", "x.swf"};
    QTest::newRow("other extension") << "*.txt" << QStringList{"readme.txt"};
    QTest::newRow("dot is literal") << "*.swf.b?k" << QStringList{"movie.swf.bak"};
}

void TestFileSearch::masks() {
    QFETCH(QString, mask);
    int first = -1;
    QTEST(walk(m_movies + u'/' + mask, &first), "names");
    QCOMPARE(first, 0);
}

void TestFileSearch::attributes_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("attr");
    QTest::addColumn<qint64>("size");
    QTest::newRow("plain") << "b.swf" << faArchive << qint64(5);
    QTest::newRow("hidden") << ".h.swf" << faHidden << qint64(2);
    QTest::newRow("read-only") << "ro.swf" << faReadOnly << qint64(4);
    // Size and attribute are those of the target: 5 bytes, as b.swf has.
    QTest::newRow("link to file") << "link.swf" << faArchive << qint64(5);
}

void TestFileSearch::attributes() {
    QFETCH(QString, name);
    TSearchRec rec;
    QCOMPARE(FindFirst(m_movies + u'/' + name, faAnyFile, rec), 0);
    QCOMPARE(rec.Name, name);
    QTEST(rec.Attr, "attr");
    QTEST(rec.Size, "size");
    FindClose(rec);
}

void TestFileSearch::errors_data() {
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<int>("result");
    // Result 2 means the folder was read but gave no file; 3 means the folder part of the pattern
    // could not be used.
    QTest::newRow("no match") << "movies/*.zip" << 2;
    QTest::newRow("only a folder matches") << "movies/d.swf" << 2;
    QTest::newRow("only a fifo matches") << "movies/e.swf" << 2;
    QTest::newRow("empty folder") << "empty/*.swf" << 2;
    QTest::newRow("missing folder") << "nowhere/*.swf" << 3;
    // As root no mode bits keep a folder from being read; a file in the path fails for anyone.
    QTest::newRow("file as folder") << "plain-file/*.swf" << 3;
}

void TestFileSearch::errors() {
    QFETCH(QString, pattern);
    TSearchRec rec;
    QTEST(FindFirst(m_root.filePath(pattern), faAnyFile, rec), "result");
    // A record whose FindFirst failed must still be fit for FindNext, which reports the end.
    QCOMPARE(FindNext(rec), 18);
    FindClose(rec);
}

void TestFileSearch::pastTheEnd() {
    TSearchRec rec;
    QCOMPARE(FindFirst(m_movies + "/readme.txt", faAnyFile, rec), 0);
    QCOMPARE(FindNext(rec), 18);
    QCOMPARE(FindNext(rec), 18);
    FindClose(rec);
    // The end is also reported once the record has been closed.
    QCOMPARE(FindNext(rec), 18);
}

void TestFileSearch::manyFiles() {
    QTemporaryDir dir;
    const QByteArray base = QFile::encodeName(dir.path());
    for (int i = 0; i < 10000; ++i) {
        // Padding to five digits makes text order equal number order: 42 becomes m00042.swf, and
        // the last name is m09999.swf.
        const QByteArray name = base + "/m" + QByteArray::number(i).rightJustified(5, '0') + ".swf";
        const int fd = ::open(name.constData(), O_CREAT | O_WRONLY, 0644);
        QVERIFY(fd >= 0);
        ::close(fd);
    }
    const QStringList names = walk(dir.path() + "/*.swf");
    QCOMPARE(names.size(), 10000);
    QCOMPARE(names.first(), QStringLiteral("m00000.swf"));
    QCOMPARE(names.last(), QStringLiteral("m09999.swf"));
}

QTEST_APPLESS_MAIN(TestFileSearch)
#include "tst_filesearch.moc"
