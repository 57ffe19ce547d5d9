#pragma once

#include "platform/TreeView.h"

#include <QString>

// The record a play list entry owns: its movie location exactly as it was given.
struct TFlashInfo final : platform::NodeData {
    QString Location;
};
