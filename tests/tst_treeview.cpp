/*
 * Checks TreeView as a flat, single-selection list: adding and finding nodes, selection, images,
 * hints and mouse signals. init() gives each test a new view, and the tests that need row
 * positions or events show it first. Node data is followed through a counter that CountedData
 * raises in its destructor, which shows who frees it and when.
 */
#include "platform/TreeView.h"

#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

using namespace platform;

namespace {
// Number of CountedData destroyed since init() last zeroed it.
int g_freed = 0;
struct CountedData final : NodeData {
    ~CountedData() override { ++g_freed; }
};
} // namespace

class TestTreeView : public QObject {
    Q_OBJECT
private slots:
    void init();
    void flatList();
    void addAndIndex();
    void select_data();
    void select();
    void clearFreesData();
    void setDataFreesPrevious();
    void hitTest();
    void images();
    void hintOnlyWithShowHint_data();
    void hintOnlyWithShowHint();
    void doubleClickAnywhere();
    void mouseMoves();

private:
    // Owned here and replaced by init(). A test may reset it early to watch what the view's
    // destruction frees.
    std::unique_ptr<TreeView> m_view;
};

void TestTreeView::init() {
    g_freed = 0;
    // The assignment destroys the previous test's view after the counter was zeroed, so a test
    // that uses CountedData should have freed it by its end, as the two here do.
    m_view = std::make_unique<TreeView>();
    m_view->resize(200, 300);
}

void TestTreeView::flatList() {
    QVERIFY(!m_view->rootIsDecorated());
    QVERIFY(m_view->isHeaderHidden());
    QCOMPARE(m_view->columnCount(), 1);
    QCOMPARE(m_view->selectionMode(), QAbstractItemView::SingleSelection);
    QCOMPARE(m_view->selectionBehavior(), QAbstractItemView::SelectRows);
}

void TestTreeView::addAndIndex() {
    TreeNode *a = m_view->add(QStringLiteral("a.swf"));
    TreeNode *b = m_view->add(QStringLiteral("b.swf"));
    QCOMPARE(m_view->count(), 2);
    QCOMPARE(m_view->item(0), a);
    QCOMPARE(m_view->item(1), b);
    QCOMPARE(b->Text(), QStringLiteral("b.swf"));
    QCOMPARE(a->index(), 0);
    QCOMPARE(b->index(), 1);
    // An index past the end gives null. A top-level node likewise has no parent node.
    QVERIFY(!m_view->item(2));
    QVERIFY(!b->parent());
}

void TestTreeView::select_data() {
    QTest::addColumn<QList<int>>("picks"); // -1 selects nothing
    QTest::addColumn<int>("selected");
    QTest::newRow("none") << QList<int>{} << -1;
    QTest::newRow("one") << QList<int>{1} << 1;
    QTest::newRow("replaces") << QList<int>{0, 2} << 2;
    // Selecting null clears an existing selection, so -1 after 2 leaves nothing selected.
    QTest::newRow("cleared") << QList<int>{2, -1} << -1;
}

void TestTreeView::select() {
    QFETCH(QList<int>, picks);
    QFETCH(int, selected);
    for (int i = 0; i < 3; ++i)
        m_view->add(QString::number(i));
    for (int pick : picks)
        m_view->select(pick < 0 ? nullptr : m_view->item(pick));
    QCOMPARE(m_view->selected(), selected < 0 ? nullptr : m_view->item(selected));
    // Qt's own selection has to match selected(), with at most one item in it.
    QCOMPARE(m_view->selectedItems().size(), selected < 0 ? 0 : 1);
}

void TestTreeView::clearFreesData() {
    for (int i = 0; i < 3; ++i)
        m_view->add(QString::number(i))->setData(std::make_unique<CountedData>());
    // A node is selected before clearing so that selected() would be left dangling if clearNodes()
    // did not drop it.
    m_view->select(m_view->item(1));
    m_view->clearNodes();
    QCOMPARE(m_view->count(), 0);
    QCOMPARE(g_freed, 3);
    QVERIFY(!m_view->selected());
}

