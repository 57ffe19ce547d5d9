/*
 * Starts TfmFlashMain in a throwaway home folder and checks how it meets the desktop: registry
 * values for .swf files, desktop entry and MIME defaults, dropped files, command-line files and
 * the about box. A start writes the key store first, then the desktop files, and only then accepts
 * drops; a failure shows one message and skips the later steps. init redirects the environment
 * before any store or window exists, and tests call makeWindow themselves so they can prepare the
 * store beforehand. The recorder and FakeDialogs collect the calls and messages that the tests
 * compare.
 */
#include "app/FlashInfo.h"
#include "app/QuillowMain.h"
#include "app/UDlg.h"
#include "app/UFlashCtrl.h"
#include "app/UPlayListFrm.h"
#include "platform/DragDrop.h"
#include "platform/Exception.h"
#include "platform/Registry.h"
#include "support/FakeDialogs.h"
#include "support/RecordingMovieControl.h"
#include "support/TestMain.h"

#include <QAbstractButton>
#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using platform::RegIniFile;
using platform::RegType;
using testsupport::RecordingMovieControl;

namespace {

const QString kCaption = QStringLiteral("Quillow3.0 - Tovik绿色版 ");
const QString kFileType = QStringLiteral("swf_auto_file");
// Same order as registered(), because the tests pair keys and values by index.
const QString kKeys[] = {QStringLiteral(".swf"), kFileType, kFileType + QStringLiteral("\\DefaultIcon"),
                         kFileType + QStringLiteral("\\shell\\open\\command")};

QString program() {
    return QCoreApplication::applicationFilePath();
}

// The four values a registered player leaves, in the order they are written.
QStringList registered() {
    // In the command both the program and %1 are quoted, so that a path with blanks stays one
    // argument.
    return {kFileType, QStringLiteral("关联flash文件"), program() + QStringLiteral(",1"),
            u'"' + program() + QStringLiteral("\" \"%1\"")};
}

// A missing file and an empty one both give an empty array; where the difference matters, ask
// QFile::exists.
QByteArray readAll(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failed QVERIFY in here marks the test as failed but returns only from this function, so the
// caller runs on.
void writeAll(const QString &path, const QByteArray &data) {
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(data);
}

RegIniFile classesRoot(const QString &fileName = {}) {
    RegIniFile reg(fileName);
    reg.setRootKey(platform::HKEY_CLASSES_ROOT);
    return reg;
}

// A key's default value as the registration sees it; "<DWord>" for a value of another type.
QString defaultValue(RegIniFile &reg, const QString &key) {
    // The type is asked for first, so that a DWord never reaches ReadString.
    if (reg.valueType(key, QString()) == RegType::DWord)
        return QStringLiteral("<DWord>");
    // The fallback -F marks a missing value and sets it apart from one that is present but empty.
    return reg.ReadString(key, QString(), QStringLiteral("-F"));
}

} // namespace

class TestShell : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void registration_data();
    void registration();
    void failedRegistrationStillOpensWithoutDrops();
    void failedDesktopMirrorStopsTheStart();
    void secondStartWritesNothing();
    void desktopEntryOpensThePlayer();
    void drops_data();
    void drops();
    void dropErrorStillFinishes();
    void dropsSurviveNewNativeWindow();
    void formDestroyStopsDrops();
    void commandLine_data();
    void commandLine();
    void aboutBox_data();
    void aboutBox();

private:
    void makeWindow();
    QStringList fileList() const;
    // This path and the one in mimeApps() lie in the folders that init puts into XDG_DATA_HOME and
    // XDG_CONFIG_HOME. Both need m_dir, so they work only between init and cleanup.
    QString desktopFile() const {
        return m_dir->filePath(QStringLiteral("data/applications/quillow.desktop"));
    }
    QString mimeApps() const { return m_dir->filePath(QStringLiteral("config/mimeapps.list")); }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<FakeDialogs> m_dialogs;
    // Borrowed from the window, which receives the control from the factory in makeWindow; valid
    // only until m_window goes.
    RecordingMovieControl *m_flash = nullptr;
    std::unique_ptr<TfmFlashMain> m_window;
};

void TestShell::init() {
    // A fresh home for each row: the key store and the desktop files start from nothing.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    qputenv("HOME", QFile::encodeName(m_dir->path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir->filePath(QStringLiteral("config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir->filePath(QStringLiteral("data"))));
    // Ends the row before it can write to the real key store of whoever runs the tests, should the
    // redirection not take hold.
    QVERIFY(RegIniFile::defaultFileName().startsWith(m_dir->path()));
    m_dialogs = std::make_unique<FakeDialogs>();
}

