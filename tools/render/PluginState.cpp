/*
 * Moves a plug-in's raw state chunk in and out of an instance, taking off and putting back the
 * wrapper each hosting format puts around it. get asks the instance for its state and unwraps it.
 * VST 2 goes through JUCE's chunk call, VST3 decodes the IComponent element of JUCE's binary XML
 * and cuts off the private trailer, and LV2 decodes the base64 string in the Turtle text. set
 * builds the matching wrapper and hands it back. For LV2 it first reads the current state and
 * swaps only the chunk, so it needs the plug-in to already keep such a string.
 */
#include "PluginState.h"
#include "RenderError.h"

#include <cstring>

namespace
{
    constexpr const char* kJucePrivateDataMagic = "JUCEPrivateData";

    // A JUCE VST3 plug-in appends [int64 0][private data][int64 size]["JUCEPrivateData"]
    // to its own chunk; the chunk is what comes before.
    juce::MemoryBlock withoutJucePrivateData (const juce::MemoryBlock& data)
    {
        const auto magicSize = std::strlen (kJucePrivateDataMagic);
        const auto size = data.getSize();

        // Data too short to hold the magic and both 8-byte fields, or data that does not end in
        // the magic, is returned whole.
        if (size < magicSize + 2 * sizeof (juce::int64)
            || std::memcmp (static_cast<const char*> (data.getData()) + size - magicSize, kJucePrivateDataMagic, magicSize) != 0)
            return data;

        juce::uint64 privateSize = 0;
        std::memcpy (&privateSize, static_cast<const char*> (data.getData()) + size - magicSize - sizeof (juce::uint64),
                     sizeof (privateSize));
        // The size field is read as little-endian.
        privateSize = juce::ByteOrder::swapIfBigEndian (privateSize);

        // Example: a 100-byte chunk with 20 private bytes arrives as 151 bytes. The trailer is 20
        // + 15 + 16 = 51 bytes, which leaves the first 100.
        const auto trailer = privateSize + magicSize + 2 * sizeof (juce::uint64);

        // A size larger than the data means the bytes only looked like a trailer, so the data is
        // kept as it is.
        if (trailer > size)
            return data;

        return juce::MemoryBlock (data.getData(), (size_t) (size - trailer));
    }

    // The LV2 state of a JUCE plug-in is a Turtle document; the chunk travels as the
    // base64 text of its "StateString" property.
    bool findLv2StateString (const juce::String& turtle, int& start, int& end)
    {
        // Only the first "StateString" counts. start and end bracket the text between the next
        // pair of double quotes, and an empty string counts as not found.
        const int key = turtle.indexOf ("StateString");

        if (key < 0)
            return false;

        start = turtle.indexOfChar (key, '"');

        if (start < 0)
            return false;

        ++start;
        end = turtle.indexOfChar (start, '"');
        return end > start;
    }
}

juce::MemoryBlock PluginState::get (juce::AudioPluginInstance& instance, PluginLoader::Format format)
{
    juce::MemoryBlock state;

    switch (format)
    {
        case PluginLoader::Format::vst2:
            // The false flag is JUCE's isPreset argument: it asks for the whole bank rather than
            // the current program.
            juce::VSTPluginFormat::getChunkData (&instance, state, false);
            return state;

        case PluginLoader::Format::vst3:
        {
            instance.getStateInformation (state);

            if (auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize()))
            {
                juce::MemoryBlock component;

                if (auto* element = xml->getChildByName ("IComponent"))
                    if (component.fromBase64Encoding (element->getAllSubText()))
                        return withoutJucePrivateData (component);
            }

            // A failure at any step gives an empty block rather than an error.
            return {};
        }

        case PluginLoader::Format::lv2:
        {
            instance.getStateInformation (state);
            const auto turtle = state.toString();
            int start = 0, end = 0;
            juce::MemoryBlock chunk;

            if (findLv2StateString (turtle, start, end) && chunk.fromBase64Encoding (turtle.substring (start, end)))
                return chunk;

            return {};
        }
    }

    return {};
}

void PluginState::set (juce::AudioPluginInstance& instance, PluginLoader::Format format, const juce::MemoryBlock& chunk)
{
    switch (format)
    {
        case PluginLoader::Format::vst2:
            // Same bank flag as in get, so a chunk taken by get can be given back.
            if (! juce::VSTPluginFormat::setChunkData (&instance, chunk.getData(), (int) chunk.getSize(), false))
                throw RenderError ("the plug-in refused the state chunk");
            return;

        case PluginLoader::Format::vst3:
        {
            // Without the private trailer the plug-in takes the whole stream as its chunk.
            juce::XmlElement xml ("VST3PluginState");
            xml.createNewChildElement ("IComponent")->addTextElement (chunk.toBase64Encoding());
            juce::MemoryBlock state;
            juce::AudioProcessor::copyXmlToBinary (xml, state);
            instance.setStateInformation (state.getData(), (int) state.getSize());
            return;
        }

        case PluginLoader::Format::lv2:
        {
            // Put the chunk into the plug-in's current state document and give that back.
            juce::MemoryBlock state;
            instance.getStateInformation (state);
            auto turtle = state.toString();
            int start = 0, end = 0;

            if (! findLv2StateString (turtle, start, end))
                throw RenderError ("the LV2 plug-in keeps no state chunk that could be replaced");

            // Only the quoted base64 text is replaced; the rest of the document goes back as the
            // plug-in wrote it.
            turtle = turtle.replaceSection (start, end - start, chunk.toBase64Encoding());
            instance.setStateInformation (turtle.toRawUTF8(), (int) turtle.getNumBytesAsUTF8());
            return;
        }
    }
}
