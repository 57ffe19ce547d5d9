/*
 * Reports display size and pointer position, and maps cursor identifiers to at most one
 * application-wide override, tracked in g_cursor.
 */
#include "platform/Screen.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace platform {

namespace {
TCursor g_cursor = crDefault;

Qt::CursorShape shapeOf(TCursor cursor) {
    switch (cursor) {
    case crNone:
        return Qt::BlankCursor;
    case crHandPoint:
        return Qt::PointingHandCursor;
    case crMultiDrag:
        return Qt::DragCopyCursor;
    // crArrow and unlisted identifiers both end up here.
    default:
        return Qt::ArrowCursor;
    }
}
} // namespace

QSize screenSize() {
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Without a screen the size is invalid (-1 x -1), not zero.
    return screen ? screen->geometry().size() : QSize();
}

QPoint cursorPos() {
    return QCursor::pos();
}

TCursor screenCursor() {
    return g_cursor;
}

void setScreenCursor(TCursor cursor) {
    // Only one override of ours is ever on the application's stack: change it in place.
    if (cursor == crDefault) {
        // Resetting twice must not pop an override that someone else pushed.
        if (g_cursor != crDefault)
            QGuiApplication::restoreOverrideCursor();
    } else if (g_cursor != crDefault) {
        QGuiApplication::changeOverrideCursor(QCursor(shapeOf(cursor)));
    } else {
        QGuiApplication::setOverrideCursor(QCursor(shapeOf(cursor)));
    }
    // Stored last, because the branches compare against the previous cursor.
    g_cursor = cursor;
}

} // namespace platform
