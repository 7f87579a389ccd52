/*
 * Keeps the editor's scale in an XML properties file that is opened afresh for each load or save,
 * so no file stays open between calls.
 */
#include "EditorSettings.h"

namespace wobblor
{

namespace
{
const float kScales[] = { 1.0f, 1.5f, 2.0f };
juce::File overrideFile;

std::unique_ptr<juce::PropertiesFile> open()
{
    juce::PropertiesFile::Options options;
    options.applicationName = JucePlugin_Name;
    options.filenameSuffix = ".settings";
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.millisecondsBeforeSaving = -1;   // saved at once, by saveIfNeeded
    return std::make_unique<juce::PropertiesFile> (EditorSettings::file(), options);
}
} // namespace

juce::File EditorSettings::file()
{
    // The file given by setFileForTests, once one has been set, wins over the config folder.
    if (overrideFile != juce::File())
        return overrideFile;

    // The user's config folder: $XDG_CONFIG_HOME where it is set (JUCE itself does not
    // look there), else ~/.config.
    const auto xdg = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});
    // A relative or unset XDG_CONFIG_HOME is ignored.
    const auto config = juce::File::isAbsolutePath (xdg) ? juce::File (xdg)
                                                         : juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
    return config.getChildFile (JucePlugin_Manufacturer).getChildFile (juce::String (JucePlugin_Name) + ".settings");
}

void EditorSettings::setFileForTests (const juce::File& f)
{
    overrideFile = f;
}

const float* EditorSettings::scaleChoices (int& count)
{
    // Three choices; the count is written through the reference.
    count = juce::numElementsInArray (kScales);
    return kScales;
}

float EditorSettings::loadScale()
{
    const auto stored = (float) open()->getDoubleValue ("editorScale", 1.0);

    // The stored double is matched to a choice within 0.001, so a stored 1.5 gives 1.5, while 1.25
    // falls through to 1.0; a missing key reads as 1.0.
    for (float s : kScales)
        if (std::abs (s - stored) < 0.001f)
            return s;

    return 1.0f;
}

void EditorSettings::saveScale (float scale)
{
    auto settings = open();
    settings->setValue ("editorScale", (double) scale);
    settings->saveIfNeeded();
}

}   // namespace wobblor
