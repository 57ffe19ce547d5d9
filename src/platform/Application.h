#pragma once

#include <QApplication>
#include <QPoint>
#include <functional>
#include <type_traits>

namespace platform {

// The hook speaks in the window messages the player was designed around.
constexpr unsigned WM_NULL = 0x0000;
constexpr unsigned WM_KEYDOWN = 0x0100;
constexpr unsigned WM_KEYUP = 0x0101;
constexpr unsigned WM_TIMER = 0x0113;
constexpr unsigned WM_MOUSEMOVE = 0x0200;
constexpr unsigned WM_LBUTTONDOWN = 0x0201;
constexpr unsigned WM_LBUTTONUP = 0x0202;
constexpr unsigned WM_LBUTTONDBLCLK = 0x0203;
constexpr unsigned WM_RBUTTONDOWN = 0x0204;
constexpr unsigned WM_RBUTTONUP = 0x0205;
constexpr unsigned WM_RBUTTONDBLCLK = 0x0206;
constexpr unsigned WM_MBUTTONDOWN = 0x0207;
constexpr unsigned WM_MBUTTONUP = 0x0208;
constexpr unsigned WM_MBUTTONDBLCLK = 0x0209;
constexpr unsigned WM_MOUSEWHEEL = 0x020A;

using HWND = QObject *;

// One message taken from the queue: a spontaneous input event or a timer event.
struct MSG {
    HWND hwnd = nullptr;  // the widget (or timer's object) the event is for
    unsigned message = WM_NULL;
    QPoint pt;            // cursor position in screen coordinates when the message was taken
    QEvent *event = nullptr;
};

class ApplicationEvents;

class Application : public QApplication {
    Q_OBJECT
public:
    Application(int &argc, char **argv);
    ~Application() override;

    static Application *instance();

    QString title() const { return m_title; }
    void setTitle(const QString &title);
    // Ends the message loop: the loop stops when it takes the quit message.
    void terminate();

    // The default exception display: a message box with the text (a full stop added when its
    // last character sorts after '.'), an error icon and the application title. While one is
    // open, further errors are not stacked on it.
    void showException(const QString &message);

    bool notify(QObject *receiver, QEvent *event) override;

private:
    friend class ApplicationEvents;
    QString m_title;
    bool m_showingException = false;
    QList<ApplicationEvents *> m_hooks;
};

// The application-wide message hook: OnMessage sees every input and timer message once, before
// it is dispatched, also inside modal loops; setting handled drops the message.
class ApplicationEvents : public QObject {
    Q_OBJECT
public:
    explicit ApplicationEvents(QObject *parent = nullptr);
    ~ApplicationEvents() override;

    std::function<void(MSG &msg, bool &handled)> OnMessage;
};

// Runs fn; an exception escaping it goes to the default exception display. Wrap handlers
// connected to signals with it, so a fault never unwinds through Qt's own frames.
void guarded(const std::function<void()> &fn);

namespace detail {
// Calls fn with the signal's arguments when it takes them, else without.
template <typename F, typename... A> void callHandler(const F &fn, A &&...args) {
    if constexpr (std::is_invocable_v<const F &, A...>)
        fn(std::forward<A>(args)...);
    else
        fn();
}
} // namespace detail

template <typename F> auto handler(F fn)
{
    // The explicit return type keeps Qt's argument-count probe from instantiating the body; the
    // choice lives in a function template so clang does not check the unused call.
    return [fn](auto &&...args) -> void { guarded([&] { detail::callHandler(fn, args...); }); };
}

} // namespace platform
