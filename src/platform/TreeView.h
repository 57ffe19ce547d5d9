#pragma once

#include <QTreeWidget>
#include <memory>

namespace platform {

// The record a node owns.
struct NodeData {
    virtual ~NodeData() = default;
};

class TreeView;

// A top-level node of a tree view used as a flat list. It owns its data record.
class TreeNode : public QTreeWidgetItem {
public:
    explicit TreeNode(const QString &text);

    QString Text() const { return text(0); }
    NodeData *Data() const { return m_data.get(); }
    // Takes the record; the one it held before is freed.
    void setData(std::unique_ptr<NodeData> data) { m_data = std::move(data); }
    int imageIndex() const { return m_imageIndex; }
    int selectedIndex() const { return m_selectedIndex; }
    void setImageIndex(int index);
    void setSelectedIndex(int index) { m_selectedIndex = index; }
    int index() const;

private:
    std::unique_ptr<NodeData> m_data;
    int m_imageIndex = -1;
    int m_selectedIndex = -1;
};

// A tree view of top-level nodes. Hint and ShowHint drive its tool tip; images come from a
// list of icons by index.
class TreeView : public QTreeWidget {
    Q_OBJECT
public:
    explicit TreeView(QWidget *parent = nullptr);

    TreeNode *add(const QString &text);  // appends at the end, at the top level
    int count() const { return topLevelItemCount(); }
    TreeNode *item(int index) const;
    TreeNode *selected() const;
    void select(TreeNode *node);          // the one selected node; nullptr: none
    void clearNodes();                    // removes and frees every node
    TreeNode *getNodeAt(int x, int y) const;

    void setImages(const QList<QIcon> &images);
    QIcon image(int index) const;

    QString hint() const { return m_hint; }
    void setHint(const QString &hint);
    bool showHint() const { return m_showHint; }
    void setShowHint(bool on);

signals:
    void dblClick();
    void mouseMoved(Qt::KeyboardModifiers shift, int x, int y);

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    QList<QIcon> m_images;
    QString m_hint;
    bool m_showHint = false;
};

} // namespace platform
