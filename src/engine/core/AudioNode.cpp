/*
 * Allocates the engine model and context for a node built fresh and frees them with it; nodes
 * built from another only share them.
 */
#include "AudioNode.h"
#include "EngineContext.h"
#include "EngineModel.h"

namespace wobblor
{

AudioNode::AudioNode()
    : model (new EngineModel()), context (new EngineContext())
{
}

AudioNode::AudioNode (AudioNode& from) noexcept
    : model (from.model), context (from.context), sharedFrom (&from)
{
}

AudioNode::~AudioNode()
{
    // Only the owner frees them, so a sharing node must not use them after its source is
    // destroyed.
    if (sharedFrom == nullptr)
    {
        delete model;
        delete context;
    }
}

}   // namespace wobblor
