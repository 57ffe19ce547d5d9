/*
 * Checks the playlist form: its state when new, the captions made from locations, the moves of
 * Navigate, and the lifetime of the records behind the tree nodes. Each test works on its own
 * TfmPlayList and sets FActiveList directly to choose between the file list and the online game
 * list. AddItem fills the file list, while the two game entries exist from the start and get their
 * records from FormShow. Tests reach a node's record through infoOf.
 */
#include "app/FlashInfo.h"
#include "app/UPlayListFrm.h"
#include "support/TestMain.h"

#include <QMenu>
#include <QStackedWidget>
#include <QTest>
#include <memory>

namespace {
// Null for a missing node, for a node without data and for data that is not a TFlashInfo, so one
// check covers all three.
const TFlashInfo *infoOf(const platform::TreeNode *node) {
    return node ? dynamic_cast<const TFlashInfo *>(node->Data()) : nullptr;
}
} // namespace

class TestPlayList : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void form();
    void captions_data();
    void captions();
    void addItemLeavesSelectionAndActiveList();
    void navigate_data();
    void navigate();
    void clearFileList();
    void formShowAttachesFreshRecords();
    void activeCount();

private:
    std::unique_ptr<TfmPlayList> m_list;
};

void TestPlayList::init() {
    m_list = std::make_unique<TfmPlayList>();
}

void TestPlayList::cleanup() {
    m_list.reset();
    // Destroying the form has to clear the global pointer, or it would dangle until the next form
    // is built.
    QVERIFY(!fmPlayList);
}

void TestPlayList::form() {
    // Nothing in the test assigns the global; creating the form sets it.
    QCOMPARE(fmPlayList, m_list.get());
    QCOMPARE(m_list->windowTitle(), QStringLiteral("列表"));
    QCOMPARE(m_list->pcList->currentWidget(), m_list->tsFileList);
    QCOMPARE(m_list->tsFileList->windowTitle(), QStringLiteral("列表"));
    QCOMPARE(m_list->tsGameList->windowTitle(), QStringLiteral("游戏"));
    QCOMPARE(m_list->rtvFileList->parentWidget(), m_list->tsFileList);
    QCOMPARE(m_list->rtvGameList->parentWidget(), m_list->tsGameList);

    // Joining name and text lets one comparison cover the order, object names and captions of the
    // menu.
    QStringList items;
    for (const QAction *action : m_list->ppM->actions())
        items << action->objectName() + QLatin1Char('=') + action->text();
    QCOMPARE(items, (QStringList{"N1=打开文件", "mmiAddFile=添加文件", "mmiAddFounder=添加文件夹",
                                 "URL2=添加连接(URL)"}));
    QCOMPARE(m_list->rzdlgFileFilter, QStringLiteral("Flash File(*.swf)|*.swf"));

    QCOMPARE(m_list->rtvFileList->count(), 0);
    QCOMPARE(m_list->rtvGameList->count(), 2);
    // Before FormShow the game entries have captions but no records behind them.
    for (int i = 0; i < 2; ++i) {
        QVERIFY(!m_list->rtvGameList->item(i)->Text().isEmpty());
        QVERIFY(!m_list->rtvGameList->item(i)->Data());
    }
    // QCOMPARE wants both sides to have the same type, hence the cast.
    QCOMPARE(m_list->FActiveList, quint8(0));
    QVERIFY(!m_list->FLastItem);
    QVERIFY(!m_list->rtvFileList->selected());
    QVERIFY(!m_list->rtvGameList->selected());
}

// A caption is the part of the location after its last separator, which may be a slash, a
// backslash or a drive colon. In the row with wide characters the backslash comes after the
// slashes, so only the text behind it remains.
void TestPlayList::captions_data() {
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("caption");
    QTest::newRow("local path") << "/home/u/a.swf"
                                << "a.swf";
    QTest::newRow("windows path") << "C:\\Movies\\intro.swf"
                                  << "intro.swf";
    QTest::newRow("drive without folder") << "C:intro.swf"
                                          << "intro.swf";
    QTest::newRow("http") << "http://games.example/game/intro.swf"
                          << "intro.swf";
    // Nothing follows the last slash, and the caption stays empty instead of falling back to the
    // folder name.
    QTest::newRow("http ending with a slash") << "http://games.example/game/"
                                              << "";
    QTest::newRow("HTTP in capitals") << "HTTP://GAMES.EXAMPLE/GAME/INTRO.SWF"
                                      << "INTRO.SWF";
    QTest::newRow("https") << "https://games.example/a/b.swf"
                           << "b.swf";
    QTest::newRow("bare name") << "plain.swf"
                               << "plain.swf";
    // Only the ends are trimmed: the blank inside "a b.swf" survives.
    QTest::newRow("blanks around") << "  /m/a b.swf \t"
                                   << "a b.swf";
    QTest::newRow("control characters around") << "\x01/m/c.swf\x1f\n"
                                               << "c.swf";
    QTest::newRow("wide characters") << "/电影/动画\\片.swf"
                                     << "片.swf";
    // Even an empty location yields a node and a record; only the caption is empty.
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("blanks only") << "   "
                                 << "";
}

