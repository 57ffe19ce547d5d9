#pragma once

#include <QToolButton>
#include <QWidget>

class QMenu;

namespace platform {

// A tool button: 16 x 16 icon, hint as tool tip, 25 pixels wide unless told otherwise. A
// drop-down button with no click handler drops its menu below itself on a left press anywhere.
class ToolButton : public QToolButton {
    Q_OBJECT
public:
    explicit ToolButton(QWidget *parent = nullptr);

    void setHint(const QString &hint) { setToolTip(hint); }
    QString hint() const { return toolTip(); }
    void setDropDownMenu(QMenu *menu);
    QMenu *dropDownMenu() const { return menu(); }
};

// A row of tool buttons and spacers, left to right, no margins; what does not fit stays out
// of sight. Showing or hiding a child closes up or reopens the row at once.
class ToolBar : public QWidget {
    Q_OBJECT
public:
    explicit ToolBar(QWidget *parent = nullptr);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void childEvent(QChildEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void arrange();
};

// A grooved gap between tool buttons.
class Spacer : public QWidget {
    Q_OBJECT
public:
    explicit Spacer(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace platform
