#include "platform/Application.h"

#include "platform/Dialogs.h"
#include "platform/Exception.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMetaObject>
#include <QMouseEvent>
#include <QWidget>
#include <cstdio>
#include <exception>

namespace platform {

namespace {

unsigned buttonMessage(Qt::MouseButton button, unsigned left, unsigned right, unsigned middle) {
    switch (button) {
    case Qt::LeftButton:
        return left;
    case Qt::RightButton:
        return right;
    case Qt::MiddleButton:
        return middle;
    default:
        return WM_NULL;
    }
}

// The message an event stands for, or WM_NULL when the hook does not see it. Input reaches the
// QWidgetWindow first and is then forwarded to the widget; only the widget delivery counts.
unsigned messageFor(const QObject *receiver, const QEvent *event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::Timer)
        return WM_TIMER;
    if (!event->spontaneous() || !receiver->isWidgetType())
        return WM_NULL;
    switch (type) {
    case QEvent::MouseButtonPress:
        return buttonMessage(static_cast<const QMouseEvent *>(event)->button(), WM_LBUTTONDOWN,
                             WM_RBUTTONDOWN, WM_MBUTTONDOWN);
    case QEvent::MouseButtonRelease:
        return buttonMessage(static_cast<const QMouseEvent *>(event)->button(), WM_LBUTTONUP, WM_RBUTTONUP,
                             WM_MBUTTONUP);
    case QEvent::MouseButtonDblClick:
        return buttonMessage(static_cast<const QMouseEvent *>(event)->button(), WM_LBUTTONDBLCLK,
                             WM_RBUTTONDBLCLK, WM_MBUTTONDBLCLK);
    case QEvent::MouseMove:
        return WM_MOUSEMOVE;
    case QEvent::Wheel:
        return WM_MOUSEWHEEL;
    case QEvent::KeyPress:
        return WM_KEYDOWN;
    case QEvent::KeyRelease:
        return WM_KEYUP;
    default:
        return WM_NULL;
    }
}

void showCurrentException() {
    QString text;
    try {
        throw;
    } catch (const Exception &e) {
        text = e.message();
    } catch (const std::exception &e) {
        text = QString::fromLocal8Bit(e.what());
    } catch (...) {
        text = QStringLiteral("Unknown error");
    }
    if (Application *app = Application::instance())
        app->showException(text);
    else
        std::fprintf(stderr, "%s\n", qPrintable(text));
}

} // namespace

Application::Application(int &argc, char **argv)
    : QApplication(argc, argv)
    , m_title(applicationName()) {}

Application::~Application() = default;

Application *Application::instance() {
    return qobject_cast<Application *>(QCoreApplication::instance());
}

void Application::setTitle(const QString &title) {
    m_title = title;
}

void Application::terminate() {
    // Queued, so the loop ends when it takes this message, also when called before exec().
    QMetaObject::invokeMethod(
        this, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

void Application::showException(const QString &message) {
    if (m_showingException) {
        // A fault repeating while its box is open would otherwise stack boxes without end.
        std::fprintf(stderr, "%s\n", qPrintable(message));
        return;
    }
    // The class library's display ends a text with a full stop unless it already ends in one
    // (or in a character that sorts before it).
    QString text = message;
    if (!text.isEmpty() && text.back() > u'.')
        text += u'.';
    m_showingException = true;
    try {
        dialogs().messageBox(m_title, text, MessageIcon::Error);
    } catch (...) {
        m_showingException = false;
        throw;
    }
    m_showingException = false;
}

bool Application::notify(QObject *receiver, QEvent *event) {
    try {
        if (!m_hooks.isEmpty() && receiver && event) {
            const unsigned message = messageFor(receiver, event);
            // An open popup runs its own menu loop; the hook stays out of it.
            if (message != WM_NULL && !activePopupWidget()) {
                MSG msg{receiver, message, QCursor::pos(), event};
                bool handled = false;
                // By index: a hook may add or remove hooks while it runs.
                for (qsizetype i = 0; i < m_hooks.size() && !handled; ++i) {
                    ApplicationEvents *hook = m_hooks.at(i);
                    if (hook->OnMessage)
                        hook->OnMessage(msg, handled);
                }
                if (handled)
                    return true;
            }
        }
        return QApplication::notify(receiver, event);
    } catch (...) {
        showCurrentException();
        return true;
    }
}

ApplicationEvents::ApplicationEvents(QObject *parent)
    : QObject(parent) {
    if (Application *app = Application::instance())
        app->m_hooks.append(this);
}

ApplicationEvents::~ApplicationEvents() {
    if (Application *app = Application::instance())
        app->m_hooks.removeOne(this);
}

void guarded(const std::function<void()> &fn) {
    try {
        fn();
    } catch (...) {
        showCurrentException();
    }
}

} // namespace platform
