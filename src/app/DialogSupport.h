#pragma once

#include <QString>

class QLabel;
class QPixmap;
class QSize;
class QWidget;

// Small helpers shared by the player's dialogs.

// Removes every leading and trailing character whose code is 32 or less.
QString trimBlanksAndControls(const QString &text);

// Moves a top-level window to the middle of the primary screen.
void centreOnScreen(QWidget *window);

// One of our SVG icons drawn at exactly this size (stretched); a null pixmap if it is missing.
QPixmap iconPixmap(const QString &resource, const QSize &size);

// Widens (and heightens) a label whose text the font would cut; growLeft keeps its right edge.
void fitLabelToText(QLabel *label, bool growLeft = false);
