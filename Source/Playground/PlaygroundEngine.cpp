#include "Playground/PlaygroundEngine.h"

#include "Playground/PlaygroundPluginNames.h"
#include "Playground/PlaygroundPluginProbe.h"
#include "Playground/PlaygroundPluginScanner.h"
#include "Playground/PlaygroundScanCache.h"

#include <exception>

using namespace PlaygroundPluginNames;

namespace
{
/** Whether the bundle holds a module file where the system's layout puts one. */
bool playgroundBundleHoldsModule (const juce::File& bundle)
{
    const auto contents = bundle.getChildFile ("Contents");
    return ! contents.getChildFile ("x86_64-linux")
                 .findChildFiles (juce::File::findFiles, false, "*.so")
                 .isEmpty() ||
           ! contents.getChildFile ("x86_64-win")
                 .findChildFiles (juce::File::findFiles, false, "*.vst3")
                 .isEmpty();
}

/** Puts the kept entries back in the order they had (the list adds at its front). */
void playgroundReplaceKnownTypes (juce::KnownPluginList& list,
                                  const juce::Array<juce::PluginDescription>& kept)
{
    list.clear();
    for (int i = kept.size(); --i >= 0;)
        list.addType (kept.getReference (i));
}

void playgroundReleaseInstance (std::unique_ptr<juce::AudioPluginInstance> instance)
{
    if (instance == nullptr)
        return;

    instance->suspendProcessing (true);
    instance->releaseResources();
    instance = nullptr;
}
} // namespace

PlaygroundEngine::PlaygroundEngine()
    : probeProgram (PlaygroundPluginProbe::defaultProgram())
{
#if JUCE_PLUGINHOST_VST3
    formatManager.addFormat (new juce::VST3PluginFormat());
#endif

    PlaygroundScanCache::read (knownPlugins, PlaygroundScanCache::cacheFile());
}

PlaygroundEngine::~PlaygroundEngine()
{
    std::unique_ptr<juce::AudioPluginInstance> instance;
    {
        const juce::ScopedLock lock (pluginLock);
        instance = std::move (plugin);
        loadedName = {};
        processingEnabled = false;
    }

    playgroundReleaseInstance (std::move (instance));
}

juce::AudioPluginFormat* PlaygroundEngine::findVST3Format() const
{
    for (int i = 0; i < formatManager.getNumFormats(); ++i)
        if (auto* format = formatManager.getFormat (i); format->getName() == "VST3")
            return format;

    return nullptr;
}

void PlaygroundEngine::setProbeProgram (const juce::File& program, int timeLimitMs)
{
    probeProgram = program;
    probeTimeLimitMs = timeLimitMs;
}

//==============================================================================
void PlaygroundEngine::scanForPlugins() { scanForPlugins (PlaygroundPluginScanner::defaultFolders()); }

void PlaygroundEngine::scanForPlugins (const juce::StringArray& folders)
{
    if (findVST3Format() == nullptr)
    {
        if (onScanFinished)
            onScanFinished (knownPlugins.getNumTypes());
        return;
    }

    PlaygroundPluginScanner::scan (knownPlugins, PlaygroundPluginScanner::existingFolders (folders),
                                   onScanProgress);
    saveKnownPlugins();

    if (onScanFinished)
        onScanFinished (knownPlugins.getNumTypes());
}

void PlaygroundEngine::saveKnownPlugins()
{
    PlaygroundScanCache::write (knownPlugins, PlaygroundScanCache::cacheFile());
}

