#pragma once

#include "../gui/AudioEditorHelpers.h"

class AudioProcessor;

// The plug-in window: every control of the product at its place on the background.
// Afterwards it only enables and disables the controls that depend on other settings.
class AudioEditor : public AudioEditorHelpers
{
public:
    static constexpr int kWidth = 525;
    static constexpr int kHeight = 633;

    explicit AudioEditor (AudioProcessor& owner);
    ~AudioEditor() override;

    void editorStepChanged (int index, int step) override;

private:
    void addMenus();
    void addAboutScreen();
    void addTipView();
    void addUpdateLink();
    void showUsedWave();

    AudioProcessor& owner;
};
