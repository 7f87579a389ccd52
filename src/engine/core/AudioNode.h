#pragma once

namespace wobblor
{

struct EngineModel;
struct EngineContext;

// Base of everything that works on the instance's shared engine data. Only the node
// built without a source owns the model and the context; all others share them.
class AudioNode
{
public:
    AudioNode();
    explicit AudioNode (AudioNode& from) noexcept;
    ~AudioNode();

    AudioNode (const AudioNode&) = delete;
    AudioNode& operator= (const AudioNode&) = delete;

    EngineModel* model = nullptr;
    EngineContext* context = nullptr;
    AudioNode* sharedFrom = nullptr;
};

}   // namespace wobblor