void TestShell::cleanup() {
    // The window goes first, while the dialogs and the folder it may still use exist.
    m_window.reset();
    m_flash = nullptr;
    m_dialogs.reset();
    m_dir.reset();
}

void TestShell::makeWindow() {
    // Assignment alone would build the new window before destroying the old one. The reset keeps
    // two from living at once, which matters because the tests reach the play list through the
    // global fmPlayList.
    m_window.reset();
    m_window = std::make_unique<TfmFlashMain>([this](QWidget *parent) {
        auto control = std::make_unique<RecordingMovieControl>(parent);
        m_flash = control.get();
        return control;
    });
}

QStringList TestShell::fileList() const {
    QStringList locations;
    // Keeps the order of the list, so a comparison also checks where new entries went.
    for (int i = 0; i < fmPlayList->rtvFileList->count(); ++i)
        locations << static_cast<const TFlashInfo *>(fmPlayList->rtvFileList->item(i)->Data())->Location;
    return locations;
}

// prior: the four default values before the start ("" = key missing, "<DWord>" = a value of
// another type); unwritable: the store can be read but not saved; after: the values afterwards.
void TestShell::registration_data() {
    QTest::addColumn<QStringList>("prior");
    QTest::addColumn<bool>("unwritable");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QStringList>("after");

    const QStringList none{"", "", "", ""};
    const QStringList fresh = registered();
    // What defaultValue gives for the four keys when none of them holds a value.
    const QStringList unset{"-F", "-F", "-F", "-F"};
    // Left by a program at another path: the first two values match already, the last two must be
    // rewritten.
    const QStringList moved{fresh[0], fresh[1], "/old/quillow,1", "\"/old/quillow\" \"%1\""};
    const QStringList otherType{"ShockwaveFlash.ShockwaveFlash", fresh[1], fresh[2], fresh[3]};

    QTest::newRow("empty") << none << false << QString() << fresh;
    QTest::newRow("equal") << fresh << false << QString() << fresh;
    QTest::newRow("program moved") << moved << false << QString() << fresh;
    QTest::newRow("other file type") << otherType << false << QString() << fresh;
    // The two quote marks stand for a value that exists but is empty, since a plain empty string
    // already means that the key is missing.
    QTest::newRow("empty value") << QStringList{fresh[0], "\"\"", fresh[2], fresh[3]} << false << QString()
                                 << fresh;
    // The first entry fails, so the three after it are not written.
    QTest::newRow("wrong type first")
        << QStringList{"<DWord>", "", "", ""} << false << "Invalid data type for ''"
        << QStringList{"<DWord>", "-F", "-F", "-F"};
    // What was written before the failing entry stays.
    QTest::newRow("wrong type third")
        << QStringList{"", "", "<DWord>", ""} << false << "Invalid data type for ''"
        << QStringList{fresh[0], fresh[1], "<DWord>", "-F"};
    // The message tells which step failed: a missing key fails on being created, an existing one
    // on having its data set.
    QTest::newRow("unwritable, empty") << none << true << "Failed to create key .swf" << unset;
    // With nothing to change there is no write, so the start succeeds even on a store that cannot
    // be saved.
    QTest::newRow("unwritable, equal") << fresh << true << QString() << fresh;
    QTest::newRow("unwritable, other file type")
        << otherType << true << "Failed to set data for ''" << otherType;
    // The first two values are right and need no write. The icon key is the first that has to be
    // made, so the start fails there and not at .swf.
    QTest::newRow("unwritable, icon missing") << QStringList{fresh[0], fresh[1], "", ""} << true
                                              << "Failed to create key " + kFileType + "\\DefaultIcon"
                                              << QStringList{fresh[0], fresh[1], "-F", "-F"};
}

