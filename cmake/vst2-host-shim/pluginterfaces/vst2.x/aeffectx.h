// JUCE's VST 2 hosting includes this path. The interface comes from Debian's fst-dev,
// except for two records that fst declares with a flexible array at the end: JUCE sizes
// its allocations of them by the original layout (two event pointers, eight speakers
// inline) and then writes past the end of what it allocated. Declared here with that
// layout; the fields a plug-in reads keep their offsets.
#pragma once

#define VstEvents FstFlexibleEvents
#define VstSpeakerArrangement FstFlexibleSpeakerArrangement
#include <pluginterfaces/fst/aeffectx.h>
#undef VstEvents
#undef VstSpeakerArrangement

struct VstEvents
{
    VstInt32 numEvents;
    VstIntPtr reserved;
    VstEvent* events[2];
};

struct VstSpeakerArrangement
{
    VstInt32 type;
    VstInt32 numChannels;
    VstSpeakerProperties speakers[8];
};

static_assert (offsetof (VstEvents, events) == offsetof (FstFlexibleEvents, events), "event list layout");
static_assert (offsetof (VstSpeakerArrangement, speakers) == offsetof (FstFlexibleSpeakerArrangement, speakers),
               "speaker arrangement layout");
