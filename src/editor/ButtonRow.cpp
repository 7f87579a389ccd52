/*
 * Owns a vertical column of Buttons made by addButton, numbers their groups, and restacks all of
 * them after each addition; they are deleted newest first.
 */
#include "ButtonRow.h"
#include "Button.h"

namespace wobblor
{

ButtonRow::ButtonRow (EditorEventEndpoint* o) : owner (o) {}

ButtonRow::~ButtonRow()
{
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        delete it->first;
}

Button* ButtonRow::addButton (bool startsNewGroup, const void* pngData, int pngSize, const juce::String& tip, int type)
{
    auto* button = new Button (owner, pngData, pngSize, type);
    button->setTip (tip);
    button->setVisible (true);
    addChildComponent (button);

    // The first button never opens a new group.
    if (startsNewGroup && ! entries.empty())
        ++currentGroup;

    entries.emplace_back (button, currentGroup);
    layOut();
    return button;
}

void ButtonRow::layOut()
{
    int y = 0, width = 0;

    for (size_t i = 0; i < entries.size(); ++i)
    {
        auto* button = entries[i].first;

        // 16 px where a new group starts, else 4; for example, three 20 px buttons with the third
        // in a new group sit at 0, 24 and 60, making the row 80 tall.
        if (i > 0)
            y += entries[i].second > entries[i - 1].second ? separatorGap : groupGap;

        button->setTopLeftPosition (0, y);
        y += button->getHeight();
        width = juce::jmax (width, button->getWidth());
    }

    setSize (width, y);
}

}   // namespace wobblor
