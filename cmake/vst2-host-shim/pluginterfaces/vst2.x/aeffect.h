// JUCE's VST 2 hosting includes this path; everything comes from aeffectx.h beside it.
#include "aeffectx.h"
