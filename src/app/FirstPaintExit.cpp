#include "app/FirstPaintExit.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace {

// Watches the whole application: a window covered by its children gets no paint event itself.
class FirstPaintExit final : public QObject {
public:
    explicit FirstPaintExit(QWidget *window)
        : QObject(window)
        , m_window(window) {}

    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Paint && !m_seen && watched->isWidgetType() &&
            static_cast<QWidget *>(watched)->window() == m_window) {
            m_seen = true;
            // Queued: the paint pass this event belongs to is finished by then.
            QTimer::singleShot(0, [] {
                std::puts("quillow: first paint");
                std::fflush(stdout);
                QCoreApplication::exit(0);
            });
        }
        return false;
    }

private:
    QWidget *m_window = nullptr;
    bool m_seen = false;
};

} // namespace

void exitAfterFirstPaintIfAsked(QWidget *window) {
    if (qEnvironmentVariableIntValue("QUILLOW_EXIT_AFTER_FIRST_PAINT") == 1)
        qApp->installEventFilter(new FirstPaintExit(window));
}