void TestPlayList::captions() {
    QFETCH(QString, location);
    QFETCH(QString, caption);
    platform::TreeNode *node = m_list->AddItem(location);
    QCOMPARE(node->Text(), caption);
    QVERIFY(infoOf(node));
    // The record keeps the location exactly as given, including the blanks and control characters
    // that the caption drops.
    QCOMPARE(infoOf(node)->Location, location);
    // AddItem also makes the new record the last item, a pointer that ClearFileList later has to
    // reset.
    QCOMPARE(m_list->FLastItem, infoOf(node));
    QCOMPARE(node->imageIndex(), 0);
    QCOMPARE(node->selectedIndex(), 0);
    QCOMPARE(m_list->rtvFileList->item(m_list->rtvFileList->count() - 1), node);
}

void TestPlayList::addItemLeavesSelectionAndActiveList() {
    m_list->AddItem(QStringLiteral("/m/0.swf"));
    m_list->AddItem(QStringLiteral("/m/1.swf"));
    m_list->rtvFileList->select(m_list->rtvFileList->item(0));
    // With the online list active, the new entry must still go to the file list.
    m_list->FActiveList = 1;
    platform::TreeNode *added = m_list->AddItem(QStringLiteral("/m/2.swf"));
    QCOMPARE(m_list->rtvFileList->count(), 3);
    QCOMPARE(m_list->rtvFileList->selected(), m_list->rtvFileList->item(0));
    QCOMPARE(m_list->FActiveList, quint8(1));
    m_list->FActiveList = 0;
    // Moves on from the selected entry 0 to entry 1; had adding changed the selection to entry 2,
    // there would be no next one.
    QCOMPARE(m_list->NextItem(), m_list->rtvFileList->item(1));
    QVERIFY(added != m_list->rtvFileList->selected());
}

// kind 0 previous, 1 next, 2 first, 3 last, others as next; -1: none / null.
void TestPlayList::navigate_data() {
    QTest::addColumn<bool>("online");
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("selected");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("result");

    // Without a selection, next starts at the first entry, whereas previous finds nothing.
    QTest::newRow("next, no selection") << false << 3 << -1 << 1 << 0;
    QTest::newRow("previous, no selection") << false << 3 << -1 << 0 << -1;
    QTest::newRow("next") << false << 3 << 0 << 1 << 1;
    QTest::newRow("previous") << false << 3 << 2 << 0 << 1;
    // Running past either end gives null, so a caller that wants to loop has to ask for first or
    // last itself.
    QTest::newRow("next on the last, no wrap") << false << 3 << 2 << 1 << -1;
    QTest::newRow("previous on the first, no wrap") << false << 3 << 0 << 0 << -1;
    QTest::newRow("first") << false << 3 << 2 << 2 << 0;
    QTest::newRow("last") << false << 3 << 0 << 3 << 2;
    QTest::newRow("kind 7 acts as next") << false << 3 << 0 << 7 << 1;
    QTest::newRow("one entry, next") << false << 1 << 0 << 1 << -1;
    QTest::newRow("one entry, previous") << false << 1 << 0 << 0 << -1;
    QTest::newRow("one entry, first") << false << 1 << 0 << 2 << 0;
    QTest::newRow("empty, first") << false << 0 << -1 << 2 << -1;
    QTest::newRow("empty, next") << false << 0 << -1 << 1 << -1;
    QTest::newRow("empty, previous") << false << 0 << -1 << 0 << -1;
    QTest::newRow("empty, last") << false << 0 << -1 << 3 << -1;
    // The online rows use 2 entries because the form comes with exactly two games.
    QTest::newRow("online, next, no selection") << true << 2 << -1 << 1 << 0;
    QTest::newRow("online, next on the last") << true << 2 << 1 << 1 << -1;
    QTest::newRow("online, previous on the first") << true << 2 << 0 << 0 << -1;
    QTest::newRow("online, last") << true << 2 << -1 << 3 << 1;
    QTest::newRow("online, kind 7") << true << 2 << 0 << 7 << 1;
}

