#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

/**
    A small VST3 host for the plug-in tests.

    It stages a copy of a built shell as an exported bundle in a fresh temporary folder
    (<tmp>/<name>.vst3 with the module renamed to <name>.so), writes the side files a test gives
    into Contents/Resources, loads the bundle through JUCE's VST3PluginFormat and renders blocks.
    JUCE keeps loaded modules for the whole process, so every staged bundle gets a path of its own.

        ShellTestHost host;
        host.stage ("My Synth", { ShellTestHost::SideFile::text ("ExportMetadata.json", json) });
        ASSERT_TRUE (host.load()) << host.getLastError();
        auto out = host.render (4, midi);
*/
class ShellTestHost
{
public:
    /** One file under the bundle's Contents/Resources, given by its relative path ("Samples/a.wav"). */
    struct SideFile
    {
        juce::String path;
        juce::MemoryBlock data;

        static SideFile text (const juce::String& path, const juce::String& content);
        static SideFile copyOf (const juce::String& path, const juce::File& source);
    };

    /** The factory's view of one class, as a host reads it before creating anything. */
    struct ClassInfo
    {
        juce::String classId; // 32 hexadecimal digits, upper case
        int cardinality = 0;
        juce::String category;
        juce::String name;
        juce::uint32 classFlags = 0;
        juce::String subCategories;
        juce::String vendor;
        juce::String version;
        juce::String sdkVersion;
    };

    struct FactoryInfo
    {
        juce::String vendor;
        juce::String url;
        juce::String email;
        int flags = 0;
        std::vector<ClassInfo> classes;
    };

    /** One bus of the component, as the VST3 host interface reports it. */
    struct BusInfo
    {
        juce::String name;
        int channelCount = 0;
        bool isMain = false;
        bool isDefaultActive = false;
    };

    /** The shell bundle to copy, by its folder name in the prebuilt-shell folder. */
    explicit ShellTestHost (const juce::String& shellBundleName = "Kavrino.vst3");

    /** Releases the plug-in and deletes the staged folder. */
    ~ShellTestHost();

    /** Copies the shell into a new folder as <pluginName>.vst3 and writes the side files.
        Returns the bundle folder, or an empty File when the shell could not be copied. */
    juce::File stage (const juce::String& pluginName, const std::vector<SideFile>& sideFiles = {});

    /** Writes one more side file into the staged bundle (before load, or to change it later). */
    bool writeSideFile (const SideFile& file);

    /** Scans the staged bundle, creates the plug-in and prepares it. False on failure (see getLastError). */
    bool load (double sampleRate = 44100.0, int blockSize = 512);

    /** Loads a bundle this host did not stage (an installed export, say) and makes it the
        host's bundle; the folder is left in place when the host goes. False on failure. */
    bool loadBundle (const juce::File& bundleFolder, double sampleRate = 44100.0, int blockSize = 512);

    /** Releases the plug-in instance (the module stays loaded, as in any JUCE host). */
    void unload();

    /** Renders numBlocks blocks. MIDI timestamps count samples from the start of the render;
        an input buffer (for effects) is fed from its start. Returns the output channels. */
    juce::AudioBuffer<float> render (int numBlocks, const juce::MidiBuffer& midi = {},
                                     const juce::AudioBuffer<float>* input = nullptr);

    /** The factory and class information of the staged module. Needs load() first. */
    FactoryInfo readFactoryInfo() const;

    /** The buses of the loaded component; audio or event, inputs or outputs. */
    std::vector<BusInfo> getBuses (bool events, bool inputs) const;

    /** Renders the blocks of the silent start after prepare (100 ms), so a test's notes are heard.
        Returns the number of samples rendered. */
    int renderPastStartMute();

    /** The host's state of the plug-in (JUCE's "VST3PluginState" around the component chunk). */
    juce::MemoryBlock getState() const;
    void setState (const juce::MemoryBlock& hostState);

    /** The plug-in's own chunk inside a host state, without the wrapper's private trailer. */
    static juce::MemoryBlock componentChunkOf (const juce::MemoryBlock& hostState);

    /** A host state that hands the given bytes to the component as its chunk. */
    static juce::MemoryBlock hostStateFor (const juce::MemoryBlock& componentChunk);

    //==============================================================================
    /** A sine of the given frequency and peak, the same on every channel. */
    static juce::AudioBuffer<float> makeSine (double frequency, double sampleRate, int numFrames,
                                              int numChannels = 1, float amplitude = 0.5f);

    /** Writes the buffer as an audio file; the format follows the extension (.wav, .flac, .ogg,
        .aif/.aiff). False when no writer is available or writing fails. */
    /** The shell's crash-trace breadcrumbs ("Kavrino/Logs/KavrinoExportCrash.txt"). */
    static juce::File crashTraceFile();

    /** A PNG of one colour, Base64-encoded as a project's IMAGES node carries it. */
    static juce::String embeddedPng (juce::Colour colour, int width, int height);

    static bool writeAudioFile (const juce::File& file, const juce::AudioBuffer<float>& audio,
                                double sampleRate, int bitsPerSample = 24);

    /** Frequency of a periodic signal from its rising zero crossings (interpolated); 0 when
        fewer than two crossings lie in the range. */
    static double estimateFrequency (const juce::AudioBuffer<float>& audio, int channel, int start, int count,
                                     double sampleRate);

    static float rmsOf (const juce::AudioBuffer<float>& audio, int channel, int start, int count);

    juce::AudioPluginInstance* getPlugin() const noexcept { return plugin.get(); }
    const juce::PluginDescription& getDescription() const noexcept { return description; }
    juce::File getBundle() const noexcept { return bundle; }
    juce::File getResourcesFolder() const;
    juce::File getModuleFile() const;
    const juce::String& getLastError() const noexcept { return lastError; }
    double getSampleRate() const noexcept { return sampleRate; }
    int getBlockSize() const noexcept { return blockSize; }

    /** The prebuilt shell folder of this build. */
    static juce::File getPrebuiltShell (const juce::String& shellBundleName);

private:
    juce::String shellBundleName;
    juce::File stagingFolder, bundle;
    juce::PluginDescription description;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    juce::String lastError;
    double sampleRate = 44100.0;
    int blockSize = 512;
    int stageCount = 0;

    JUCE_DECLARE_NON_COPYABLE (ShellTestHost)
};
