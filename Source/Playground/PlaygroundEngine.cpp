#include "Playground/PlaygroundEngine.h"

#include <exception>

PlaygroundEngine::~PlaygroundEngine() { unloadPlugin(); }

void PlaygroundEngine::unloadPlugin()
{
    if (plugin != nullptr)
        plugin->releaseResources();

    plugin = nullptr;
}

bool PlaygroundEngine::loadPlugin (const juce::File& vst3, juce::String& error)
{
    unloadPlugin();

#if JUCE_PLUGINHOST_VST3
    juce::VST3PluginFormat format;
    const auto path = vst3.getFullPathName();

    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, path);

    if (types.isEmpty())
    {
        // A bundle that is there but yields no plug-in failed while its module was being read.
        error = vst3.exists() && format.fileMightContainThisPluginType (path)
                    ? "Plugin DLL found but could not be loaded (possible crash during scan): " + path
                    : "No VST3 plugin found in: " + path;
        return false;
    }

    juce::String createError;
    auto instance = format.createInstanceFromDescription (*types.getFirst(), 44100.0, 512, createError);

    if (instance == nullptr)
    {
        error = "Failed to instantiate plugin";
        return false;
    }

    try
    {
        instance->prepareToPlay (44100.0, 512);
    }
    catch (const std::exception& e)
    {
        error = "Plugin crashed during prepare: " + juce::String (e.what());
        return false;
    }
    catch (...)
    {
        error = "Plugin crashed during prepare (unknown exception)";
        return false;
    }

    plugin = std::move (instance);
    return true;
#else
    juce::ignoreUnused (vst3);
    error = "VST3 host format unavailable";
    return false;
#endif
}
