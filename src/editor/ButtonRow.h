#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>
#include <vector>

namespace wobblor
{

class Button;
class EditorEventEndpoint;

// A column of buttons: 4 px between the buttons of a group, 16 px between groups.
class ButtonRow : public juce::Component
{
public:
    explicit ButtonRow (EditorEventEndpoint* owner);
    ~ButtonRow() override;

    Button* addButton (bool startsNewGroup, const void* pngData, int pngSize, const juce::String& tip, int type);

private:
    void layOut();

    EditorEventEndpoint* owner;
    int groupGap = 4;
    int separatorGap = 16;
    std::vector<std::pair<Button*, int>> entries;
    int currentGroup = 0;
};

}   // namespace wobblor