void TestShell::registration() {
    QFETCH(QStringList, prior);
    QFETCH(bool, unwritable);
    QFETCH(QString, error);
    QFETCH(QStringList, after);

    const QString store = RegIniFile::defaultFileName();
    {
        RegIniFile reg = classesRoot();
        // What else the store holds must come through untouched.
        reg.WriteString(QStringLiteral("Unrelated\\key"), QStringLiteral("v"), QStringLiteral("keep"));
        // Extra values go only onto keys that the row wants to exist. Writing one creates its key,
        // and a row with a missing key would then start from the wrong state. The start must leave
        // these values alone.
        if (!prior[0].isEmpty())
            reg.WriteString(kKeys[0], QStringLiteral("Content Type"),
                            QStringLiteral("application/x-shockwave-flash"));
        if (!prior[3].isEmpty())
            reg.writeValue(kKeys[3], QStringLiteral("flags"), RegType::DWord, QByteArray(4, '\1'));
        if (prior[0].startsWith(QLatin1String("Shockwave")))
            reg.WriteString(prior[0], QString(), QStringLiteral("Shockwave Flash Object"));
        // A key whose entry is an empty string is skipped, so it stays missing.
        for (int i = 0; i < 4; ++i) {
            if (prior[i] == QLatin1String("<DWord>"))
                reg.writeValue(kKeys[i], QString(), RegType::DWord, QByteArray(4, '\0'));
            else if (prior[i] == QLatin1String("\"\""))
                reg.WriteString(kKeys[i], QString(), QString());
            else if (!prior[i].isEmpty())
                reg.WriteString(kKeys[i], QString(), prior[i]);
        }
    }
    if (unwritable) {
        // Saving goes through a temporary file beside the link's target; with a target name this
        // long that file cannot be made, even by root, while the store stays readable.
        const QString target = QFileInfo(store).absolutePath() + u'/' + QString(250, u'r');
        QVERIFY(QFile::rename(store, target));
        // The start still finds the store under its usual name and reads it through the link.
        QVERIFY(QFile::link(target, store));
    }
    // Taken after all the preparation, so any difference later on was written by the start.
    const QByteArray before = readAll(store);

    makeWindow();

    if (error.isEmpty()) {
        QCOMPARE(m_dialogs->messages.size(), 0);
    } else {
        QCOMPARE(m_dialogs->messages.size(), 1);
        QCOMPARE(m_dialogs->messages[0].caption, kCaption);
        QCOMPARE(m_dialogs->messages[0].text, error);
        QCOMPARE(m_dialogs->messages[0].icon, platform::MessageIcon::Error);
    }
    RegIniFile reg = classesRoot();
    QStringList values;
    for (const QString &key : kKeys)
        values << defaultValue(reg, key);
    QCOMPARE(values, after);
    // In these rows the file must be the same byte for byte, not merely hold equal values.
    if (unwritable || prior == registered())
        QCOMPARE(readAll(store), before);
    QCOMPARE(reg.ReadString(QStringLiteral("Unrelated\\key"), QStringLiteral("v"), QString()),
             QStringLiteral("keep"));
    if (!prior[0].isEmpty())
        QCOMPARE(reg.ReadString(kKeys[0], QStringLiteral("Content Type"), QString()),
                 QStringLiteral("application/x-shockwave-flash"));
    if (!prior[3].isEmpty())
        QCOMPARE(reg.valueType(kKeys[3], QStringLiteral("flags")), RegType::DWord);
    // The file type ".swf" named before is left as it was.
    if (prior[0].startsWith(QLatin1String("Shockwave")))
        QCOMPARE(reg.ReadString(prior[0], QString(), QString()), QStringLiteral("Shockwave Flash Object"));

    // The desktop is told only after the store: a failing store leaves it alone.
    QCOMPARE(QFile::exists(desktopFile()), error.isEmpty());
    QCOMPARE(QFile::exists(mimeApps()), error.isEmpty());
    // Accepting drops is the last step of the start, so a failure in any step before it leaves the
    // window refusing them.
    QCOMPARE(m_window->acceptDrops(), error.isEmpty());
}

void TestShell::failedRegistrationStillOpensWithoutDrops() {
    // A file where the store's folder should be: no one, root included, can create the store.
    writeAll(QFileInfo(RegIniFile::defaultFileName()).absolutePath(), "not a folder");
    makeWindow();
    QCOMPARE(m_dialogs->messages.size(), 1);
    QCOMPARE(m_dialogs->messages[0].caption, kCaption);
    QCOMPARE(m_dialogs->messages[0].text, QStringLiteral("Failed to create key .swf"));

    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QVERIFY(!m_window->acceptDrops());
    // A refused drop must leave no trace, neither in the list nor at the control.
    platform::simulateDrop(m_window.get(), {QStringLiteral("/m/a.swf")});
    QCOMPARE(fmPlayList->rtvFileList->count(), 0);
    QCOMPARE(m_flash->calls, QStringList());
    // The rest of the window works.
    m_window->findChild<QAbstractButton *>(QStringLiteral("btBtnStop"))->click();
    QCOMPARE(m_flash->calls, (QStringList{"StopPlay", "Rewind"}));
}

