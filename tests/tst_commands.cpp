/*
 * Runs the play list window's commands without real dialogs or a real player and checks what they
 * leave behind. A test queues answers in FakeDialogs or sets a script, calls a command on
 * TfmPlayList, and then reads the entries and the selection from the tree, the active list from
 * FActiveList (0 for the file list, 1 for the online list) and the loaded movies from the calls
 * kept by RecordingMovieControl. init() builds these objects anew for a test function or data row,
 * and cleanup() takes them down in a fixed order.
 */
#include "app/FlashInfo.h"
#include "app/UFlashCtrl.h"
#include "app/UPlayListFrm.h"
#include "app/UWebAddress.h"
#include "platform/Application.h"
#include "support/FakeDialogs.h"
#include "support/RecordingMovieControl.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <unistd.h>

using testsupport::RecordingMovieControl;

namespace {

const QString kTitle = QStringLiteral("Quillow");
// In the tables "@" stands for the fixture folder.
const QString kFolder = QStringLiteral("@");

// Entries whose Data() is not a TFlashInfo, null included, come out as "<no data>", so a missing
// record shows up as a plain difference in the compared lists instead of a crash.
QStringList locationsOf(const platform::TreeView *list) {
    QStringList result;
    for (int i = 0; i < list->count(); ++i) {
        const auto *info = dynamic_cast<const TFlashInfo *>(list->item(i)->Data());
        result << (info ? info->Location : QStringLiteral("<no data>"));
    }
    return result;
}

QStringList loadsOf(const RecordingMovieControl &flash) {
    QStringList result;
    for (const QString &call : flash.calls) {
        // Keeps the calls that load a movie and cuts the six characters of the prefix:
        // "Movie=/m/1.swf" becomes "/m/1.swf". Other recorded calls are passed over.
        if (call.startsWith(QLatin1String("Movie=")))
            result << call.mid(6);
    }
    return result;
}

int selectedIndex(const platform::TreeView *list) {
    const platform::TreeNode *node = list->selected();
    return node ? node->index() : -1;
}

bool touch(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly);
}

} // namespace

class TestCommands : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void commands_data();
    void commands();
    void folderWithoutEntries_data();
    void folderWithoutEntries();
    void folderLocation_data();
    void folderLocation();
    void doubleClick_data();
    void doubleClick();
    void doubleClickOnEmptySpace();
    void menuRunsTheCommands();
    void hint_data();
    void hint();

