/*
 * Checks a registry kept in a JSON file, both through RegIniFile and through the parser beneath
 * it. init() gives each test a fresh temporary folder, and store() opens a RegIniFile on a file
 * there with HKEY_CLASSES_ROOT as its root. The tests then write, read back, and compare returned
 * values, the messages that thrown() catches, and the raw bytes on disk. Several open a second
 * RegIniFile on the same path, so what they read has been through the file. The parser test uses
 * no file: it feeds bytes to parseRegistryStore() and parses the serialized result again.
 */
#include "platform/Exception.h"
#include "platform/Registry.h"
#include "platform/RegistryStore.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace platform;

namespace {
// Four levels deep, so one write to it also has three parent keys to create; writeString() looks
// for all four.
const QString command = QStringLiteral("ShockwaveFlash.ShockwaveFlash\\shell\\open\\command");

// A file that cannot be opened and an empty file both give an empty array, so a test comparing two
// results must first know that one of them is not empty.
QByteArray readAll(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// QVERIFY returns from this helper alone: a failed open marks the test as failed, but the caller
// runs on. The file closes when it goes out of scope, so the bytes can be read once this returns.
void writeAll(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The message of what fn throws, or empty.
template <typename F> QString thrown(F fn) {
    // Other exception types pass through and fail the test. An exception with an empty message
    // would look the same as none, which is why the rows compare the full text.
    try {
        fn();
    } catch (const RegistryException &e) {
        return e.message();
    }
    return {};
}
} // namespace

// A slot ending in _data fills the table for the slot of the same name, and Qt Test runs that slot
// once per row. init() runs before each row as well, so no row sees the file of another.
class TestRegistry : public QObject {
    Q_OBJECT
private slots:
    void init();
    void defaultFileIsInConfigHome();
    void readString_data();
    void readString();
    void writeString_data();
    void writeString();
    void writeKeepsTheRest();
    void corruptStoreKeptAsBad_data();
    void corruptStoreKeptAsBad();
    void unreadableStoreIsNotReplaced();
    void unwritableFolder();
    void parseAnyBytes_data();
    void parseAnyBytes();

private:
    RegIniFile store(const QString &fileName = {});
    // Owns the folder; when init() puts a new one here, the old folder is deleted with its
    // contents.
    std::unique_ptr<QTemporaryDir> m_dir;
    // The Quillow folder in this path is not made by init(). Tests that write through RegIniFile
    // rely on it to create the folder, while those that place bytes themselves call mkpath()
    // first.
    QString m_file;
};

void TestRegistry::init() {
    // Test mode moves the standard locations away from the user's own settings, so
    // defaultFileIsInConfigHome() compares paths in the test area.
    QStandardPaths::setTestModeEnabled(true);
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_file = m_dir->filePath(QStringLiteral("Quillow/registry.json"));
}

RegIniFile TestRegistry::store(const QString &fileName) {
    RegIniFile reg(fileName.isEmpty() ? m_file : fileName);
    reg.setRootKey(HKEY_CLASSES_ROOT);
    return reg;
}

void TestRegistry::defaultFileIsInConfigHome() {
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    QCOMPARE(RegIniFile::defaultFileName(), config + QStringLiteral("/Quillow/registry.json"));
}

void TestRegistry::readString_data() {
    QTest::addColumn<QString>("prior"); // none, or the type of the command's default value
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("section");
    // Compared when no error is expected, so the rows that throw leave it null.
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("error");

    const QString fb = QStringLiteral("fallback");
    QTest::newRow("no store") << "none" << QByteArray() << command << fb << QString();
    QTest::newRow("key missing") << "String" << QByteArray("x") << "Other\\key" << fb << QString();
    QTest::newRow("string") << "String" << QByteArray("\"/usr/bin/quillow\" \"%1\"") << command
                            << "\"/usr/bin/quillow\" \"%1\"" << QString();
    QTest::newRow("key in any case") << "String" << QByteArray("q") << command.toUpper() << "q" << QString();
    // The text comes back as stored, with %HOME% still in it.
    QTest::newRow("expand string") << "ExpandString" << QByteArray("%HOME%/q") << command << "%HOME%/q"
                                   << QString();
    // A value that exists but has no data reads as an empty string; the fallback is for a value
    // that is missing.
    QTest::newRow("empty data") << "String" << QByteArray() << command << "" << QString();
    // A value that is not text throws instead of giving the fallback. The message quotes the
    // value's name, and the default value's name is empty, hence the bare quotes.
    QTest::newRow("dword") << "DWord" << QByteArray(4, '\1') << command << QString()
                           << "Invalid data type for ''";
    // The length is given because the data starts with a zero byte, where a plain C string would
    // end.
    QTest::newRow("binary") << "Binary" << QByteArray("\0\1", 2) << command << QString()
                            << "Invalid data type for ''";
}

void TestRegistry::readString() {
    QFETCH(QString, prior);
    QFETCH(QByteArray, data);
    QFETCH(QString, section);
    QFETCH(QString, error);
    RegIniFile reg = store();
    const QMap<QString, RegType> types{{"String", RegType::String},
                                       {"ExpandString", RegType::ExpandString},
                                       {"DWord", RegType::DWord},
                                       {"Binary", RegType::Binary}};
    // "none" is not in the map; skipping the write leaves no store file at all, so the read has to
    // cope with that too.
    if (prior != "none")
        reg.writeValue(command, QString(), types.value(prior), data);
    QString result;
    QCOMPARE(thrown([&] { result = reg.ReadString(section, QString(), QStringLiteral("fallback")); }), error);
    if (error.isEmpty())
        QTEST(result, "result");
    // Holds in every row, even where reading the default value throws: a missing name gives its
    // fallback whatever else the key contains.
    QCOMPARE(reg.ReadString(command, QStringLiteral("no such value"), QStringLiteral("fb")),
             QStringLiteral("fb"));
}

void TestRegistry::writeString_data() {
    QTest::addColumn<QString>("prior"); // none, equal, different, wrong type
    QTest::addColumn<bool>("unwritable");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("after"); // the command's default value afterwards

    const QString value = QStringLiteral("\"/usr/bin/quillow\" \"%1\"");
    QTest::newRow("empty") << "none" << false << QString() << value;
    QTest::newRow("equal") << "equal" << false << QString() << value;
    QTest::newRow("different") << "different" << false << QString() << value;
    QTest::newRow("wrong type replaced") << "wrong type" << false << QString() << value;
    // The message tells how far the write got. Without the key it fails at creating it; in the
    // next row the key exists, so it fails at setting the value and "old" remains.
    QTest::newRow("unwritable, new key") << "none" << true << "Failed to create key " + command << QString();
    QTest::newRow("unwritable, key there")
        << "different" << true << "Failed to set data for ''" << QStringLiteral("old");
}

void TestRegistry::writeString() {
    QFETCH(QString, prior);
    QFETCH(bool, unwritable);
    QFETCH(QString, error);
    const QString value = QStringLiteral("\"/usr/bin/quillow\" \"%1\"");
    // The save goes through a temporary file named after the store; with a name this long that
    // name cannot be made, which stops writing even for root, while the store stays readable.
    RegIniFile setup = store();
    // Puts a store file on disk in every row, "none" included, so that there is something to
    // rename and the bytes taken before the write are not empty.
    setup.writeValue(QStringLiteral("Unrelated"), QStringLiteral("v"), RegType::String, "keep");
    if (prior == "equal")
        setup.WriteString(command, QString(), value);
    else if (prior == "different")
        setup.WriteString(command, QString(), QStringLiteral("old"));
    else if (prior == "wrong type")
        setup.writeValue(command, QString(), RegType::DWord, QByteArray(4, '\0'));
    QString fileName = m_file;
    if (unwritable) {
        // 250 letters fit the usual limit of 255 bytes for a file name, but leave just five for
        // what the temporary name adds.
        fileName = QFileInfo(m_file).absolutePath() + u'/' + QString(250, u'r');
        QVERIFY(QFile::rename(m_file, fileName));
    }
    RegIniFile reg = store(fileName);
    // Taken before the write, to show that a failed one leaves the file byte for byte as it was.
    const QByteArray before = readAll(fileName);
    QVERIFY(!before.isEmpty());

    QCOMPARE(thrown([&] { reg.WriteString(command, QString(), value); }), error);
    // Asks the same object that did the write, so a value that could not be saved must not linger
    // in memory either.
    QTEST(reg.ReadString(command, QString(), QString()), "after");
    if (!error.isEmpty()) {
        QCOMPARE(readAll(fileName), before);
    } else {
        QCOMPARE(reg.valueType(command, QString()), RegType::String);
        // Every key on the path exists, with the first spelling it was written in.
        QCOMPARE(reg.ReadString(QStringLiteral("shockwaveflash.shockwaveflash\\SHELL"), "x", "key"), "key");
        // Reads the JSON directly, since lookups ignore case and could not show the spelling. Keys
        // are not nested: each is a member of the root object named by its full path.
        const QJsonObject root =
            QJsonDocument::fromJson(readAll(fileName)).object().value("HKEY_CLASSES_ROOT").toObject();
        QVERIFY(root.contains(QStringLiteral("ShockwaveFlash.ShockwaveFlash")));
        QVERIFY(root.contains(QStringLiteral("ShockwaveFlash.ShockwaveFlash\\shell")));
        QVERIFY(root.contains(QStringLiteral("ShockwaveFlash.ShockwaveFlash\\shell\\open")));
        QVERIFY(root.contains(command));
    }
}

void TestRegistry::writeKeepsTheRest() {
    RegIniFile reg = store();
    reg.WriteString(QStringLiteral(".swf"), QString(), QStringLiteral("ShockwaveFlash.ShockwaveFlash"));
    reg.WriteString(command, QStringLiteral("other"), QStringLiteral("o"));
    reg.writeValue(command, QStringLiteral("flags"), RegType::DWord, QByteArray("\x01\x02\x03\x04", 4));
    reg.WriteString(command, QString(), QStringLiteral("first"));
    // The lower-case path has to reach the key written above and replace "first", not add a second
    // key.
    reg.WriteString(command.toLower(), QString(), QStringLiteral("second"));

    // A new object has to take its values from the file, so this checks what was saved and not
    // what reg remembers.
    RegIniFile fresh = store();
    QCOMPARE(fresh.ReadString(QStringLiteral(".SWF"), QString(), QString()),
             QStringLiteral("ShockwaveFlash.ShockwaveFlash"));
    QCOMPARE(fresh.ReadString(command, QStringLiteral("OTHER"), QString()), QStringLiteral("o"));
    QCOMPARE(fresh.ReadString(command, QString(), QString()), QStringLiteral("second"));
    QCOMPARE(fresh.valueType(command, QStringLiteral("flags")), RegType::DWord);
    QCOMPARE(thrown([&] { fresh.ReadString(command, QStringLiteral("flags"), QString()); }),
             QStringLiteral("Invalid data type for 'flags'"));
}

// Whatever of the old bytes the rewritten store would not hold is kept beside it.
void TestRegistry::corruptStoreKeptAsBad_data() {
    QTest::addColumn<QByteArray>("corrupt");
    QTest::addColumn<QByteArray>("earlierBackup"); // empty: none
    QTest::addColumn<QString>("backup");

    const QByteArray notJson("{\"HKEY_CLASSES_ROOT\": {\"a\": tru");
    QTest::newRow("not JSON") << notJson << QByteArray() << ".bad";
    // This is valid JSON, but a rewrite would lose the QWord value and the key that is a number,
    // so the old bytes must be kept here too.
    QTest::newRow("parts of another shape")
        << QByteArray(R"({"HKEY_CLASSES_ROOT": {"k": {"v": {"type": "QWord", "data": "1"}}, "j": 3}})")
        << QByteArray() << ".bad";
    QTest::newRow("string without its text")
        << QByteArray(R"({"HKEY_CLASSES_ROOT": {"k": {"v": {"type": "String", "data": 7}}}})") << QByteArray()
        << ".bad";
    // An existing .bad is not overwritten; the new backup takes the next name, .bad.1.
    QTest::newRow("earlier backup kept") << notJson << QByteArray("older") << ".bad.1";
}

void TestRegistry::corruptStoreKeptAsBad() {
    QFETCH(QByteArray, corrupt);
    QFETCH(QByteArray, earlierBackup);
    QFETCH(QString, backup);

    QVERIFY(QDir().mkpath(QFileInfo(m_file).absolutePath()));
    writeAll(m_file, corrupt);
    if (!earlierBackup.isEmpty())
        writeAll(m_file + QStringLiteral(".bad"), earlierBackup);
    RegIniFile reg = store();
    // Reading a damaged store gives the fallback and does not throw.
    QCOMPARE(reg.ReadString(QStringLiteral("a"), QString(), QStringLiteral("fb")), QStringLiteral("fb"));
    reg.WriteString(QStringLiteral("a"), QString(), QStringLiteral("new"));
    QCOMPARE(reg.ReadString(QStringLiteral("a"), QString(), QString()), QStringLiteral("new"));
    QCOMPARE(readAll(m_file + backup), corrupt);
    if (!earlierBackup.isEmpty())
        QCOMPARE(readAll(m_file + QStringLiteral(".bad")), earlierBackup);
    // The rewritten store is whole: the next write makes no further backup.
    reg.WriteString(QStringLiteral("b"), QString(), QStringLiteral("more"));
    // The pattern matches .bad and .bad.1 alike, so one file is expected, or two in the row that
    // placed one beforehand.
    const QStringList backups = QFileInfo(m_file).dir().entryList({QStringLiteral("registry.json.bad*")});
    QCOMPARE(backups.size(), earlierBackup.isEmpty() ? 1 : 2);
}

void TestRegistry::unreadableStoreIsNotReplaced() {
    if (::geteuid() == 0)
        QSKIP("root reads any file");
    const QByteArray held(R"({"HKEY_CLASSES_ROOT": {"k": {"": {"type": "String", "data": "keep"}}}})");
    QVERIFY(QDir().mkpath(QFileInfo(m_file).absolutePath()));
    writeAll(m_file, held);
    // The file can no longer be read, but its folder still allows a new file to take its place.
    // The write must therefore refuse by itself, or the content it could not read would be lost.
    QVERIFY(QFile::setPermissions(m_file, QFileDevice::WriteOwner));
    RegIniFile reg = store();
    QCOMPARE(thrown([&] { reg.WriteString(QStringLiteral(".swf"), QString(), QStringLiteral("x")); }),
             QStringLiteral("Failed to create key .swf"));
    // Without read permission readAll() would return an empty array and the comparison would fail.
    QVERIFY(QFile::setPermissions(m_file, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    QCOMPARE(readAll(m_file), held);
}

void TestRegistry::unwritableFolder() {
    // A regular file where the store's folder should be: no one, root included, can create it.
    const QString blocker = m_dir->filePath(QStringLiteral("blocker"));
    writeAll(blocker, "not a folder");
    RegIniFile reg = store(blocker + QStringLiteral("/Quillow/registry.json"));
    // The key is given with a backslash at both ends, and the message repeats it just as the
    // caller wrote it.
    QCOMPARE(thrown([&] { reg.WriteString(QStringLiteral("\\.swf\\"), QString(), QStringLiteral("x")); }),
             QStringLiteral("Failed to create key \\.swf\\"));
    QCOMPARE(readAll(blocker), QByteArray("not a folder"));
    QCOMPARE(reg.ReadString(QStringLiteral(".swf"), QString(), QStringLiteral("fb")), QStringLiteral("fb"));
}

void TestRegistry::parseAnyBytes_data() {
    QTest::addColumn<QByteArray>("bytes");
    // valid is false for bytes that are not a JSON object; complete is false when an object was
    // read but parts of it were left out.
    QTest::addColumn<bool>("valid");
    QTest::addColumn<bool>("complete");
    QTest::addColumn<int>("values"); // values found under HKEY_CLASSES_ROOT\k

    // No bytes at all count as a valid store with nothing in it.
    QTest::newRow("empty") << QByteArray() << true << true << 0;
    QTest::newRow("binary junk") << QByteArray("\x00\xff\xfe{[", 5) << false << true << 0;
    QTest::newRow("array") << QByteArray("[1,2]") << false << true << 0;
    QTest::newRow("deep nesting") << QByteArray(100000, '[') << false << true << 0;
    // Of the four members of k one counts: a is a number, the type of b is a number, the type of c
    // is unknown, and d is whole.
    QTest::newRow("wrong shapes") << QByteArray(R"({"HKEY_CLASSES_ROOT": {"k": {"a": 1, "b": {"type": 5},
        "c": {"type": "Nope", "data": "x"}, "d": {"type": "String", "data": "ok"}}, "j": 3}, "x": []})")
                                  << true << false << 1;
    // K and V differ from k and v in case alone, so both entries fall on one value; one of the two
    // is lost, which makes the store incomplete.
    QTest::newRow("same value twice, in other case")
        << QByteArray(R"({"HKEY_CLASSES_ROOT": {"k": {"v": {"type": "String", "data": "1"}},
        "K": {"V": {"type": "String", "data": "2"}}}})")
        << true << false << 1;
    QTest::newRow("bad base64")
        << QByteArray(R"({"HKEY_CLASSES_ROOT": {"k": {"": {"type": "Binary", "data": "@@@"}}}})") << true
        << true << 1;
}

void TestRegistry::parseAnyBytes() {
    QFETCH(QByteArray, bytes);
    RegistryStore parsed = parseRegistryStore(bytes);
    QTEST(parsed.valid, "valid");
    QTEST(parsed.complete, "complete");
    RegistryRoot *root = parsed.root(QStringLiteral("HKEY_CLASSES_ROOT"));
    // Junk input may have neither the root nor the key, and a missing one counts as zero values.
    RegistryKey *key = root ? root->key(QStringLiteral("k")) : nullptr;
    QTEST(key ? int(key->values.size()) : 0, "values");
    // What comes out is a store again.
    QVERIFY(parseRegistryStore(serializeRegistryStore(parsed)).valid);
}

QTEST_APPLESS_MAIN(TestRegistry)
#include "tst_registry.moc"
