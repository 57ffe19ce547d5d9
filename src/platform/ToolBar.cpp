#include "platform/ToolBar.h"

#include <QChildEvent>
#include <QMenu>
#include <QPainter>
#include <QResizeEvent>
#include <QStyle>
#include <QStyleOption>
#include <QTimer>

namespace platform {

namespace {
constexpr int buttonWidth = 25;
constexpr int spacerWidth = 8;
} // namespace

ToolButton::ToolButton(QWidget *parent)
    : QToolButton(parent) {
    setAutoRaise(true);
    setIconSize(QSize(16, 16));
    setFixedWidth(buttonWidth);
    setFocusPolicy(Qt::NoFocus);
}

void ToolButton::setDropDownMenu(QMenu *menu) {
    setMenu(menu);
    // InstantPopup: a left press anywhere on the button drops the menu; no click of its own.
    setPopupMode(menu ? QToolButton::InstantPopup : QToolButton::DelayedPopup);
}

ToolBar::ToolBar(QWidget *parent)
    : QWidget(parent) {}

void ToolBar::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    arrange();
}

void ToolBar::childEvent(QChildEvent *event) {
    QWidget::childEvent(event);
    // A child is only half built when ChildAdded arrives (its subclass constructor has not run,
    // so its fixed width is not set yet); arrange once the event loop comes back as well.
    if (event->type() == QEvent::ChildAdded && event->child()->isWidgetType())
        event->child()->installEventFilter(this);
    if (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildRemoved) {
        arrange();
        QTimer::singleShot(0, this, &ToolBar::arrange);
    }
}

bool ToolBar::eventFilter(QObject *watched, QEvent *event) {
    // Sent from inside the child's setVisible, so the row is right before that call returns.
    if ((event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent) &&
        watched->parent() == this)
        arrange();
    return QWidget::eventFilter(watched, event);
}

void ToolBar::arrange() {
    int x = 0;
    for (QObject *object : children()) {
        auto *child = qobject_cast<QWidget *>(object);
        if (!child || child->isWindow())
            continue;
        // Skip only the children hidden on purpose; before the bar is shown all are hidden.
        if (child->isHidden() && child->testAttribute(Qt::WA_WState_ExplicitShowHide))
            continue;
        const int width = child->minimumWidth() == child->maximumWidth() ? child->maximumWidth()
                                                                         : child->sizeHint().width();
        child->setGeometry(x, 0, width, height());
        x += width;
    }
}

Spacer::Spacer(QWidget *parent)
    : QWidget(parent) {
    setFixedWidth(spacerWidth);
}

void Spacer::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    const int x = width() / 2 - 1;
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawLine(x, 1, x, height() - 2);
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(x + 1, 1, x + 1, height() - 2);
}

} // namespace platform
