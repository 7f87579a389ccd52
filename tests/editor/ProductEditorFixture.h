#pragma once

#include "EditorFixture.h"
#include "editor/AudioControl.h"
#include "editor/EditorSettings.h"
#include "plugin/AudioEditor.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

// The product's editor on a processor, with its settings in a file of its own.
struct ProductEditorFixture : public ::testing::Test
{
    juce::TemporaryFile settings;
    ProcessorProbe p;
    std::unique_ptr<AudioEditor> editor;

    void SetUp() override
    {
        EditorSettings::setFileForTests (settings.getFile());
        p.expireAllHolds();
        open();
    }

    void TearDown() override
    {
        editor.reset();
        settings.getFile().deleteFile();
    }

    void open()
    {
        editor.reset();
        editor.reset (static_cast<AudioEditor*> (p.createEditor()));
        deliver();
    }

    // What the editor's timer takes in first: the processor's posts and queued events.
    void deliver()
    {
        editor->drainParameterMailbox();
        editor->dispatcher.deliverQueued();
    }

    // Every component of type T in the window.
    template <typename T>
    std::vector<T*> all()
    {
        std::vector<T*> found;
        std::function<void (juce::Component&)> walk = [&] (juce::Component& c) {
            if (auto* t = dynamic_cast<T*> (&c))
                found.push_back (t);
            for (auto* child : c.getChildren())
                walk (*child);
        };
        walk (*editor);
        return found;
    }
};