void TestShell::failedDesktopMirrorStopsTheStart() {
    const QString applications = m_dir->filePath(QStringLiteral("data/applications"));
    // A file takes the place of the folder for the desktop entry, so creating that folder fails
    // after the key store has been written.
    writeAll(applications, "not a folder");
    makeWindow();
    QCOMPARE(m_dialogs->messages.size(), 1);
    QCOMPARE(m_dialogs->messages[0].caption, kCaption);
    QCOMPARE(m_dialogs->messages[0].text, "Cannot create the folder " + applications);
    // The key store came first and is complete.
    RegIniFile reg = classesRoot();
    QStringList values;
    for (const QString &key : kKeys)
        values << defaultValue(reg, key);
    QCOMPARE(values, registered());
    // The MIME defaults come after the desktop entry and are not reached.
    QVERIFY(!QFile::exists(mimeApps()));
    QVERIFY(!m_window->acceptDrops());
}

void TestShell::secondStartWritesNothing() {
    makeWindow();
    QCOMPARE(m_dialogs->messages.size(), 0);
    m_window.reset();

    QStringList files{RegIniFile::defaultFileName(), desktopFile(), mimeApps()};
    const QString icon = m_dir->filePath(QStringLiteral("data/icons/hicolor/scalable/apps/quillow.svg"));
    // The icon is checked only if the first start put one there.
    if (QFile::exists(icon))
        files << icon;
    // Back-date the files: a rewrite would give them a fresh time stamp.
    const QDateTime old = QDateTime::currentDateTime().addDays(-1);
    QList<QByteArray> contents;
    for (const QString &path : files) {
        QFile file(path);
        // setFileTime needs an open file, and ReadWrite opens it without cutting its contents.
        QVERIFY2(file.open(QIODevice::ReadWrite), qPrintable(path));
        QVERIFY(file.setFileTime(old, QFileDevice::FileModificationTime));
        contents << readAll(path);
    }

    makeWindow();
    QCOMPARE(m_dialogs->messages.size(), 0);
    for (int i = 0; i < files.size(); ++i) {
        // Compared in whole seconds, because a file system may keep less than the milliseconds in
        // old.
        QCOMPARE(QFileInfo(files[i]).lastModified().toSecsSinceEpoch(), old.toSecsSinceEpoch());
        QCOMPARE(readAll(files[i]), contents[i]);
    }
}

void TestShell::desktopEntryOpensThePlayer() {
    // An association that belongs to another program. It must stay at the front, unchanged, with
    // the player's defaults added after it.
    writeAll(mimeApps(), "[Added Associations]\ntext/plain=gedit.desktop;\n");
    makeWindow();
    const QByteArray entry = readAll(desktopFile());
    // %f stands for a single file, and the quotes hold a program path with blanks together.
    QVERIFY2(entry.contains("\nExec=\"" + program().toUtf8() + "\" %f\n"), entry.constData());
    QVERIFY(entry.contains("\nMimeType=application/x-shockwave-flash;application/vnd.adobe.flash.movie;\n"));
    const QByteArray defaults = readAll(mimeApps());
    QVERIFY(defaults.startsWith("[Added Associations]\ntext/plain=gedit.desktop;\n"));
    QVERIFY(defaults.contains("\napplication/x-shockwave-flash=quillow.desktop\n"));
    QVERIFY(defaults.contains("\napplication/vnd.adobe.flash.movie=quillow.desktop\n"));
}

