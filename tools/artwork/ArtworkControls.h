#pragma once

#include "ArtworkCanvas.h"

#include <vector>

namespace artwork
{

// Knobs, drop-down fields, the wave switch, the show-wave and OK buttons, the menu tick and
// the wave editor's point.
std::vector<Sheet> controlSheets();

} // namespace artwork
