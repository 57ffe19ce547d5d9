// The baseline for start-up, idle and memory: one 600 x 450 window, nothing else.
//   bench_minimal            exits after the first paint
//   bench_minimal idle SECS  runs one 50 ms timer for SECS seconds after the first paint
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstring>

namespace {

class Window final : public QWidget {
public:
    double idleSeconds = 0;
    int ticks = 0;

protected:
    void paintEvent(QPaintEvent *) override {
        if (m_painted)
            return;
        m_painted = true;
        QTimer::singleShot(0, this, [this] {
            std::puts("minimal: first paint");
            std::fflush(stdout);
            if (idleSeconds <= 0) {
                QCoreApplication::exit(0);
                return;
            }
            auto *timer = new QTimer(this);
            connect(timer, &QTimer::timeout, this, [this] { ++ticks; });
            timer->start(50);
            QTimer::singleShot(int(idleSeconds * 1000), qApp, [] { QCoreApplication::exit(0); });
        });
    }

private:
    bool m_painted = false;
};

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    Window window;
    if (argc >= 3 && std::strcmp(argv[1], "idle") == 0)
        window.idleSeconds = std::atof(argv[2]);
    window.resize(600, 450);
    window.show();
    return app.exec();
}
