#pragma once

class QWidget;

// For the start-up and memory benchmarks: with QUILLOW_EXIT_AFTER_FIRST_PAINT=1 in the
// environment, prints "quillow: first paint" and ends the loop once window has painted.
void exitAfterFirstPaintIfAsked(QWidget *window);
