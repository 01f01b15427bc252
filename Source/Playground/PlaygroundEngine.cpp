#include "Playground/PlaygroundEngine.h"

#include "Playground/PlaygroundPluginNames.h"
#include "Playground/PlaygroundPluginProbe.h"
#include "Playground/PlaygroundPluginScanner.h"
#include "Playground/PlaygroundScanCache.h"

#include <System/SafeAudioOpener.h>

#include <cmath>

#include <exception>

using namespace PlaygroundPluginNames;

namespace
{
const juce::String playgroundCrashText =
    "Plugin DLL found but could not be loaded (possible crash during scan): ";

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
// Room for a dense block of device and keyboard events, reserved before the device runs.
constexpr int playgroundMidiCapacityBytes = 16384;
constexpr int playgroundFallbackBlockSize = 512;
constexpr int playgroundRenderVelocity = 112;

int playgroundWorkChannels (const juce::AudioPluginInstance* instance)
{
    if (instance == nullptr)
        return 2;

    return juce::jmax (2, instance->getTotalNumInputChannels(), instance->getTotalNumOutputChannels());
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
        loadedFile = {};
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
bool PlaygroundEngine::probePlugin (const juce::File& path, juce::String& error) const
{
    const auto resolved = resolveVST3BundlePath (path.getFullPathName());
    const juce::File bundle (resolved);

    // A plug-in that crashes or hangs while loading or preparing takes the probe down, not us.
    if ((playgroundBundleHoldsModule (bundle) || bundle.existsAsFile()) &&
        PlaygroundPluginProbe::probe (probeProgram, resolved, probeTimeLimitMs) ==
            PlaygroundPluginProbe::Outcome::failed)
    {
        error = playgroundCrashText + resolved;
        return false;
    }

    return true;
}

bool PlaygroundEngine::loadPlugin (const juce::File& path, juce::String& error)
{
    if (findVST3Format() == nullptr)
    {
        error = "VST3 host format unavailable";
        return false;
    }

    return probePlugin (path, error) && loadProbedPlugin (path, error);
}

bool PlaygroundEngine::loadProbedPlugin (const juce::File& path, juce::String& error)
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
    const auto crashMessage = playgroundCrashText + resolved;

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
        loadedFile = resolved;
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
        loadedFile = {};
        processingEnabled = false;
    }

    // The page takes the editor down here, before its instance goes.
    if (notify && onPluginUnloading)
        onPluginUnloading();

    if (instance == nullptr)
        return;