private:
    QString fixture(const QString &text) const;
    void makeFolderFixture();

    std::unique_ptr<FakeDialogs> m_dialogs;
    std::unique_ptr<RecordingMovieControl> m_flash;
    std::unique_ptr<TfmPlayList> m_list;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestCommands::init() {
    platform::Application::instance()->setTitle(kTitle);
    m_dialogs = std::make_unique<FakeDialogs>();
    m_flash = std::make_unique<RecordingMovieControl>();
    // The controller gets a raw pointer while m_flash keeps the object, so m_flash must outlive
    // FlashCtrl.
    TFlashCtrl::CreateFlashCtrl(m_flash.get());
    m_list = std::make_unique<TfmPlayList>();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestCommands::cleanup() {
    // Users go before what they use: the window first, then the global FlashCtrl, then the control
    // whose pointer it was given. FlashCtrl is a plain global pointer, so it is set to null by
    // hand to leave none dangling for the next init().
    m_list.reset();
    delete FlashCtrl;
    FlashCtrl = nullptr;
    m_flash.reset();
    m_dialogs.reset();
    m_dir.reset();
}

QString TestCommands::fixture(const QString &text) const {
    // Replaces on a copy, since text is const. With the folder /tmp/x, "@/b.swf" becomes
    // "/tmp/x/b.swf"; text without "@" comes back unchanged.
    return QString(text).replace(kFolder, m_dir->path());
}

// Mixed-case names, a hidden and a read-only movie, files that are no movies, and a sub-folder
// named like one (with a movie inside that must not be found).
void TestCommands::makeFolderFixture() {
    const QDir dir(m_dir->path());
    // Five of these end in .swf in some mix of case and must be found. "movie.swf.bak" has another
    // ending and "swf" has no dot, so both must be left out, like notes.txt.
    for (const char *name :
         {"b.swf", "A.SWF", "c.Swf", ".hidden.swf", "read-only.swf", "notes.txt", "movie.swf.bak", "swf"})
        QVERIFY(touch(dir.filePath(QString::fromUtf8(name))));
    QVERIFY(QFile::setPermissions(dir.filePath(QStringLiteral("read-only.swf")), QFile::ReadOwner));
    QVERIFY(dir.mkdir(QStringLiteral("sub.swf")));
    QVERIFY(touch(dir.filePath(QStringLiteral("sub.swf/inner.swf"))));
}

// Every command, on an empty list and on one of three entries (the second selected). The online
// list starts active, so only a load makes the file list active.
void TestCommands::commands_data() {
    QTest::addColumn<bool>("filled");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("answer"); // the dialog's answer; empty: cancelled
    QTest::addColumn<QStringList>("entries");
    // selected is -1 when nothing is selected; activeList is 0 after a load and otherwise stays 1,
    // the value commands() sets beforehand.
    QTest::addColumn<int>("selected");
    QTest::addColumn<int>("activeList");
    QTest::addColumn<QStringList>("loads");

    // The same three locations commands() adds when filled is true; the two lists have to be
    // changed together.
    const QStringList three{"/m/0.swf", "/m/1.swf", "http://host.example/m/2.swf"};
    // What makeFolderFixture() must yield, in sorted order rather than the order the files were
    // created in. The folder sub.swf and the movie in it are absent.
    const QStringList folder{"@/.hidden.swf", "@/A.SWF", "@/b.swf", "@/c.Swf", "@/read-only.swf"};
    const QString file = QStringLiteral("/home/u/电影/intro.swf");
    const QString link = QStringLiteral("http://host.example/game/intro.swf");
    const QStringList none;

    // An empty list loads the first entry it gets: it is selected, and the active list goes to 0.
    QTest::newRow("file, empty list")
        << false << "file" << file << QStringList{file} << 0 << 0 << QStringList{file};
    // With entries already there the new one is appended and nothing else moves: the selection
    // stays at 1, the online list stays active and nothing loads.
    QTest::newRow("file, filled list")
        << true << "file" << file << (three + QStringList{file}) << 1 << 1 << none;
    QTest::newRow("file cancelled, empty list") << false << "file"
                                                << "" << none << -1 << 1 << none;
    QTest::newRow("folder, empty list")
        << false << "folder" << kFolder << folder << 0 << 0 << QStringList{"@/.hidden.swf"};
    QTest::newRow("folder, filled list") << true << "folder" << kFolder << (three + folder) << 1 << 1 << none;
    QTest::newRow("folder cancelled, filled list") << true << "folder"
                                                   << "" << three << 1 << 1 << none;
    // The blanks and the tab around the typed link must be stripped before it is stored and
    // loaded.
    QTest::newRow("link, empty list")
        << false << "link"
        << "  " + link + "\t" << QStringList{link} << 0 << 0 << QStringList{link};
    QTest::newRow("link, filled list")
        << true << "link" << link << (three + QStringList{link}) << 1 << 1 << none;
    QTest::newRow("link cancelled, empty list") << false << "link"
                                                << "" << none << -1 << 1 << none;
    QTest::newRow("link cancelled, filled list") << true << "link"
                                                 << "" << three << 1 << 1 << none;
    QTest::newRow("open, empty list")
        << false << "open" << file << QStringList{file} << 0 << 0 << QStringList{file};
    // Unlike the add commands, open replaces the list, so three entries give way to one, which is
    // loaded at index 0.
    QTest::newRow("open, filled list")
        << true << "open" << file << QStringList{file} << 0 << 0 << QStringList{file};
    QTest::newRow("open cancelled, empty list") << false << "open"
                                                << "" << none << -1 << 1 << none;
    QTest::newRow("open cancelled, filled list keeps it") << true << "open"
                                                          << "" << three << 1 << 1 << none;
}

void TestCommands::commands() {
    QFETCH(bool, filled);
    QFETCH(QString, command);
    QFETCH(QString, answer);
    QFETCH(QStringList, entries);
    QFETCH(int, selected);
    QFETCH(int, activeList);
    QFETCH(QStringList, loads);

    makeFolderFixture();
    if (filled) {
        for (const char *location : {"/m/0.swf", "/m/1.swf", "http://host.example/m/2.swf"})
            m_list->AddItem(QString::fromUtf8(location));
        m_list->rtvFileList->select(m_list->rtvFileList->item(1));
    }
    // Set after the list is filled, so the command starts from the online list whatever AddItem()
    // did, and a 0 afterwards comes from the command.
    m_list->FActiveList = 1;

    const std::optional<QString> reply = answer.isEmpty() ? std::nullopt : std::optional(fixture(answer));
    if (command == QLatin1String("link")) {
        // Runs when the command opens its dialog, later than this block, so reply is captured by
        // value. The cast relies on the link command opening a TWebAddress.
        m_dialogs->script = [reply](QDialog &dialog) {
            auto &form = static_cast<TWebAddress &>(dialog);
            if (!reply)
                form.btnCancel->click();
            else {
                form.edtWebAddress->setText(*reply);
                form.btnOk->click();
            }
            return platform::mrNone;
        };
    } else if (command == QLatin1String("folder")) {
        m_dialogs->selectFolderAnswers.push_back(reply);
    } else {
        m_dialogs->openFileAnswers.push_back(reply);
    }

    if (command == QLatin1String("file"))
        m_list->mmiAddFileClick();
    else if (command == QLatin1String("folder"))
        m_list->mmiAddFounderClick();
    else if (command == QLatin1String("link"))
        m_list->URL2Click();
    else
        m_list->N1Click();

    QStringList expected;
    for (const QString &entry : entries)
        expected << fixture(entry);
    QCOMPARE(locationsOf(m_list->rtvFileList), expected);
    QCOMPARE(selectedIndex(m_list->rtvFileList), selected);
    QCOMPARE(m_list->FActiveList, quint8(activeList));
    QStringList expectedLoads;
    for (const QString &load : loads)
        expectedLoads << fixture(load);
    QCOMPARE(loadsOf(*m_flash), expectedLoads);
    QVERIFY(m_dialogs->messages.isEmpty());
    // The expected list has one element, so the file dialog must have been opened once, cancelled
    // or not, and with the window's own filter.
    if (command == QLatin1String("file") || command == QLatin1String("open"))
        QCOMPARE(m_dialogs->openFileFilters, QStringList{TfmPlayList::rzdlgFileFilter});
    // FLastItem names the loaded entry after a load, else the entry added last.
    if (!loads.isEmpty() || entries.size() > (filled ? 3 : 0)) {
        // Adding the folder to the filled list gives 3 + 5 = 8 entries and no load, so the last
        // index is 7; after a load the entry is at 0. Cancelled rows do not get here.
        const int last = loads.isEmpty() ? m_list->rtvFileList->count() - 1 : 0;
        QCOMPARE(m_list->FLastItem, m_list->rtvFileList->item(last)->Data());
    }
}

// A folder that yields no entry adds and loads nothing; only a folder that cannot be searched
// says so.
void TestCommands::folderWithoutEntries_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("message"); // empty: none
    QTest::addColumn<bool>("needsNonRoot");

    QTest::newRow("empty folder") << "@/empty"
                                  << "" << false;
    QTest::newRow("no movie among the files") << "@/other"
                                              << "" << false;
    // An empty path as the answer is not a cancelled dialog, which would be nullopt; it must still
    // add nothing and show no box.
    QTest::newRow("no file-system path") << ""
                                         << "" << false;
    QTest::newRow("missing folder") << "@/missing"
                                    << "文件夹不存在：\n@/missing" << false;
    QTest::newRow("a file, not a folder") << "@/other/notes.txt"
                                          << "文件夹不存在：\n@/other/notes.txt" << false;
    // 300 characters exceed the 255 bytes that common Linux file systems allow for a name, so
    // looking it up fails with an error other than "not found" and gets the other message.
    const QString tooLong = QStringLiteral("@/") + QString(300, QLatin1Char('x'));
    QTest::newRow("unusable name") << tooLong << "无法读取文件夹：\n" + tooLong << false;
    QTest::newRow("unreadable folder") << "@/locked"
                                       << "无法读取文件夹：\n@/locked" << true;
}