// list: the play list before the drop: "empty", "filled" (one entry) or "online" (file list
// empty, the online list active). loads: the location handed to the control, or empty.
void TestShell::drops_data() {
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("list");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("loads");

    const QString longName = QStringLiteral("/m/") + QString(600, u'a') + QStringLiteral(".swf");
    QTest::newRow("no names") << QStringList() << "empty" << QStringList() << QString();
    QTest::newRow("nothing to play") << QStringList{"/m/a.txt", "/m/b.doc"} << "empty" << QStringList()
                                     << QString();
    QTest::newRow("upper case, then a text")
        << QStringList{"/m/A.SWF", "/m/notes.txt"} << "empty" << QStringList{"/m/A.SWF"} << "/m/A.SWF";
    // Both names enter the list, but only the last one is loaded.
    QTest::newRow("two: the last plays") << QStringList{"/m/x.swf", "/m/y.swf"} << "empty"
                                         << QStringList{"/m/x.swf", "/m/y.swf"} << "/m/y.swf";
    // New entries join the end of the list. As it already had one, nothing is loaded and the movie
    // is left alone.
    QTest::newRow("onto a filled list") << QStringList{"/m/x.swf", "/m/y.swf"} << "filled"
                                        << QStringList{"/m/old.swf", "/m/x.swf", "/m/y.swf"} << QString();
    // The file list decides, not the active one: the name goes there and plays because that list
    // is empty, while FActiveList stays 1.
    QTest::newRow("online list active")
        << QStringList{"/m/x.swf"} << "online" << QStringList{"/m/x.swf"} << "/m/x.swf";
    // Case is ignored, but the name must end in .swf: a longer ending, a dot in a folder name, a
    // bare swf or full-width letters do not count. The name alone decides, which is why folder.swf
    // is taken and, being the last match, loaded.
    QTest::newRow("extension test") << QStringList{"/m/a.Swf", "/m/movie.swf.bak", "/m/movie.swfx",
                                                   "/m/movie", "/m/a.b/movie",     "/m/folder.swf",
                                                   "/m/swf",   "/m/a.ｓｗｆ"}
                                    << "empty" << QStringList{"/m/a.Swf", "/m/folder.swf"} << "/m/folder.swf";
    // Names are taken as they come: a trailing blank names another file.
    QTest::newRow("not trimmed") << QStringList{"/m/ lead.swf", "/m/trail.swf "} << "empty"
                                 << QStringList{"/m/ lead.swf"} << "/m/ lead.swf";
    // 3 + 600 + 4 characters, 607 in all, must reach both the list and the control uncut.
    QTest::newRow("whole long name") << QStringList{longName} << "empty" << QStringList{longName} << longName;
}

void TestShell::drops() {
    QFETCH(QStringList, names);
    QFETCH(QString, list);
    QFETCH(QString, loads);
    makeWindow();
    QVERIFY(m_window->acceptDrops());
    if (list == QLatin1String("filled"))
        fmPlayList->AddItem(QStringLiteral("/m/old.swf"));
    if (list == QLatin1String("online"))
        fmPlayList->FActiveList = 1;
    m_flash->calls.clear();
    // The counter runs on from one test to the next, so only its growth during the drop can be
    // checked.
    const unsigned finished = platform::dragFinishCount();

    if (names.isEmpty())
        m_window->WMDropFiles(new platform::DropFiles{}); // a real drop always holds a name
    else
        platform::simulateDrop(m_window.get(), names);

    QTEST(fileList(), "entries");
    // The first call must already carry the last name, so no earlier name was loaded on the way.
    // value(0) gives an empty string when nothing was recorded, which fails the comparison instead
    // of tripping an assertion.
    if (loads.isEmpty())
        QCOMPARE(m_flash->calls, QStringList());
    else
        QCOMPARE(m_flash->calls.value(0), QStringLiteral("Movie=") + loads);
    // A drop plays its movie without selecting an entry or switching the active list.
    QCOMPARE(fmPlayList->rtvFileList->selected(), nullptr);
    QCOMPARE(fmPlayList->FActiveList, quint8(list == QLatin1String("online") ? 1 : 0));
    // Each drop is finished exactly once, even when it held no names or nothing to play.
    QCOMPARE(platform::dragFinishCount(), finished + 1);
    QCOMPARE(m_dialogs->messages.size(), 0);
}

void TestShell::dropErrorStillFinishes() {
    makeWindow();
    // The recorder notes the call before it throws, so Movie= still appears in calls.
    m_flash->throwOn = QStringLiteral("Movie");
    m_flash->throwMessage = QStringLiteral("cannot open the movie");
    const unsigned finished = platform::dragFinishCount();

    platform::simulateDrop(m_window.get(), {"/m/a.swf", "/m/b.swf"});

    // Both names were added before the load failed, and they stay in the list.
    QCOMPARE(fileList(), (QStringList{"/m/a.swf", "/m/b.swf"}));
    QCOMPARE(m_flash->calls, QStringList{"Movie=/m/b.swf"});
    // The error must not skip the finishing of the drop, and it reaches the user as one message
    // instead of escaping to the caller.
    QCOMPARE(platform::dragFinishCount(), finished + 1);
    QCOMPARE(m_dialogs->messages.size(), 1);
    QCOMPARE(m_dialogs->messages[0].caption, kCaption);
    QCOMPARE(m_dialogs->messages[0].text, QStringLiteral("cannot open the movie"));

    // The next drop is taken as usual.
    m_flash->throwOn.clear();
    platform::simulateDrop(m_window.get(), {"/m/c.swf"});
    // Index 2, behind the two entries that the failed drop left.
    QCOMPARE(fileList().value(2), QStringLiteral("/m/c.swf"));
    QCOMPARE(platform::dragFinishCount(), finished + 2);
}

