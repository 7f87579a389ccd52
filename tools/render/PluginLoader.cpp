/*
 * Finds and checks a plug-in on disk and prepares JUCE to host it. open works out the format from
 * the path, checks that the library or bundle can be what it claims, and asks the matching JUCE
 * format for its plug-in types. It then keeps the first description and the path. createInstance
 * builds instances from that description, so open must come first. VST and VST3 formats are
 * registered when the loader is made. The LV2 format is added on first use, and the destructor
 * removes the temporary search folder it needs.
 */
#include "PluginLoader.h"
#include "RenderError.h"

#include <cstdlib>
#include <dlfcn.h>
#include <unistd.h>

namespace
{
    bool hasExtension (const juce::File& f, const char* extension)
    {
        return f.getFileExtension().equalsIgnoreCase (extension);
    }

    // Restores an environment variable when it goes out of scope.
    struct ScopedEnvironment
    {
        // The old value is copied into a juce::String before setenv, which may change the storage
        // that getenv's pointer refers to.
        ScopedEnvironment (const char* nameIn, const juce::String& value) : name (nameIn)
        {
            if (const char* old = std::getenv (name))
            {
                hadValue = true;
                oldValue = old;
            }

            setenv (name, value.toRawUTF8(), 1);
        }

        ~ScopedEnvironment()
        {
            // A variable that was unset before is unset again rather than left empty.
            if (hadValue)
                setenv (name, oldValue.toRawUTF8(), 1);
            else
                unsetenv (name);
        }

        const char* name;
        bool hadValue = false;
        juce::String oldValue;
    };

    juce::String quoted (const juce::File& f)
    {
        return "\"" + f.getFullPathName() + "\"";
    }
}

PluginLoader::PluginLoader()
{
    manager.addFormat (new juce::VSTPluginFormat());
    manager.addFormat (new juce::VST3PluginFormat());
}

PluginLoader::~PluginLoader()
{
    // lv2SearchFolder is set only once an LV2 bundle has been opened; a default File means there
    // is nothing to delete.
    if (lv2SearchFolder != juce::File())
        lv2SearchFolder.deleteRecursively();
}

juce::String PluginLoader::getFormatName() const
{
    switch (format)
    {
        case Format::vst2: return "VST 2";
        case Format::vst3: return "VST3";
        case Format::lv2:  return "LV2";
    }

    // Reached only for a value outside the enumerators.
    return {};
}

juce::String PluginLoader::getName() const
{
    // A VST 2 description is named after its file, so its descriptive name is preferred when it
    // has one.
    if (format == Format::vst2 && description.descriptiveName.isNotEmpty())
        return description.descriptiveName;

    return description.name;
}

bool PluginLoader::detectFormat (const juce::File& path, Format& result, juce::File& target)
{
    // A library inside a bundle stands for its bundle (Name.vst3/Contents/<arch>/Name.so).
    auto f = path;

    // Checks the path itself and up to three parents, stopping at the root. Example:
    // Name.vst3/Contents/x86_64-linux/Name.so is found as the Name.vst3 bundle on the fourth step.
    for (int level = 0; level < 4 && f.getFullPathName().length() > 1; ++level, f = f.getParentDirectory())
    {
        if (hasExtension (f, ".vst3"))
        {
            result = Format::vst3;
            target = f;
            return true;
        }

        // An LV2 bundle is recognised by its extension or, for any folder, by a manifest.ttl
        // inside it.
        if (hasExtension (f, ".lv2") || (f.isDirectory() && f.getChildFile ("manifest.ttl").existsAsFile()))
        {
            result = Format::lv2;
            target = f;
            return true;
        }
    }

    // A .so counts as VST 2 only when no bundle encloses it, and then the library itself is the
    // target.
    if (hasExtension (path, ".so"))
    {
        result = Format::vst2;
        target = path;
        return true;
    }

    return false;
}

