#include "platform/Form.h"

#include "platform/Align.h"

#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>

namespace platform {

// The drop code defines the real one; a program that never links it never receives a drop.
[[gnu::weak]] void DragFinish(HDROP) {}

Form::Form(QWidget *parent) : QWidget(parent) {}

QSize Form::frameExtra() const
{
    // Known only once a native window has been managed; offscreen and Xvfb have no frame.
    if (!isWindow() || !testAttribute(Qt::WA_WState_Created))
        return {};
    const QSize extra = frameGeometry().size() - geometry().size();
    return {qMax(0, extra.width()), qMax(0, extra.height())};
}

int Form::left() const
{
    return x();
}

int Form::top() const
{
    return y();
}

int Form::outerWidth() const
{
    return width() + frameExtra().width();
}

int Form::outerHeight() const
{
    return height() + frameExtra().height();
}

void Form::setLeft(int left)
{
    move(left, y());
}

void Form::setTop(int top)
{
    move(x(), top);
}

void Form::setOuterWidth(int width)
{
    resize(qMax(0, width - frameExtra().width()), height());
}

void Form::setOuterHeight(int height)
{
    resize(width(), qMax(0, height - frameExtra().height()));
}

void Form::setBounds(int left, int top, int width, int height)
{
    const QSize extra = frameExtra();
    move(left, top);
    resize(qMax(0, width - extra.width()), qMax(0, height - extra.height()));
}

static Qt::WindowFlags windowFlagsFor(BorderStyle border, FormStyle form)
{
    Qt::WindowFlags flags;
    switch (border) {
    case BorderStyle::bsNone:
        flags = Qt::Window | Qt::FramelessWindowHint;
        break;
    case BorderStyle::bsDialog:
        flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;
        break;
    case BorderStyle::bsSingle:
    case BorderStyle::bsSizeable:
        flags = Qt::Window;
        break;
    }
    if (form == FormStyle::fsStayOnTop)
        flags |= Qt::WindowStaysOnTopHint;
    return flags;
}

void Form::setBorderStyle(BorderStyle style)
{
    if (style == m_borderStyle)
        return;
    m_borderStyle = style;
    recreateWindow(windowFlagsFor(m_borderStyle, m_formStyle));
}

void Form::setFormStyle(FormStyle style)
{
    if (style == m_formStyle)
        return;
    m_formStyle = style;
    recreateWindow(windowFlagsFor(m_borderStyle, m_formStyle));
}

void Form::recreateWindow(Qt::WindowFlags flags)
{
    // Embedded in a panel there is no frame of our own to change.
    if (isWindow() && flags != windowFlags()) {
        const bool wasVisible = isVisible();
        const Qt::WindowStates state = windowState();
        const QRect bounds = state & (Qt::WindowMaximized | Qt::WindowFullScreen) ? normalGeometry() : geometry();
        const QPoint outer = pos();
        setWindowFlags(flags); // hides the window and makes a new native one
        move(outer);
        resize(bounds.size());
        if (wasVisible) {
            setWindowState(state);
            show();
        }
    }
    markHandleRecreated();
}

void Form::markHandleRecreated()
{
    QList<Form *> forms{this};
    forms += findChildren<Form *>();
    for (Form *form : std::as_const(forms))
        form->m_shownSinceHandle = false;
    for (Form *form : std::as_const(forms))
        emit form->handleRecreated();
    // Those on screen get their OnShow now; the others when they next come on screen.
    for (Form *form : std::as_const(forms)) {
        if (form->isVisible() && !form->m_shownSinceHandle) {
            form->m_shownSinceHandle = true;
            emit form->shown();
        }
    }
}

WindowState Form::vclWindowState() const
{
    const Qt::WindowStates state = windowState();
    if (state & Qt::WindowMinimized)
        return WindowState::wsMinimized;
    if (state & Qt::WindowMaximized)
        return WindowState::wsMaximized;
    return WindowState::wsNormal;
}

void Form::setVclWindowState(WindowState state)
{
    if (state == vclWindowState())
        return;
    Qt::WindowStates next = windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
    if (state == WindowState::wsMinimized)
        next |= Qt::WindowMinimized;
    else if (state == WindowState::wsMaximized)
        next |= Qt::WindowMaximized;
    setWindowState(next);
}

void Form::dropFiles(HDROP drop)
{
    DragFinish(drop);
}

void Form::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_screenCenter && !m_centred && isWindow()) {
        m_centred = true;
        if (QScreen *screen = QGuiApplication::primaryScreen()) {
            const QSize outer(outerWidth(), outerHeight());
            const QPoint centre = screen->geometry().center();
            move(centre.x() - outer.width() / 2, centre.y() - outer.height() / 2);
        }
    }
    if (!m_shownSinceHandle) {
        m_shownSinceHandle = true;
        emit shown();
    }
}

void Form::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    alignChildren(this);
}

} // namespace platform