void TestShell::dropsSurviveNewNativeWindow() {
    makeWindow();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // Changes of border or form style can make Qt create a new native window. Each style gets two
    // different values in a row, so at least the second is a real change, whatever the window
    // started with.
    m_window->setBorderStyle(platform::BorderStyle::bsNone);
    m_window->setBorderStyle(platform::BorderStyle::bsSizeable);
    m_window->setFormStyle(platform::FormStyle::fsNormal);
    m_window->setFormStyle(platform::FormStyle::fsStayOnTop);
    platform::simulateDrop(m_window.get(), {"/m/a.swf"});
    QCOMPARE(fileList(), QStringList{"/m/a.swf"});
}

void TestShell::formDestroyStopsDrops() {
    makeWindow();
    // Called by hand while the window still lives, so that the drop below has a target that can be
    // seen to ignore it.
    m_window->FormDestroy();
    QVERIFY(!m_window->acceptDrops());
    platform::simulateDrop(m_window.get(), {"/m/a.swf"});
    QCOMPARE(fileList(), QStringList());
}

void TestShell::commandLine_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("loads");

    const QString here = QDir::currentPath();
    QTest::newRow("none") << QStringList() << QStringList() << QString();
    QTest::newRow("one movie") << QStringList{"/m/a.swf"} << QStringList{"/m/a.swf"} << "/m/a.swf";
    // As with a drop, other files are passed over and the last movie is the one that plays.
    QTest::newRow("mixed") << QStringList{"/m/a.swf", "/m/b.txt", "/m/c.SWF"}
                           << QStringList{"/m/a.swf", "/m/c.SWF"} << "/m/c.SWF";
    // A relative name is completed from the current folder, and the list and the control both get
    // the full path.
    QTest::newRow("relative") << QStringList{"rel.swf"} << QStringList{here + "/rel.swf"}
                              << here + "/rel.swf";
    // Options mean nothing here; only files are taken.
    QTest::newRow("no options") << QStringList{"--help", "-v", ""} << QStringList() << QString();
}

void TestShell::commandLine() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, loads);
    makeWindow();
    m_flash->calls.clear();
    // The list holds the arguments alone, without the program's own name in front.
    m_window->OpenCommandLine(arguments);
    QTEST(fileList(), "entries");
    if (loads.isEmpty())
        QCOMPARE(m_flash->calls, QStringList());
    else
        QCOMPARE(m_flash->calls.value(0), QStringLiteral("Movie=") + loads);
    QCOMPARE(m_dialogs->messages.size(), 0);
}

void TestShell::aboutBox_data() {
    QTest::addColumn<QString>("control");
    QTest::newRow("help button") << "btnHelp";
    QTest::newRow("menu item") << "N1";
}

void TestShell::aboutBox() {
    QFETCH(QString, control);
    makeWindow();
    QStringList seen;
    // FakeDialogs runs this in place of showing the dialog, and the 1 is the dialog's result.
    // While it runs, the global Dlg must point to the very dialog being shown; the title is noted
    // only then.
    m_dialogs->script = [&](QDialog &dialog) {
        auto *box = qobject_cast<TDlg *>(&dialog);
        seen << (box && box == Dlg ? box->windowTitle() : QStringLiteral("not the about box"));
        return 1;
    };
    // Two rounds, because the box is freed after the first: the second shows that a new one is
    // made and that no stale pointer is used.
    for (int i = 0; i < 2; ++i) {
        // A name that matches no button is looked up as an action instead, so one test serves both
        // rows.
        if (auto *button = m_window->findChild<QAbstractButton *>(control))
            button->click();
        else
            m_window->findChild<QAction *>(control)->trigger();
        QCOMPARE(Dlg, nullptr); // freed once it has closed
    }
    QCOMPARE(seen, (QStringList{"Tovik工作室", "Tovik工作室"}));
    // Counts the modal runs as well, so a box that opened twice in one round would be noticed.
    QCOMPARE(m_dialogs->execModalCalls, 2);
}

QUILLOW_TEST_MAIN(TestShell)
#include "tst_shell.moc"
