/*
 * Builds the main window, passes it the command-line files and runs the event loop, whose result
 * becomes the exit code. The application object is created first because the icon, the window and
 * the error boxes all depend on it.
 */
#include "app/FirstPaintExit.h"
#include "app/QuillowMain.h"
#include "platform/Application.h"
#include "platform/Dialogs.h"
#include "platform/Exception.h"

#include <QIcon>
#include <memory>

int main(int argc, char **argv) {
    platform::Application app(argc, argv);
    app.setWindowIcon(QIcon(QStringLiteral(":/resources/quillow.svg")));

    std::unique_ptr<TfmFlashMain> window;
    try {
        window = std::make_unique<TfmFlashMain>();
    } catch (const platform::Exception &e) {
        platform::dialogs().messageBox(QCoreApplication::applicationName(), e.message(),
                                       platform::MessageIcon::Error);
        return 1;
    } catch (const std::exception &e) {
        platform::dialogs().messageBox(QCoreApplication::applicationName(), QString::fromUtf8(e.what()),
                                       platform::MessageIcon::Error);
        return 1;
    }
    // Installed before show(), so the first paint cannot be missed.
    exitAfterFirstPaintIfAsked(window.get());
    window->show();
    // The desktop starts us with the file to open; each argument counts as a dropped file.
    platform::guarded([&] { window->OpenCommandLine(QCoreApplication::arguments().mid(1)); });
    const int code = app.exec();
    // Runs the window's teardown while app still exists.
    window.reset();
    return code;
}
