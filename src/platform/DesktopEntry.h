#pragma once

#include <QString>

namespace platform {

// Mirrors the .swf registration the freedesktop way: the desktop entry
// $XDG_DATA_HOME/applications/quillow.desktop (with our icon when the resources carry one) and
// the defaults for the Flash MIME types in $XDG_CONFIG_HOME/mimeapps.list. Each file is written
// atomically and only when its bytes differ, the desktop entry first. Throws platform::Exception
// when a folder or file cannot be written.
void registerDesktopOpener(const QString &programPath);

} // namespace platform