void TestCommands::folderWithoutEntries() {
    QFETCH(QString, folder);
    QFETCH(QString, message);
    QFETCH(bool, needsNonRoot);
    // Root is not held back by permission bits, so the locked folder would be readable and no
    // message would come.
    if (needsNonRoot && ::geteuid() == 0)
        QSKIP("root reads every folder");

    const QDir dir(m_dir->path());
    QVERIFY(dir.mkdir(QStringLiteral("empty")));
    QVERIFY(dir.mkdir(QStringLiteral("other")));
    QVERIFY(touch(dir.filePath(QStringLiteral("other/notes.txt"))));
    QVERIFY(dir.mkdir(QStringLiteral("locked")));
    QVERIFY(touch(dir.filePath(QStringLiteral("locked/a.swf"))));
    QVERIFY(QFile::setPermissions(dir.filePath(QStringLiteral("locked")), QFileDevice::Permissions()));

    m_list->FActiveList = 1;
    m_dialogs->selectFolderAnswers.push_back(fixture(folder));
    m_list->mmiAddFounderClick();
    // Given back before the checks, because a failing QCOMPARE returns at once and QTemporaryDir
    // could not clear out a locked folder.
    QFile::setPermissions(dir.filePath(QStringLiteral("locked")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QCOMPARE(m_dialogs->selectFolderCalls, 1);
    QCOMPARE(m_list->rtvFileList->count(), 0);
    QVERIFY(!m_list->FLastItem);
    QCOMPARE(m_list->FActiveList, quint8(1));
    QVERIFY(m_flash->calls.isEmpty());
    if (message.isEmpty()) {
        QVERIFY(m_dialogs->messages.isEmpty());
    } else {
        QCOMPARE(m_dialogs->messages.size(), 1);
        QCOMPARE(m_dialogs->messages.first().caption, kTitle);
        QCOMPARE(m_dialogs->messages.first().text, fixture(message));
    }
}

void TestCommands::folderLocation_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("location");
    QTest::newRow("folder") << "/home/u/movies"
                            << "a.swf"
                            << "/home/u/movies/a.swf";
    // The root already ends in a slash, so joining must not add a second: "/" and "a.swf" give
    // "/a.swf", not "//a.swf".
    QTest::newRow("root folder") << "/"
                                 << "a.swf"
                                 << "/a.swf";
    QTest::newRow("pattern in the root") << "/"
                                         << "*.swf"
                                         << "/*.swf";
    QTest::newRow("wide characters and blanks") << "/电影 集"
                                                << " 动画.swf"
                                                << "/电影 集/ 动画.swf";
}

void TestCommands::folderLocation() {
    QFETCH(QString, path);
    QFETCH(QString, name);
    QFETCH(QString, location);
    QCOMPARE(TfmPlayList::folderLocation(path, name), location);
}

// selected -1: nothing selected. online entries have records once the list has been shown.
void TestCommands::doubleClick_data() {
    QTest::addColumn<bool>("online");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<int>("selected");
    QTest::addColumn<bool>("loads");

    QTest::newRow("file list, second entry") << false << true << 1 << true;
    QTest::newRow("file list, nothing selected") << false << true << -1 << false;
    QTest::newRow("online list, first entry") << true << true << 0 << true;
    QTest::newRow("online list, nothing selected") << true << true << -1 << false;
    // Without FormShow() the online entries are there and can be selected but have no record, so
    // there is nothing to load.
    QTest::newRow("online list before its records") << true << false << 1 << false;
}

void TestCommands::doubleClick() {
    QFETCH(bool, online);
    QFETCH(bool, shown);
    QFETCH(int, selected);
    QFETCH(bool, loads);

    if (shown)
        m_list->FormShow();
    m_list->AddItem(QStringLiteral("/m/0.swf"));
    m_list->AddItem(QStringLiteral("/m/1.swf"));
    TFlashInfo *lastItem = m_list->FLastItem;
    platform::TreeView *list = online ? m_list->rtvGameList : m_list->rtvFileList;
    list->select(selected < 0 ? nullptr : list->item(selected));
    // The other list is made active first, so a successful double-click shows as a change: 0 to 1
    // for the online list, 1 to 0 for the file list. Without a load the value stays as it was.
    const quint8 before = online ? 0 : 1;
    m_list->FActiveList = before;

    if (online)
        m_list->rtvGameListDblClick();
    else
        m_list->rtvFileListDblClick();

    QStringList expected;
    if (loads)
        expected << static_cast<TFlashInfo *>(list->item(selected)->Data())->Location;
    QCOMPARE(loadsOf(*m_flash), expected);
    QCOMPARE(m_list->FActiveList, loads ? quint8(online ? 1 : 0) : before);
    QCOMPARE(selectedIndex(list), selected);
    QCOMPARE(m_list->FLastItem, lastItem);
}

// A real double-click below the last entry plays the selected entry; it does not unselect it.
void TestCommands::doubleClickOnEmptySpace() {
    m_list->resize(160, 400);
    m_list->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_list.get()));
    m_list->AddItem(QStringLiteral("/m/0.swf"));
    m_list->AddItem(QStringLiteral("/m/1.swf"));
    m_list->rtvFileList->select(m_list->rtvFileList->item(1));
    m_list->FActiveList = 1;

    QWidget *viewport = m_list->rtvFileList->viewport();
    const QPoint below(10, viewport->height() - 10);
    QVERIFY(!m_list->rtvFileList->getNodeAt(below.x(), below.y()));
    // Goes through the viewport, so the window's own double-click connection is tested too, which
    // doubleClick() bypasses by calling the handler.
    QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, below);

    QCOMPARE(loadsOf(*m_flash), QStringList{QStringLiteral("/m/1.swf")});
    QCOMPARE(m_list->FActiveList, quint8(0));
    QCOMPARE(selectedIndex(m_list->rtvFileList), 1);
}

