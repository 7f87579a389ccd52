#pragma once

#include "Wave.h"

// A wave that also builds the 32-times oversampled Catmull-Rom tables the oscillator reads.
class WaveCubic : public Wave
{
public:
    using Wave::Wave;

    void buildDerivedTables() override;
};
