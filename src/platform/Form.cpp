/*
 * A widget that speaks in outer bounds, window frame included, on top of Qt's client geometry. A
 * change of border or stay-on-top style is turned into window flags, and recreateWindow swaps the
 * native window while keeping its bounds and, if visible, its state. markHandleRecreated then
 * announces the new handle to this form and the forms inside it. A flag on each form limits the
 * shown signal to once per handle, whether it comes from there or from showEvent.
 */
#include "platform/Form.h"

#include "platform/Align.h"

#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>

namespace platform {

Form::Form(QWidget *parent)
    : QWidget(parent) {}

QMargins Form::frameMargins() const {
    // Known only once a native window exists; before that outer and client bounds agree.
    if (!isWindow() || !testAttribute(Qt::WA_WState_Created) || (windowFlags() & Qt::FramelessWindowHint))
        return {};
    const QRect outer = frameGeometry();
    const QRect inner = geometry();
    // With an outer left of 100 and an inner left of 104 the left margin is 4. QRect's right and
    // bottom are inclusive on both rectangles, so their differences need no correction.
    const QMargins measured(qMax(0, inner.left() - outer.left()), qMax(0, inner.top() - outer.top()),
                            qMax(0, outer.right() - inner.right()), qMax(0, outer.bottom() - inner.bottom()));
    // An all-zero measurement never overwrites the remembered frame.
    if (!measured.isNull())
        m_frame = measured;
    // A new native window learns its frame only when the window manager reports it, later;
    // until then the last known frame holds, so restored bounds come out exact.
    return m_frame;
}

// The bounds go through the client geometry: QWidget::move places the frame by a frame size
// that is stale right after a style change.
int Form::left() const {
    return geometry().x() - frameMargins().left();
}

int Form::top() const {
    return geometry().y() - frameMargins().top();
}

int Form::outerWidth() const {
    const QMargins m = frameMargins();
    return width() + m.left() + m.right();
}

int Form::outerHeight() const {
    const QMargins m = frameMargins();
    return height() + m.top() + m.bottom();
}

void Form::setLeft(int left) {
    // The other three bounds are read back and passed on, so every single-value setter shares the
    // frame arithmetic of setBounds.
    setBounds(left, top(), outerWidth(), outerHeight());
}

void Form::setTop(int top) {
    setBounds(left(), top, outerWidth(), outerHeight());
}

void Form::setOuterWidth(int width) {
    setBounds(left(), top(), width, outerHeight());
}

void Form::setOuterHeight(int height) {
    setBounds(left(), top(), outerWidth(), height);
}

void Form::setBounds(int left, int top, int width, int height) {
    const QMargins m = frameMargins();
    // With margins of 4 left, 30 top, 4 right and 4 bottom, bounds 100, 100, 800, 600 become
    // client geometry 104, 130, 792, 566. A size smaller than the frame is clamped to zero.
    setGeometry(left + m.left(), top + m.top(), qMax(0, width - m.left() - m.right()),
                qMax(0, height - m.top() - m.bottom()));
}

static Qt::WindowFlags windowFlagsFor(BorderStyle border, bool onTop) {
    Qt::WindowFlags flags;
    switch (border) {
    case BorderStyle::bsNone:
        flags = Qt::Window | Qt::FramelessWindowHint;
        break;
    case BorderStyle::bsDialog:
        // CustomizeWindowHint turns off the default decorations, so the title, system menu and
        // close button have to be requested one by one.
        flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;
        break;
    // Both styles yield the same flags, so switching between them leaves the native window in
    // place.
    case BorderStyle::bsSingle:
    case BorderStyle::bsSizeable:
        flags = Qt::Window;
        break;
    }
    if (onTop)
        flags |= Qt::WindowStaysOnTopHint;
    return flags;
}

Qt::WindowFlags Form::styleFlags() const {
    // Two independent requests for staying on top: dropping one leaves the window above while the
    // other still holds.
    return windowFlagsFor(m_borderStyle, m_keepAbove || m_formStyle == FormStyle::fsStayOnTop);
}

void Form::setBorderStyle(BorderStyle style) {
    if (style == m_borderStyle)
        return;
    m_borderStyle = style;
    recreateWindow(styleFlags());
}

void Form::setFormStyle(FormStyle style) {
    if (style == m_formStyle)
        return;
    m_formStyle = style;
    recreateWindow(styleFlags());
}

void Form::setKeepAbove(bool on) {
    if (on == m_keepAbove)
        return;
    const Qt::WindowFlags before = styleFlags();
    m_keepAbove = on;
    // On an fsStayOnTop form the flags come out equal either way, which avoids a needless flicker
    // and a false handleRecreated.
    if (styleFlags() != before)
        recreateWindow(styleFlags());
}

void Form::recreateWindow(Qt::WindowFlags flags) {
    // Embedded in a panel there is no frame of our own to change.
    if (isWindow() && flags != windowFlags()) {
        const bool wasVisible = isVisible();
        const Qt::WindowStates state = windowState();
        // For a maximized or full-screen window geometry() is the enlarged area. Saving the normal
        // geometry lets a later restore return to the earlier size.
        const QRect bounds =
            state & (Qt::WindowMaximized | Qt::WindowFullScreen) ? normalGeometry() : geometry();
        setWindowFlags(flags); // hides the window and makes a new native one
        setGeometry(bounds);
        if (wasVisible) {
            // Set before show() so the new window opens in its old state. A hidden form stays
            // hidden.
            setWindowState(state);
            show();
        }
    }
    // Runs even when the native window was kept, so listeners hear of every style change that gets
    // this far, embedded forms included.
    markHandleRecreated();
}

void Form::markHandleRecreated() {
    QList<Form *> forms{this};
    forms += findChildren<Form *>();
    // All flags are cleared before any signal goes out. If a slot shows one of these forms,
    // showEvent sets its flag and the last loop skips it, so shown is not sent twice. The list
    // holds plain pointers, so slots must not delete these forms.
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

WindowState Form::vclWindowState() const {
    const Qt::WindowStates state = windowState();
    // Minimized is tested first because a window minimized from maximized carries both bits. Full
    // screen alone reports as normal.
    if (state & Qt::WindowMinimized)
        return WindowState::wsMinimized;
    if (state & Qt::WindowMaximized)
        return WindowState::wsMaximized;
    return WindowState::wsNormal;
}

void Form::setVclWindowState(WindowState state) {
    if (state == vclWindowState())
        return;
    // Only these two bits are replaced, so full screen survives. Going from minimized and
    // maximized to wsMaximized clears the minimized bit and brings the window back.
    Qt::WindowStates next = windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
    if (state == WindowState::wsMinimized)
        next |= Qt::WindowMinimized;
    else if (state == WindowState::wsMaximized)
        next |= Qt::WindowMaximized;
    setWindowState(next);
}

void Form::dropFiles(HDROP drop) {
    // The base form has no use for the names and just frees them. An override that reads them
    // takes over this release.
    DragFinish(drop);
}

void Form::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // Centres on the first show as a window only, so later shows keep the place the user chose.
    if (m_screenCenter && !m_centred && isWindow()) {
        m_centred = true;
        if (QScreen *screen = QGuiApplication::primaryScreen()) {
            const QSize outer(outerWidth(), outerHeight());
            // On a 1920 by 1080 screen at the origin the centre is 959, 539, so an 800 by 600 form
            // lands at 559, 239.
            const QPoint centre = screen->geometry().center();
            setLeft(centre.x() - outer.width() / 2);
            setTop(centre.y() - outer.height() / 2);
        }
    }
    // Hiding and showing again on the same handle emits nothing.
    if (!m_shownSinceHandle) {
        m_shownSinceHandle = true;
        emit shown();
    }
}

void Form::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // Child layout follows each size change, whether it comes from the user or from setBounds.
    alignChildren(this);
}

} // namespace platform
