#pragma once

#include "ArtworkCanvas.h"

#include <vector>

namespace artwork
{

// The waveform toolbar's icons and the oscilloscope zoom face. They are icon masks: the
// editor keeps only their alpha and paints it in its own greys, so they are opaque white
// glyphs on transparent, kept on whole pixels so they stay sharp at 19 x 19.
std::vector<Sheet> iconSheets();

} // namespace artwork
