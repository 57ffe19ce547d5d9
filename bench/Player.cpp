// The player's main window with a movie loaded (QUILLOW_LOAD=path), for the idle and memory figures.
//   bench_player idle SECS  pauses once the movie is ready, then idles for SECS seconds
//   bench_player ready      exits once the movie is ready (ready state 4)
#include "app/QuillowMain.h"
#include "app/UFlashCtrl.h"
#include "platform/Application.h"

#include <QTimer>
#include <cstdio>
#include <cstring>
#include <memory>

int main(int argc, char **argv) {
    platform::Application app(argc, argv);
    const bool idle = argc >= 3 && std::strcmp(argv[1], "idle") == 0;
    const double seconds = idle ? std::atof(argv[2]) : 0;
    const QString movie = qEnvironmentVariable("QUILLOW_LOAD");
    if (movie.isEmpty()) {
        std::fprintf(stderr, "set QUILLOW_LOAD to a movie\n");
        return 2;
    }
    auto window = std::make_unique<TfmFlashMain>();
    window->show();
    bool ready = false;
    QObject::connect(window->Flash.get(), &movie::MovieControl::readyStateChange, &app, [&](int state) {
        if (state != 4 || ready)
            return;
        ready = true;
        std::puts("player: ready");
        std::fflush(stdout);
        if (!idle) {
            QCoreApplication::exit(0);
            return;
        }
        FlashCtrl->Pause();
        QTimer::singleShot(int(seconds * 1000), &app, [] { QCoreApplication::exit(0); });
    });
    QTimer::singleShot(0, &app, [&] { FlashCtrl->LoadMovie(movie); });
    // A movie that never gets ready must not hang the benchmark.
    QTimer::singleShot(120000, &app, [] { QCoreApplication::exit(3); });
    const int code = app.exec();
    window.reset();
    return code;
}