//==============================================================================
bool PlaygroundEngine::loadPlugin (const juce::File& path, juce::String& error)
{
    const auto resolved = resolveVST3BundlePath (path.getFullPathName());
    const juce::File bundle (resolved);

    auto* format = findVST3Format();
    if (format == nullptr)
    {
        error = "VST3 host format unavailable";
        return false;
    }

    const auto moduleFound = playgroundBundleHoldsModule (bundle);
    const auto crashMessage =
        "Plugin DLL found but could not be loaded (possible crash during scan): " + resolved;

    // A plug-in that crashes or hangs while loading or preparing takes the probe down, not us.
    if ((moduleFound || bundle.existsAsFile()) &&
        PlaygroundPluginProbe::probe (probeProgram, resolved, probeTimeLimitMs) ==
            PlaygroundPluginProbe::Outcome::failed)
    {
        error = crashMessage;
        return false;
    }

    juce::OwnedArray<juce::PluginDescription> types;
    format->findAllTypesForFile (types, resolved);

    if (types.isEmpty())
    {
        error = moduleFound ? crashMessage : "No VST3 plugin found in: " + resolved;
        return false;
    }

    unloadPlugin (true);
    removeKnownTypesForFile (resolved);

    const auto modificationTime = bundle.getLastModificationTime();
    for (auto* type : types)
    {
        type->fileOrIdentifier = resolved;
        type->lastFileModTime = modificationTime;
        const auto displayName = pluginDisplayName (*type, resolved);
        if (cleanPluginName (type->name).isEmpty())
            type->name = displayName;
        if (cleanPluginName (type->descriptiveName).isEmpty())
            type->descriptiveName = displayName;

        knownPlugins.addType (*type);
    }

    saveKnownPlugins();

    const auto first = *types.getFirst();
    juce::String createError;
    auto instance =
        formatManager.createPluginInstance (first, currentSampleRate, currentBlockSize, createError);

    if (instance == nullptr)
    {
        error = createError.isNotEmpty() ? createError : juce::String ("Failed to instantiate plugin");
        return false;
    }

    try
    {
        const auto outputs = instance->getTotalNumOutputChannels();
        instance->setPlayConfigDetails (juce::jmax (0, instance->getTotalNumInputChannels()),
                                        outputs < 3 ? 2 : outputs, currentSampleRate, currentBlockSize);
        instance->prepareToPlay (currentSampleRate, currentBlockSize);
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

    {
        const juce::ScopedLock lock (pluginLock);
        const auto reported = cleanPluginName (instance->getName());
        loadedName = reported.isNotEmpty() ? reported : pluginDisplayName (first, resolved);
        plugin = std::move (instance);
        processingEnabled = false;
        // The live block never allocates: its buffers fit the new instance before it plays.
        sizeWorkBuffersLocked();
    }

    if (onPluginLoaded)
        onPluginLoaded();

    return true;
}

void PlaygroundEngine::unloadPlugin (bool notify)
{
    std::unique_ptr<juce::AudioPluginInstance> instance;
    {
        const juce::ScopedLock lock (pluginLock);
        instance = std::move (plugin);
        loadedName = {};
        processingEnabled = false;
    }

    // The page takes the editor down here, before its instance goes.
    if (notify && onPluginUnloading)
        onPluginUnloading();

    playgroundReleaseInstance (std::move (instance));
}

//==============================================================================
int PlaygroundEngine::flushMissingPlugins()
{
    juce::Array<juce::PluginDescription> kept;
    int dropped = 0;
    for (const auto& type : knownPlugins.getTypes())
    {
        if (juce::File::isAbsolutePath (type.fileOrIdentifier) && juce::File (type.fileOrIdentifier).exists())
            kept.add (type);
        else
            ++dropped;
    }

    if (dropped > 0)
    {
        playgroundReplaceKnownTypes (knownPlugins, kept);
        saveKnownPlugins();
    }

    return dropped;
}

void PlaygroundEngine::removeKnownTypesForFile (const juce::String& path)
{
    if (path.isEmpty())
        return;

    const auto target = normalisePluginPath (resolveVST3BundlePath (path));
    juce::Array<juce::PluginDescription> kept;
    bool dropped = false;
    for (const auto& type : knownPlugins.getTypes())
    {
        if (normalisePluginPath (resolveVST3BundlePath (type.fileOrIdentifier)) != target)
            kept.add (type);
        else
            dropped = true;
    }

    if (dropped)
        playgroundReplaceKnownTypes (knownPlugins, kept);
}

juce::String PlaygroundEngine::getKnownPluginFile (int index) const
{
    const auto types = knownPlugins.getTypes();
    return juce::isPositiveAndBelow (index, types.size()) ? types.getReference (index).fileOrIdentifier
                                                          : juce::String();
}

bool PlaygroundEngine::hasPlugin() const
{
    const juce::ScopedLock lock (pluginLock);
    return plugin != nullptr;
}

juce::String PlaygroundEngine::getLoadedPluginName() const
{
    const juce::ScopedLock lock (pluginLock);
    if (plugin == nullptr)
        return {};

    for (const auto& candidate : { cleanPluginName (loadedName), cleanPluginName (plugin->getName()) })
        if (candidate.isNotEmpty())
            return candidate;

    return "Unknown Plugin";
}

std::unique_ptr<juce::AudioProcessorEditor> PlaygroundEngine::createEditor()
{
    juce::AudioPluginInstance* instance = nullptr;
    {
        const juce::ScopedLock lock (pluginLock);
        instance = plugin.get();
    }

    if (instance == nullptr || ! instance->hasEditor())
        return nullptr;

    return std::unique_ptr<juce::AudioProcessorEditor> (instance->createEditor());
}
