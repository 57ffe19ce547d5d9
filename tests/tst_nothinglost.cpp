/*
 * Makes a write to a RegIniFile fail in three ways and checks that the file's bytes, the folder
 * listing and an older value come through unchanged. Each row first saves a small store, then sets
 * up its failure, takes a snapshot and expects the oversized write to throw. Two of the rows need
 * a tmpfs mount, which cleanup undoes by way of m_mounted.
 */
#include "platform/Exception.h"
#include "platform/Registry.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace platform;

// A write of the key store that fails part way leaves the previous file exactly as it was.
class TestNothingLost : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void failingWriteKeepsThePreviousFile_data();
    void failingWriteKeepsThePreviousFile();

private:
    // Folder of the current tmpfs mount; empty means that cleanup has nothing to unmount.
    QString m_mounted;
};

namespace {

// An unreadable file also gives an empty array, so the test first rules out an empty snapshot
// before comparing with it.
QByteArray readAll(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// True only if the program ended normally with code 0 within 10 seconds; one that cannot be
// started counts as failed too.
bool run(const QString &program, const QStringList &arguments) {
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

enum class Failure { NameTooLong, FullDisk, ReadOnlyFolder };

} // namespace

void TestNothingLost::initTestCase() {
    // Keeps anything located through QStandardPaths out of the user's real folders.
    QStandardPaths::setTestModeEnabled(true);
}

void TestNothingLost::cleanup() {
    // Done here because a failed check leaves the test function early.
    if (!m_mounted.isEmpty())
        run(QStringLiteral("umount"), {m_mounted});
    m_mounted.clear();
}

void TestNothingLost::failingWriteKeepsThePreviousFile_data() {
    QTest::addColumn<Failure>("failure");
    // The save's temporary file needs a longer name than the folder allows.
    QTest::newRow("name too long for the temporary file") << Failure::NameTooLong;
    // 16 KiB of tmpfs and a value larger than that.
    QTest::newRow("full disk") << Failure::FullDisk;
    // Permissions do not stop root; a read-only mount does.
    QTest::newRow("read-only folder") << Failure::ReadOnlyFolder;
}

void TestNothingLost::failingWriteKeepsThePreviousFile() {
    QFETCH(Failure, failure);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("store"));
    QVERIFY(QDir().mkpath(folder));
    if (failure != Failure::NameTooLong) {
        if (!run(QStringLiteral("mount"), {"-t", "tmpfs", "-o", "size=16k", "tmpfs", folder}))
            QSKIP("cannot mount a tmpfs here");
        m_mounted = folder;
    }

    QString fileName = folder + QStringLiteral("/registry.json");
    {
        // The block destroys this store before its file is renamed or its folder remounted.
        RegIniFile first(fileName);
        first.setRootKey(HKEY_CLASSES_ROOT);
        first.WriteString(QStringLiteral(".swf"), QString(), QStringLiteral("ShockwaveFlash.ShockwaveFlash"));
        first.WriteString(QStringLiteral(".swf"), QStringLiteral("Content Type"),
                          QStringLiteral("application/x-shockwave-flash"));
    }
    // 255 - 5 gives 250 letters, and ".json" brings the name to 255 characters.
    if (failure == Failure::NameTooLong) {
        // The longest name the folder takes: the store can live there, its temporary file cannot.
        const QString longName = folder + QLatin1Char('/') + QString(255 - 5, QLatin1Char('r')) + ".json";
        QVERIFY(QFile::rename(fileName, longName));
        fileName = longName;
    }
    // Must follow the first save, which a read-only folder would have refused.
    if (failure == Failure::ReadOnlyFolder)
        QVERIFY(run(QStringLiteral("mount"), {"-o", "remount,ro", folder}));
    const QByteArray before = readAll(fileName);
    QVERIFY(!before.isEmpty());
    // Hidden entries are included so that a leftover whose name starts with a dot is noticed.
    const QStringList entriesBefore =
        QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);

    RegIniFile store(fileName);
    store.setRootKey(HKEY_CLASSES_ROOT);
    // 64 * 1024 is 65536 characters, four times the 16 KiB disk even at one byte each.
    const QString large(64 * 1024, QLatin1Char('x'));
    QVERIFY_THROWS_EXCEPTION(RegistryException,
                             store.WriteString(QStringLiteral(".swf\\shell\\open"), QString(), large));

    QCOMPARE(readAll(fileName), before);
    // No half-written temporary file stays behind either.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), entriesBefore);
    // Asks the same object whose write just failed, so it must remain usable for reading.
    QCOMPARE(store.ReadString(QStringLiteral(".swf"), QStringLiteral("Content Type"), QString()),
             QStringLiteral("application/x-shockwave-flash"));
}

QTEST_APPLESS_MAIN(TestNothingLost)
#include "tst_nothinglost.moc"
