#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

class QWidget;

namespace platform {

// One drop of local files, as the window receives it.
struct DropFiles {
    QStringList names;
};
using HDROP = DropFiles *;

constexpr unsigned DRAG_QUERY_COUNT = 0xFFFFFFFF;

// A window that accepts drops gets every drop of local files as one dropped-files message
// (Form::dropFiles). Stays on across border and form style changes.
void DragAcceptFiles(QWidget *window, bool accept);
// With index DRAG_QUERY_COUNT: the number of names. Otherwise copies name index (UTF-8, cut to
// size - 1 bytes, null-terminated) and returns its length in bytes without the null.
unsigned DragQueryFile(HDROP drop, unsigned index, char *buffer, unsigned size);
// The whole name index, never cut.
QString DragQueryFileName(HDROP drop, unsigned index);
// Releases the drop.
void DragFinish(HDROP drop);
// For tests: how many drops DragFinish has released so far.
unsigned dragFinishCount();

// For tests: delivers a drop to a window the way a real one arrives.
void simulateDrop(QWidget *window, const QStringList &localPaths);

} // namespace platform