    instance->suspendProcessing (true);
    instance->releaseResources();
    // The loop may still call the plug-in's handlers in this turn; they need the instance's run loop.
    retirer.retire (std::move (instance));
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

juce::String PlaygroundEngine::getLoadedPluginFile() const
{
    const juce::ScopedLock lock (pluginLock);
    return plugin != nullptr ? loadedFile : juce::String();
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

//==============================================================================
void PlaygroundEngine::prepareToPlay (double sampleRate, int blockSize)
{
    const juce::ScopedLock held (pluginLock);
    currentSampleRate = sampleRate;
    currentBlockSize = blockSize;

    if (plugin != nullptr)
        prepareInstanceLocked (sampleRate, blockSize);

    sizeWorkBuffersLocked();
}

void PlaygroundEngine::releaseResources()
{
    const juce::ScopedLock held (pluginLock);

    if (plugin != nullptr)
        plugin->releaseResources();
}

void PlaygroundEngine::prepareInstanceLocked (double sampleRate, int blockSize)
{
    const int inputs = juce::jmax (0, plugin->getTotalNumInputChannels());
    int outputs = plugin->getTotalNumOutputChannels();

    if (outputs < 3)
        outputs = 2;

    plugin->setPlayConfigDetails (inputs, outputs, sampleRate, blockSize);
    plugin->prepareToPlay (sampleRate, blockSize);
}

void PlaygroundEngine::sizeWorkBuffersLocked()
{
    // A device block longer than this is played in pieces of this length.
    const int samples = currentBlockSize > 0 ? currentBlockSize : playgroundFallbackBlockSize;
    workBuffer.setSize (playgroundWorkChannels (plugin.get()), samples);
    workMidi.ensureSize (playgroundMidiCapacityBytes);
}

void PlaygroundEngine::adoptPluginInstance (std::unique_ptr<juce::AudioPluginInstance> instance)
{
    std::unique_ptr<juce::AudioPluginInstance> previous;

    {
        const juce::ScopedLock held (pluginLock);
        previous = std::move (plugin);
        plugin = std::move (instance);

        if (plugin != nullptr)
            prepareInstanceLocked (currentSampleRate, currentBlockSize);

        sizeWorkBuffersLocked();
    }

    if (previous != nullptr)
        previous->releaseResources();
}

//==============================================================================
void PlaygroundEngine::processBlock (juce::AudioBuffer<float>& deviceOutput, const juce::MidiBuffer& midi)
{
    if (! processingEnabled.load())
        return;

    // A render, load or unload holds the lock for long: the block goes out without us meanwhile.
    const juce::ScopedTryLock held (pluginLock);

    if (! held.isLocked() || plugin == nullptr)
        return;

    const int n = deviceOutput.getNumSamples();

    if (deviceOutput.getNumChannels() <= 0 || n <= 0)
        return;

    const int capacity = workBuffer.getNumSamples();

    if (capacity <= 0 || workBuffer.getNumChannels() < playgroundWorkChannels (plugin.get()))
        return;

    for (int start = 0; start < n; start += capacity)
        processChunkLocked (deviceOutput, midi, start, juce::jmin (capacity, n - start));
}

void PlaygroundEngine::processChunkLocked (juce::AudioBuffer<float>& deviceOutput,
                                           const juce::MidiBuffer& midi, int start, int length)
{
    const int deviceChannels = juce::jmin (deviceOutput.getNumChannels(), 2);
    const int inputs = plugin->getTotalNumInputChannels();
    const int channels = playgroundWorkChannels (plugin.get());

    // The instance sees exactly this many samples: a view onto the work buffer, not all of it.
    juce::AudioBuffer<float> block (workBuffer.getArrayOfWritePointers(), channels, length);
    block.clear();

    const bool direct = samplePreviewDirect.load() || inputs <= 0;

    if (samplePlaying.load() && inputs > 0 && ! direct)
    {
        // A sample being swapped in or freed is left out of this block.
        const juce::ScopedTryLock sampleHeld (sampleLock);
        if (sampleHeld.isLocked())
            mixSampleLocked (block, juce::jmin (juce::jmax (sampleBuffer.getNumChannels(), 1), channels), 0,
                             length);
    }

    workMidi.clear();
    workMidi.addEvents (midi, start, length, -start);
    plugin->processBlock (block, workMidi);

    const float gain = pluginOutputGain.load();

    for (int i = 0; i < deviceChannels; ++i)
        deviceOutput.addFrom (i, start, block, i, 0, length, gain);

    if (samplePlaying.load() && direct)
    {
        const juce::ScopedTryLock sampleHeld (sampleLock);
        if (sampleHeld.isLocked())
            mixSampleLocked (deviceOutput, deviceChannels, start, length);
    }
}

void PlaygroundEngine::mixSampleLocked (juce::AudioBuffer<float>& destination, int destinationChannels,
                                        int start, int length)
{
    const int total = sampleBuffer.getNumSamples();
    const int sampleChannels = sampleBuffer.getNumChannels();

    if (total <= 0 || sampleChannels <= 0)
        return;

    int position = samplePosition.load();

    if (position < 0 || position >= total)
        position = 0;

    const float gain = sampleGain.load();
    int done = 0;

    while (done < length)
    {
        const int chunk = juce::jmin (length - done, total - position);

        for (int i = 0; i < destinationChannels; ++i)
            destination.addFrom (i, start + done, sampleBuffer, juce::jmin (i, sampleChannels - 1), position,
                                 chunk, gain);

        position += chunk;
        done += chunk;

        if (position >= total)
        {
            if (sampleLooping.load())
            {
                position = 0;
            }
            else
            {
                samplePlaying.store (false);
                break;
            }
        }
    }

    samplePosition.store (position);
}

//==============================================================================
bool PlaygroundEngine::loadSampleFile (const juce::File& file, juce::String& error)
{
    if (! file.existsAsFile())
    {
        error = "File does not exist: " + file.getFullPathName();
        return false;
    }

    auto reader = SafeAudioOpener::openFile (file);

    if (reader == nullptr)
    {
        error = "Unsupported audio format: " + file.getFileName();
        return false;
    }

    const int channels = juce::jlimit (1, 2, (int) reader->numChannels);
    const int length = (int) juce::jmin (reader->lengthInSamples, SafeAudioOpener::maxFrames);

    if (length <= 0)
    {
        error = "Empty audio file";
        return false;
    }

    juce::AudioBuffer<float> loaded (channels, length);
    reader->read (&loaded, 0, length, 0, true, channels > 1);

    {
        // Only the swap happens under the lock; the old sample is freed after it.
        const juce::ScopedLock held (sampleLock);
        std::swap (sampleBuffer, loaded);
        sampleRateOfFile = reader->sampleRate;
        samplePosition.store (0);
    }

    samplePreviewDirect.store (false);
    samplePlaying.store (false);
    return true;
}

bool PlaygroundEngine::previewFile (const juce::File& file, juce::String& error)
{
    if (! loadSampleFile (file, error))
        return false;

    sampleLooping.store (false);
    samplePreviewDirect.store (true);
    samplePosition.store (0);
    samplePlaying.store (true);
    return true;
}

void PlaygroundEngine::clearSampleFile()
{
    samplePlaying.store (false);
    samplePreviewDirect.store (false);

    juce::AudioBuffer<float> leaving;
    {
        const juce::ScopedLock held (sampleLock);
        std::swap (sampleBuffer, leaving);
        samplePosition.store (0);
    }
}

bool PlaygroundEngine::hasSampleFile() const
{
    const juce::ScopedLock held (sampleLock);
    return sampleBuffer.getNumChannels() > 0 && sampleBuffer.getNumSamples() > 0;
}

double PlaygroundEngine::getSampleLengthSeconds() const
{
    const juce::ScopedLock held (sampleLock);

    if (sampleBuffer.getNumSamples() <= 0 || sampleRateOfFile <= 0.0)
        return 0.0;

    return sampleBuffer.getNumSamples() / sampleRateOfFile;
}

//==============================================================================
bool PlaygroundEngine::renderOneShot (const juce::File& outputFile, int note, double lengthSeconds,
                                      double holdSeconds, juce::String& error)
{
    const double rate = currentSampleRate > 0.0 ? currentSampleRate : 44100.0;
    const int block =
        currentBlockSize <= 0 ? playgroundFallbackBlockSize : juce::jlimit (64, 8192, currentBlockSize);

    const double length = juce::jlimit (0.1, 30.0, lengthSeconds);
    const int total = juce::jmax (1, (int) std::ceil (length * rate));

    double hold = juce::jmax (holdSeconds, 0.02);

    if (hold > lengthSeconds)
        hold = lengthSeconds;

    int noteOff = (int) std::ceil (hold * rate);

    if (noteOff < 1)
        noteOff = 1;
    else if (noteOff > total - 1)
        noteOff = total - 1;

    const int key = juce::jlimit (0, 127, note);
    juce::AudioBuffer<float> output (2, total);
    output.clear();

    {
        const juce::ScopedLock held (pluginLock);

        if (plugin == nullptr)
        {
            error = "Load an instrument plugin before rendering a one-shot.";
            return false;
        }

        juce::AudioBuffer<float> render (playgroundWorkChannels (plugin.get()), block);
        juce::MidiBuffer renderMidi;
        plugin->suspendProcessing (false);
        prepareInstanceLocked (rate, block);

        for (int start = 0; start < total; start += block)
        {
            render.clear();
            renderMidi.clear();
            const int count = juce::jmin (block, total - start);

            if (start == 0)
                renderMidi.addEvent (
                    juce::MidiMessage::noteOn (1, key, (juce::uint8) playgroundRenderVelocity), 0);

            if (start <= noteOff && noteOff < start + count)
                renderMidi.addEvent (juce::MidiMessage::noteOff (1, key, (juce::uint8) 0), noteOff - start);

            plugin->processBlock (render, renderMidi);

            for (int channel = 0; channel < 2; ++channel)
                output.copyFrom (channel, start, render, channel, 0, count);
        }

        prepareInstanceLocked (currentSampleRate, currentBlockSize);
    }

    const float peak = juce::jmax (output.getMagnitude (0, 0, total), output.getMagnitude (1, 0, total));

    if (peak > 0.0001f)
        output.applyGain (juce::jmin (0.98f / peak, 1.0f));

    outputFile.getParentDirectory().createDirectory();
    auto stream = std::make_unique<juce::FileOutputStream> (outputFile, 32768);

    // The stream appends to a file that is there already; a render replaces it whole.
    if (stream->failedToOpen() || ! stream->setPosition (0) || stream->truncate().failed())
    {
        error = "Could not create output file: " + outputFile.getFullPathName();
        return false;
    }

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), rate, 2, 24, {}, 0));

    if (writer == nullptr)
    {
        error = "Could not create WAV writer.";
        return false;
    }

    stream.release(); // the writer owns it now

    if (! writer->writeFromAudioSampleBuffer (output, 0, total))
    {
        error = "Could not write rendered WAV.";
        return false;
    }

    writer.reset();
    return true;
}