void TestPlayList::navigate() {
    QFETCH(bool, online);
    QFETCH(int, entries);
    QFETCH(int, selected);
    QFETCH(int, kind);
    QFETCH(int, result);

    // The other list has entries and a selection of its own that navigation must not touch.
    for (int i = 0; i < (online ? 3 : entries); ++i)
        m_list->AddItem(QStringLiteral("/m/%1.swf").arg(i));
    // Online rows put three files in the inactive list, so its length differs from the two games
    // and a mix-up of the lists would show.
    platform::TreeView *active = online ? m_list->rtvGameList : m_list->rtvFileList;
    platform::TreeView *other = online ? m_list->rtvFileList : m_list->rtvGameList;
    QCOMPARE(active->count(), entries);
    m_list->FActiveList = online ? 1 : 0;
    if (other->count())
        other->select(other->item(0));
    // Passing null clears the selection, which the rows with -1 need.
    active->select(selected < 0 ? nullptr : active->item(selected));

    platform::TreeNode *got = m_list->Navigate(quint8(kind));
    QCOMPARE(got ? got->index() : -1, result);
    if (got)
        QCOMPARE(active->selected(), got);
    const platform::TreeNode *now = active->selected();
    // A found node becomes the selection, while a miss leaves it alone: "next on the last, no
    // wrap" has selected 2 and result -1, so index 2 must still be selected.
    QCOMPARE(now ? now->index() : -1, result >= 0 ? result : selected);
    if (other->count())
        QCOMPARE(other->selected(), other->item(0));
}

void TestPlayList::clearFileList() {
    // Gives the game entries their records first, so that there is something for ClearFileList to
    // leave untouched.
    m_list->FormShow();
    const TFlashInfo *online0 = infoOf(m_list->rtvGameList->item(0));
    m_list->AddItem(QStringLiteral("/m/0.swf"));
    m_list->AddItem(QStringLiteral("/m/1.swf"));
    m_list->rtvFileList->select(m_list->rtvFileList->item(1));
    QVERIFY(m_list->FLastItem);

    m_list->ClearFileList();
    QCOMPARE(m_list->rtvFileList->count(), 0);
    QVERIFY(!m_list->rtvFileList->selected());
    QVERIFY(!m_list->FLastItem); // it pointed at a freed record
    QVERIFY(!m_list->NextItem());
    QCOMPARE(m_list->rtvGameList->count(), 2);
    // Comparing addresses shows that the record is the same one and was not replaced by an equal
    // copy.
    QCOMPARE(infoOf(m_list->rtvGameList->item(0)), online0);

    // A record the list does not hold is left alone.
    TFlashInfo elsewhere;
    // The file list is already empty here, so no entry can match this record and the pointer must
    // survive the call.
    m_list->FLastItem = &elsewhere;
    m_list->ClearFileList();
    QCOMPARE(m_list->FLastItem, &elsewhere);
    // elsewhere dies with this function, but the form lives on until cleanup, so the pointer is
    // taken back first.
    m_list->FLastItem = nullptr;
}

void TestPlayList::formShowAttachesFreshRecords() {
    // Starting on the online list and its tab makes the reset by FormShow visible.
    m_list->FActiveList = 1;
    m_list->pcList->setCurrentWidget(m_list->tsGameList);
    m_list->FormShow();
    QCOMPARE(m_list->FActiveList, quint8(0));
    QCOMPARE(m_list->pcList->currentWidget(), m_list->tsFileList);
    QList<const TFlashInfo *> first;
    for (int i = 0; i < 2; ++i) {
        const TFlashInfo *info = infoOf(m_list->rtvGameList->item(i));
        QVERIFY(info);
        QVERIFY(info->Location.startsWith(QLatin1String("http://")));
        QVERIFY(info->Location.contains(QLatin1String("/uploads/Flash/Game/")));
        QVERIFY(info->Location.endsWith(QLatin1String(".swf")));
        first << info;
    }
    // Guards against both games being given the same file.
    QVERIFY(first[0]->Location != first[1]->Location);

    m_list->FormShow();
    // The pointers in first serve only as addresses from here on; the records behind them are not
    // read after the second FormShow.
    for (int i = 0; i < 2; ++i) {
        const TFlashInfo *info = infoOf(m_list->rtvGameList->item(i));
        QVERIFY(info != first[i]);
        QVERIFY(info->Location.endsWith(QLatin1String(".swf")));
    }
}

void TestPlayList::activeCount() {
    // Three files against two games: the differing counts tell which list was counted.
    m_list->AddItem(QStringLiteral("/m/0.swf"));
    m_list->AddItem(QStringLiteral("/m/1.swf"));
    m_list->AddItem(QStringLiteral("/m/2.swf"));
    QCOMPARE(m_list->ActiveCount(), 3);
    m_list->FActiveList = 1;
    QCOMPARE(m_list->ActiveCount(), 2);
    // Only 1 names the online list here; Navigate takes any non-zero value for it.
    m_list->FActiveList = 2;
    QCOMPARE(m_list->ActiveCount(), 3);
}

QUILLOW_TEST_MAIN(TestPlayList)
#include "tst_playlist.moc"
