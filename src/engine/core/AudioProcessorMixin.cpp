/*
 * Ties a sub-processor to its owner's dispatcher, AudioNode base and pointer.
 */
#include "AudioProcessorMixin.h"
#include "AudioProcessorBase.h"

AudioProcessorMixin::AudioProcessorMixin (AudioProcessorBase& owner)
    : EventHandler (&owner.dispatcher), AudioNode (owner), processor (&owner)
{
}
