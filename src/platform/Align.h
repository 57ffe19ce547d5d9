#pragma once

#include <QFrame>

namespace platform {

// Class-library style alignment. A widget's mode is its "align" property: one of the strings
// "alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient" (set in the .ui files as a
// dynamic property, or with setAlign). Children without the property are not touched.
enum class Align { None, Top, Bottom, Left, Right, Client };

Align alignOf(const QWidget *widget);
void setAlign(QWidget *widget, Align align);

// Lays out the visible aligned children of parent inside its contents rect: first the top ones,
// then bottom, left, right, and last the client ones, each group in child order. Recurses into
// every child whose geometry it sets, so a whole tree is exact at once, shown or not.
void alignChildren(QWidget *parent);

// A panel (bevel none) that aligns its children on every resize and re-aligns its parent as
// soon as it is shown or hidden, synchronously. "borderWidth" (int) insets the children.
class Panel : public QFrame {
    Q_OBJECT
    Q_PROPERTY(int borderWidth READ borderWidth WRITE setBorderWidth)
public:
    explicit Panel(QWidget *parent = nullptr);

    int borderWidth() const { return m_borderWidth; }
    void setBorderWidth(int width);

signals:
    // OnResize: the panel's size changed (sent before the call that changed it returns).
    void resized();

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    friend void alignChildren(QWidget *);
    void noteSize();
    int m_borderWidth = 0;
    QSize m_lastSize{-1, -1};
};

} // namespace platform
