// Mouse moves through the whole input path (window system event, application, widget) with the
// application-wide message hook installed against without it.
#include "platform/Application.h"

#include <QWidget>
#include <QWindow>
#include <benchmark/benchmark.h>
#include <memory>

// Qt's own entry for synthetic window-system mouse events, delivered synchronously (as QTest uses).
Q_GUI_EXPORT void qt_handleMouseEvent(QWindow *window, const QPointF &local, const QPointF &global,
                                      Qt::MouseButtons state, Qt::MouseButton button, QEvent::Type type,
                                      Qt::KeyboardModifiers mods, int timestamp);

namespace {

constexpr int kEvents = 1000000;

void dispatchMoves(benchmark::State &state, bool withHook) {
    QWidget widget;
    widget.resize(550, 400);
    widget.setMouseTracking(true);
    widget.show();
    QWindow *window = widget.windowHandle();
    std::unique_ptr<platform::ApplicationEvents> hook;
    int moves = 0;
    QPoint last;
    if (withHook) {
        hook = std::make_unique<platform::ApplicationEvents>();
        // The player's kind of work: is it a move, over the movie, somewhere new.
        hook->OnMessage = [&](platform::MSG &msg, bool &handled) {
            if (msg.message == platform::WM_MOUSEMOVE && msg.hwnd == &widget) {
                ++moves;
                if (msg.pt != last)
                    last = msg.pt;
            }
            handled = false;
        };
    }
    int timestamp = 0;
    for (auto _ : state) {
        for (int i = 0; i < kEvents; ++i) {
            const QPointF p(10 + (i & 255), 10 + ((i >> 8) & 127));
            qt_handleMouseEvent(window, p, window->mapToGlobal(p), Qt::NoButton, Qt::NoButton,
                                QEvent::MouseMove, Qt::NoModifier, ++timestamp);
        }
    }
    benchmark::DoNotOptimize(moves);
    state.counters["hooked"] = moves;
}

void BM_MouseMovesWithHook(benchmark::State &state) {
    dispatchMoves(state, true);
}
void BM_MouseMovesWithoutHook(benchmark::State &state) {
    dispatchMoves(state, false);
}

} // namespace

BENCHMARK(BM_MouseMovesWithoutHook)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MouseMovesWithHook)->Unit(benchmark::kMillisecond)->Iterations(3);