void PluginLoader::open (const juce::File& requested)
{
    if (! requested.exists())
        throw RenderError ("plug-in not found: " + requested.getFullPathName().toStdString());

    juce::File target;

    if (! detectFormat (requested, format, target))
        throw RenderError ("cannot tell the plug-in format of " + quoted (requested).toStdString()
                           + ": expected a VST 2 library (.so), a VST3 bundle (.vst3) or an LV2 bundle (.lv2)");

    juce::OwnedArray<juce::PluginDescription> found;

    if (format == Format::vst2)
    {
        if (target.isDirectory())
            throw RenderError (quoted (target).toStdString() + " is a folder, not a VST 2 library");

        // dlopen's own words say best why a library does not load.
        if (void* handle = dlopen (target.getFullPathName().toRawUTF8(), RTLD_LAZY | RTLD_LOCAL))
        {
            // Either entry point is enough. The handle is closed again at once, and JUCE loads the
            // library itself below.
            const bool hasEntry = dlsym (handle, "VSTPluginMain") != nullptr || dlsym (handle, "main") != nullptr;
            dlclose (handle);

            if (! hasEntry)
                throw RenderError (quoted (target).toStdString() + " is not a VST 2 plug-in: it exports no VSTPluginMain");
        }
        else
        {
            const char* why = dlerror();
            throw RenderError ("cannot load " + quoted (target).toStdString() + ": " + (why != nullptr ? why : "unknown reason"));
        }

        // Only the format with the matching name is asked. A file with several types gives several
        // descriptions, and the first one is kept.
        for (auto* f : manager.getFormats())
            if (f->getName() == juce::VSTPluginFormat::getFormatName())
                f->findAllTypesForFile (found, target.getFullPathName());
    }
    else if (format == Format::vst3)
    {
        // A VST3 target may be a bundle folder or a single file.
        if (! target.isDirectory() && ! target.existsAsFile())
            throw RenderError ("plug-in not found: " + target.getFullPathName().toStdString());

        for (auto* f : manager.getFormats())
            if (f->getName() == juce::VST3PluginFormat::getFormatName())
                f->findAllTypesForFile (found, target.getFullPathName());
    }
    else
    {
        if (! target.getChildFile ("manifest.ttl").existsAsFile())
            throw RenderError (quoted (target).toStdString() + " is not an LV2 bundle: it has no manifest.ttl");

        // The LV2 format looks plug-ins up by URI, not by path, so the bundle's URI is found
        // first.
        const auto uri = findLv2Plugin (target);
        lv2Format->findAllTypesForFile (found, uri);
    }

    if (found.isEmpty())
        throw RenderError ("no " + getFormatName().toStdString() + " plug-in could be loaded from "
                           + quoted (target).toStdString());

    description = *found.getFirst();
    path = target;
}

juce::String PluginLoader::findLv2Plugin (const juce::File& bundle)
{
    if (lv2Format == nullptr)
    {
        // The LV2 format reads the default folders (~/.lv2 first) when it is made, and of
        // two bundles with the same plug-in URI the first one read wins. Keep the user's
        // folder out of that, so that the bundle asked for is the one that loads.
        const auto emptyHome = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                   .getNonexistentChildFile ("wobblor-render-home-" + juce::String (getpid()), {}, false);
        // HOME is restored at the end of the inner block, right after the format has read its
        // folders. The empty folder is then deleted.
        emptyHome.createDirectory();

        {
            const ScopedEnvironment home ("HOME", emptyHome.getFullPathName());
            lv2Format = new juce::LV2PluginFormat();
            manager.addFormat (lv2Format);
        }

        emptyHome.deleteRecursively();
    }

    // These are the URIs reachable without the bundle: the default folders as read with the empty
    // HOME.
    const auto known = lv2Format->searchPathsForPlugins ({}, false, false);

    // Offer just this bundle: a folder of its own holding a link to it.
    lv2SearchFolder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getNonexistentChildFile ("wobblor-render-lv2-" + juce::String (getpid()), {}, false);
    lv2SearchFolder.createDirectory();
    // The link keeps the bundle's own folder name.
    bundle.createSymbolicLink (lv2SearchFolder.getChildFile (bundle.getFileName()), true);

    const auto all = lv2Format->searchPathsForPlugins (juce::FileSearchPath (lv2SearchFolder.getFullPathName()),
                                                      false, false);

    // The first URI from the temporary folder that was not already known is taken as the bundle's.
    // A URI that the default folders also give is skipped, which is the case the error below
    // describes.
    for (const auto& uri : all)
        if (! known.contains (uri))
            return uri;

    throw RenderError ("no LV2 plug-in could be loaded from \"" + bundle.getFullPathName().toStdString()
                       + "\": its description declares none, or a copy with the same URI installed in"
                         " /usr/lib/lv2 or /usr/local/lib/lv2 hides it");
}

std::unique_ptr<juce::AudioPluginInstance> PluginLoader::createInstance (double sampleRate, int blockSize)
{
    juce::String error;
    // Uses the description stored by open. On failure, error receives JUCE's reason, which is
    // added to the message.
    auto instance = manager.createPluginInstance (description, sampleRate, blockSize, error);

    if (instance == nullptr)
        throw RenderError ("cannot create an instance of " + description.name.toStdString() + " ("
                           + getFormatName().toStdString() + ")" + (error.isNotEmpty() ? ": " + error.toStdString() : ""));

    return instance;
}