// The menu items reach their commands through the window's connections.
void TestCommands::menuRunsTheCommands() {
    // Answers are taken in this order: the first add loads a.swf because the list is empty, the
    // second appends b.swf, and open replaces both with c.swf and loads it.
    m_dialogs->openFileAnswers = {QStringLiteral("/m/a.swf"), QStringLiteral("/m/b.swf"),
                                  QStringLiteral("/m/c.swf")};
    m_list->mmiAddFile->trigger();
    m_list->mmiAddFile->trigger();
    QCOMPARE(locationsOf(m_list->rtvFileList), (QStringList{"/m/a.swf", "/m/b.swf"}));
    m_list->N1->trigger();
    QCOMPARE(locationsOf(m_list->rtvFileList), QStringList{"/m/c.swf"});

    // The folder holds just d.swf by the time the command runs, and the list is not empty, so it
    // is appended without a load.
    m_dialogs->selectFolderAnswers.push_back(m_dir->path());
    QVERIFY(touch(QDir(m_dir->path()).filePath(QStringLiteral("d.swf"))));
    m_list->mmiAddFounder->trigger();
    m_dialogs->script = [](QDialog &dialog) {
        auto &form = static_cast<TWebAddress &>(dialog);
        form.edtWebAddress->setText(QStringLiteral("http://host.example/e.swf"));
        form.btnOk->click();
        return platform::mrNone;
    };
    m_list->URL2->trigger();
    QCOMPARE(locationsOf(m_list->rtvFileList),
             (QStringList{"/m/c.swf", m_dir->path() + "/d.swf", "http://host.example/e.swf"}));
    QCOMPARE(loadsOf(*m_flash), (QStringList{"/m/a.swf", "/m/c.swf"}));
    QCOMPARE(m_dialogs->selectFolderCalls, 1);
    QCOMPARE(m_dialogs->execModalCalls, 1);
}

