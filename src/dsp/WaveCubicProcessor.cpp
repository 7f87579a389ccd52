/*
 * Creates one cubic wave per model wave record and gives the editor state each wave's display
 * table and its update flag.
 */
#include "WaveCubicProcessor.h"
#include "WaveCubic.h"
#include "../core/EngineModel.h"

WaveCubicProcessor::WaveCubicProcessor (AudioProcessorBase& owner)
    : WaveProcessor (owner)
{
    for (int i = 0; i < kNumWaves; ++i)
    {
        waves[i] = std::make_unique<WaveCubic> (static_cast<AudioNode&> (*this), model->waves[i]);
        editorState.displayTables[i] = waves[i]->displayTable;
        editorState.displayUpdated[i] = &waves[i]->displayUpdated;
    }
}
