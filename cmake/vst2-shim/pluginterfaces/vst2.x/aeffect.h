// JUCE's VST 2 wrapper includes this path; the interface comes from Debian's fst-dev.
#include <pluginterfaces/fst/aeffect.h>