void TestTreeView::setDataFreesPrevious() {
    TreeNode *node = m_view->add(QStringLiteral("x"));
    node->setData(std::make_unique<CountedData>());
    // The node owns its data: the second setData() frees the first object, and destroying the view
    // frees the second, giving counts of 1 and 2.
    node->setData(std::make_unique<CountedData>());
    QCOMPARE(g_freed, 1);
    QVERIFY(dynamic_cast<CountedData *>(node->Data()));
    m_view.reset();
    QCOMPARE(g_freed, 2);
}

void TestTreeView::hitTest() {
    TreeNode *a = m_view->add(QStringLiteral("a"));
    TreeNode *b = m_view->add(QStringLiteral("b"));
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    const QRect second = m_view->visualItemRect(b);
    QCOMPARE(m_view->getNodeAt(5, m_view->visualItemRect(a).center().y()), a);
    QCOMPARE(m_view->getNodeAt(5, second.center().y()), b);
    // 40 pixels below the last row there is no node, and the answer is null, not the nearest row.
    QCOMPARE(m_view->getNodeAt(5, second.bottom() + 40), nullptr);
}

void TestTreeView::images() {
    QPixmap red(16, 16);
    red.fill(Qt::red);
    QPixmap blue(16, 16);
    blue.fill(Qt::blue);
    m_view->setImages({QIcon(red), QIcon(blue)});
    TreeNode *node = m_view->add(QStringLiteral("x"));
    // Indexes count from 0, so 1 is the blue icon.
    node->setImageIndex(1);
    QCOMPARE(node->imageIndex(), 1);
    QCOMPARE(node->icon(0).pixmap(16).toImage().pixelColor(4, 4), QColor(Qt::blue));
    // With two images 7 is out of range; the node must lose its icon, not keep the blue one.
    node->setImageIndex(7);
    QVERIFY(node->icon(0).isNull());
}

void TestTreeView::hintOnlyWithShowHint_data() {
    QTest::addColumn<bool>("showHint");
    QTest::newRow("off") << false;
    QTest::newRow("on") << true;
}

void TestTreeView::hintOnlyWithShowHint() {
    QFETCH(bool, showHint);
    m_view->add(QStringLiteral("movie.swf"));
    m_view->setHint(QStringLiteral("C:/movies/movie.swf"));
    m_view->setShowHint(showHint);
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    // The tooltip is shared by the whole application, so one left over from elsewhere would spoil
    // the "off" row.
    QToolTip::hideText();
    const QPoint at(10, 5);
    // Sent straight to the viewport, where an item view gets its tooltip events, so the test need
    // not wait for the hover delay.
    QHelpEvent help(QEvent::ToolTip, at, m_view->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(m_view->viewport(), &help);
    QCOMPARE(QToolTip::isVisible(), showHint);
    QCOMPARE(QToolTip::text(), showHint ? m_view->hint() : QString());
    QToolTip::hideText();
}

void TestTreeView::doubleClickAnywhere() {
    m_view->add(QStringLiteral("a"));
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    QSignalSpy spy(m_view.get(), &TreeView::dblClick);
    QTest::mouseDClick(m_view->viewport(), Qt::LeftButton, {}, QPoint(10, 5));
    // y 250 is far below the single row in a view 300 high; a double click on empty space must
    // count as well.
    QTest::mouseDClick(m_view->viewport(), Qt::LeftButton, {}, QPoint(10, 250));
    QCOMPARE(spy.count(), 2);
}

void TestTreeView::mouseMoves() {
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    QSignalSpy spy(m_view.get(), &TreeView::mouseMoved);
    const QPointF at(20, 30);
    // No button is held, so the signal must also come for plain movement. Its arguments are the
    // modifiers, then x and y in viewport coordinates.
    QMouseEvent move(QEvent::MouseMove, at, m_view->viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::ShiftModifier);
    QCoreApplication::sendEvent(m_view->viewport(), &move);
    QCOMPARE(spy.count(), 1);
    const QList<QVariant> last = spy.last();
    QCOMPARE(last.at(0).value<Qt::KeyboardModifiers>(), Qt::KeyboardModifiers(Qt::ShiftModifier));
    QCOMPARE(last.at(1).toInt(), 20);
    QCOMPARE(last.at(2).toInt(), 30);
}

QTEST_MAIN(TestTreeView)
#include "tst_treeview.moc"