// visits: where the mouse moves in turn, an entry's index or -1 for the space below the entries.
void TestCommands::hint_data() {
    QTest::addColumn<QList<int>>("visits");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<bool>("showHint");

    QTest::newRow("over the first entry") << QList<int>{0} << "a.swf" << true;
    QTest::newRow("over the second entry") << QList<int>{0, 1} << "b 2.swf" << true;
    // Leaving the entries turns the hint off but keeps the last text.
    QTest::newRow("entry, then empty space") << QList<int>{1, -1} << "b 2.swf" << false;
    QTest::newRow("empty space only") << QList<int>{-1} << "" << false;
    QTest::newRow("empty space, then an entry") << QList<int>{-1, 0} << "a.swf" << true;
}

void TestCommands::hint() {
    QFETCH(QList<int>, visits);
    QFETCH(QString, hint);
    QFETCH(bool, showHint);

    m_list->resize(160, 400);
    m_list->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_list.get()));
    m_list->AddItem(QStringLiteral("/m/a.swf"));
    // The hint shows what follows the last slash, here "b 2.swf" with its blank, for a link as for
    // a file.
    m_list->AddItem(QStringLiteral("http://host.example/m/b 2.swf"));
    platform::TreeView *list = m_list->rtvFileList;
    QWidget *viewport = list->viewport();

    for (const int visit : visits) {
        // visualItemRect() is in viewport coordinates, the same that getNodeAt() and the mouse
        // event use; -1 gives a point 10 pixels above the bottom edge.
        const QPoint at = visit < 0 ? QPoint(10, viewport->height() - 10)
                                    : list->visualItemRect(list->item(visit)).center();
        QCOMPARE(list->getNodeAt(at.x(), at.y()), visit < 0 ? nullptr : list->item(visit));
        QMouseEvent move(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        // sendEvent() delivers at once, so the moves are handled in the order of visits and the
        // hint can be read right after the loop.
        QApplication::sendEvent(viewport, &move);
    }
    QCOMPARE(list->hint(), hint);
    QCOMPARE(list->showHint(), showHint);
}

QUILLOW_TEST_MAIN(TestCommands)
#include "tst_commands.moc"
