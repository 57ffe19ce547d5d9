#pragma once

#include <QPoint>
#include <QSize>

namespace platform {

// Cursor identifiers of the class library.
using TCursor = int;
constexpr TCursor crDefault = 0;
constexpr TCursor crNone = -1;
constexpr TCursor crArrow = -2;
constexpr TCursor crMultiDrag = -16;
constexpr TCursor crHandPoint = -21;

// The primary display's size.
QSize screenSize();
// The cursor's screen position.
QPoint cursorPos();
// Screen.Cursor: the application-wide cursor; crDefault lets each widget show its own. Setting
// it never stacks override cursors.
TCursor screenCursor();
void setScreenCursor(TCursor cursor);

} // namespace platform
