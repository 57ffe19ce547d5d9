/*
 * Shows a flat list of nodes with icons chosen by number and one tool tip for the whole view. A
 * node remembers its icon number while the view holds the icon list; the two meet when a number is
 * set or the list is replaced. Double clicks and mouse moves go through the base class first and
 * then out as signals.
 */
#include "platform/TreeView.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QToolTip>

namespace platform {

TreeNode::TreeNode(const QString &text)
    : QTreeWidgetItem(QStringList{text}) {}

void TreeNode::setImageIndex(int index) {
    m_imageIndex = index;
    // The number is kept even when the node is in no TreeView yet or the number is out of range.
    // The icon then stays empty until setImages() or another call here looks it up again.
    auto *view = qobject_cast<TreeView *>(treeWidget());
    setIcon(0, view ? view->image(index) : QIcon());
}

int TreeNode::index() const {
    QTreeWidget *view = treeWidget();
    return view ? view->indexOfTopLevelItem(const_cast<TreeNode *>(this)) : -1;
}

TreeView::TreeView(QWidget *parent)
    : QTreeWidget(parent) {
    setColumnCount(1);
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // Without tracking, moves would arrive only while a button is held.
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
}

TreeNode *TreeView::add(const QString &text) {
    auto *node = new TreeNode(text);
    addTopLevelItem(node);
    return node;
}

TreeNode *TreeView::item(int index) const {
    // The cast relies on each item being a TreeNode, as add() makes them; a plain item put in
    // through the base class would break it.
    return static_cast<TreeNode *>(topLevelItem(index));
}

TreeNode *TreeView::selected() const {
    const QList<QTreeWidgetItem *> items = selectedItems();
    return items.isEmpty() ? nullptr : static_cast<TreeNode *>(items.first());
}

void TreeView::select(TreeNode *node) {
    if (!node) {
        clearSelection();
        setCurrentItem(nullptr);
        return;
    }
    setCurrentItem(node, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void TreeView::clearNodes() {
    // QTreeWidget::clear deletes the items, and each TreeNode frees its record with it.
    clear();
}

TreeNode *TreeView::getNodeAt(int x, int y) const {
    return static_cast<TreeNode *>(itemAt(x, y));
}

void TreeView::setImages(const QList<QIcon> &images) {
    m_images = images;
    // Items hold their own icon, so a new list reaches them only when each number is set again. A
    // number past the end of a shorter list blanks its icon.
    for (int i = 0; i < count(); ++i)
        item(i)->setImageIndex(item(i)->imageIndex());
}

QIcon TreeView::image(int index) const {
    return index >= 0 && index < m_images.size() ? m_images.at(index) : QIcon();
}

void TreeView::setHint(const QString &hint) {
    m_hint = hint;
}

void TreeView::setShowHint(bool on) {
    m_showHint = on;
    if (!on)
        QToolTip::hideText();
}

void TreeView::mouseDoubleClickEvent(QMouseEvent *event) {
    QTreeWidget::mouseDoubleClickEvent(event);
    // Sent for a double click on empty space too, so a receiver can't assume a node was hit.
    emit dblClick();
}

void TreeView::mouseMoveEvent(QMouseEvent *event) {
    QTreeWidget::mouseMoveEvent(event);
    const QPoint pos = event->position().toPoint();
    emit mouseMoved(event->modifiers(), pos.x(), pos.y());
}

bool TreeView::viewportEvent(QEvent *event) {
    if (event->type() == QEvent::ToolTip) {
        // The items have no tool tips of their own; the view's hint is the only one.
        const auto *help = static_cast<QHelpEvent *>(event);
        if (m_showHint && !m_hint.isEmpty())
            QToolTip::showText(help->globalPos(), m_hint, viewport());
        else
            QToolTip::hideText();
        event->accept();
        return true;
    }
    return QTreeWidget::viewportEvent(event);
}

} // namespace platform
