/*
 * Drives a VST3 plug-in the way a host would, so tests can check its factory data, buses, state
 * and sound. stage() builds a bundle on disk and load() scans it and creates the instance; both go
 * through unload() first, so one host holds at most one instance. The current bundle, sample rate
 * and block size are shared state: rendering cuts its blocks from them, and the module and
 * resource paths are derived from the bundle. Calls that return false or an empty File leave their
 * reason in lastError, while queries without a plug-in return empty results. The static helpers at
 * the end make test signals and files and measure rendered audio.
 */
#include "ShellTestHost.h"
#include "TestPaths.h"

#undef JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY
#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#include <juce_audio_processors/format_types/juce_VST3Headers.h>
#undef JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <dlfcn.h>
#include <unistd.h>

namespace
{
// The length is bounded by the capacity because a fixed-size field that is completely filled need
// not have a terminating zero.
juce::String fromFixedText (const char* text, size_t capacity)
{
    return juce::String::fromUTF8 (text, (int) strnlen (text, capacity));
}

// The capacity counts 16-bit characters, not bytes, so callers divide the field's byte size by the
// size of one element.
juce::String fromFixedText16 (const Steinberg::Vst::TChar* text, size_t capacity)
{
    size_t length = 0;
    while (length < capacity && text[length] != 0)
        ++length;

    juce::String result;
    for (size_t i = 0; i < length; ++i)
        result += (juce::juce_wchar) text[i];

    return result;
}

// Turns the 16 bytes into 32 digits in memory order. The cast through unsigned char stops sign
// extension: byte 0xAB gives "ab" rather than "ffffffab", and the padding turns 0x0A into "0a", so
// each byte keeps two digits.
juce::String hexOf (const Steinberg::TUID id)
{
    juce::String result;
    for (int i = 0; i < 16; ++i)
        result += juce::String::toHexString ((int) (unsigned char) id[i]).paddedLeft ('0', 2);

    return result.toUpperCase();
}

// Each staged bundle must have a path never used before in this process: JUCE keeps modules
// loaded by path, so a reused path would bring back the module (and identity) of an earlier test.
juce::File makeStagingFolder()
{
    // The counter separates hosts within one process; the process id and random part separate test
    // processes that share the same temporary directory.
    static std::atomic<int> counter{ 0 };
    const auto name = "kavrino-host-" + juce::String ((int) getpid()) + "-" + juce::String (++counter) + "-" +
                      juce::String::toHexString (juce::Random::getSystemRandom().nextInt());
    auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (name);
    return folder.createDirectory() ? folder : juce::File();
}
} // namespace

//==============================================================================
ShellTestHost::SideFile ShellTestHost::SideFile::text (const juce::String& path, const juce::String& content)
{
    SideFile file;
    file.path = path;
    // The byte count excludes the terminating zero, so the written file holds exactly the text:
    // "abc" becomes three bytes.
    file.data.append (content.toRawUTF8(), content.getNumBytesAsUTF8());
    return file;
}

ShellTestHost::SideFile ShellTestHost::SideFile::copyOf (const juce::String& path, const juce::File& source)
{
    SideFile file;
    file.path = path;
    source.loadFileAsData (file.data);
    return file;
}

//==============================================================================
ShellTestHost::ShellTestHost (const juce::String& shellName)
    : shellBundleName (shellName)
{
}

ShellTestHost::~ShellTestHost()
{
    // The instance has to go before its files do, since it may still use the bundle's resources
    // while it is being released.
    unload();

    // Only stage() sets stagingFolder, so a bundle opened through loadBundle() is never deleted
    // here.
    if (stagingFolder != juce::File())
        stagingFolder.deleteRecursively();
}

juce::File ShellTestHost::getPrebuiltShell (const juce::String& name)
{
    return juce::File (KAVRINO_PREBUILT_SHELL_DIR).getChildFile (name);
}

juce::File ShellTestHost::getResourcesFolder() const
{
    return bundle == juce::File() ? juce::File()
                                  : bundle.getChildFile ("Contents").getChildFile ("Resources");
}

juce::File ShellTestHost::getModuleFile() const
{
    if (bundle == juce::File())
        return {};

    // The module's name follows the bundle's: "My Synth.vst3" leads to Contents/x86_64-linux/"My
    // Synth.so". stage() renames the copied module to fit this rule.
    return bundle.getChildFile ("Contents")
        .getChildFile ("x86_64-linux")
        .getChildFile (bundle.getFileNameWithoutExtension() + ".so");
}

juce::File ShellTestHost::stage (const juce::String& pluginName, const std::vector<SideFile>& sideFiles)
{
    unload();
    // Forgetting the old bundle up front means that a copy or rename that fails leaves nothing
    // staged, and a later load() reports that instead of opening the previous bundle.
    bundle = juce::File();

    const auto shell = getPrebuiltShell (shellBundleName);
    if (! shell.isDirectory())
    {
        lastError = "no built shell at " + shell.getFullPathName();
        return {};
    }

    // One parent folder serves the whole life of the host, so the destructor has a single tree to
    // delete however often stage() ran.
    if (stagingFolder == juce::File())
        stagingFolder = makeStagingFolder();

    // A second stage of the same host goes into a folder of its own as well.
    auto target = stagingFolder.getChildFile ("stage-" + juce::String (++stageCount))
                      .getChildFile (pluginName + ".vst3");

    if (! target.getParentDirectory().createDirectory() || ! shell.copyDirectoryTo (target))
    {
        lastError = "could not copy the shell to " + target.getFullPathName();
        return {};
    }

    const auto binaries = target.getChildFile ("Contents").getChildFile ("x86_64-linux");
    // The copied module still carries the shell's name, but a VST3 host looks for a module named
    // after its bundle, so it is renamed. When the plug-in has the shell's own name the two paths
    // are equal and the move is skipped.
    const auto shellModule = binaries.getChildFile (shell.getFileNameWithoutExtension() + ".so");
    const auto module = binaries.getChildFile (pluginName + ".so");

    if (shellModule != module && ! shellModule.moveFileTo (module))
    {
        lastError = "could not rename the module to " + module.getFullPathName();
        return {};
    }

    // This must come before the side files are written, because writeSideFile() finds its
    // destination through bundle and refuses to run while it is empty.
    bundle = target;

    for (const auto& file : sideFiles)
        if (! writeSideFile (file))
            return {};

    return bundle;
}

bool ShellTestHost::writeSideFile (const SideFile& file)
{
    if (bundle == juce::File())
    {
        lastError = "nothing staged";
        return false;
    }

    const auto destination = getResourcesFolder().getChildFile (file.path);
    // The parent is created first so that a nested path such as "Samples/a.wav" works without its
    // folder existing. An existing file of that name is replaced, which lets a test override a
    // resource copied with the shell.
    if (! destination.getParentDirectory().createDirectory() ||
        ! destination.replaceWithData (file.data.getData(), file.data.getSize()))
    {
        lastError = "could not write " + destination.getFullPathName();
        return false;
    }

    return true;
}

bool ShellTestHost::load (double rate, int size)
{
    unload();

    if (bundle == juce::File())
    {
        lastError = "nothing staged";
        return false;
    }

    // Kept in the members because render() and renderPastStartMute() must use the same values the
    // plug-in is prepared with below.
    sampleRate = rate;
    blockSize = size;

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, bundle.getFullPathName());

    if (found.isEmpty())
    {
        lastError = "no plug-in found in " + bundle.getFullPathName();
        return false;
    }

    // Copied by value, since the array owns the scanned descriptions and frees them on return. If
    // the scan finds several types, the first one is used.
    description = *found.getFirst();

    juce::String error;
    plugin = format.createInstanceFromDescription (description, sampleRate, blockSize, error);

    if (plugin == nullptr)
    {
        lastError = "could not create the plug-in: " + error;
        return false;
    }

    // Preparing has to precede any processBlock() call; unload() makes the matching
    // releaseResources() call.
    plugin->prepareToPlay (sampleRate, blockSize);
    return true;
}

bool ShellTestHost::loadBundle (const juce::File& bundleFolder, double rate, int size)
{
    unload();
    // Cleared before the check so that a wrong path does not leave the earlier bundle in place for
    // a later load().
    bundle = juce::File();

    if (! bundleFolder.isDirectory())
    {
        lastError = "no bundle at " + bundleFolder.getFullPathName();
        return false;
    }

    bundle = bundleFolder;
    return load (rate, size);
}

void ShellTestHost::unload()
{
    if (plugin != nullptr)
        plugin->releaseResources();

    plugin.reset();
}

// Cuts the timeline into blocks of blockSize and joins the results. The plug-in is not reset
// between calls, so notes and tails carry over into the next render, while MIDI and input
// positions start again from zero. Without a plug-in, or with no blocks requested, the buffer is
// empty.
juce::AudioBuffer<float> ShellTestHost::render (int numBlocks, const juce::MidiBuffer& midi,
                                                const juce::AudioBuffer<float>* input)
{
    if (plugin == nullptr || numBlocks <= 0)
        return {};

    const auto numIns = plugin->getTotalNumInputChannels();
    const auto numOuts = plugin->getTotalNumOutputChannels();
    juce::AudioBuffer<float> output (numOuts, numBlocks * blockSize);
    // processBlock() works in place, so the one buffer needs room for whichever side has more
    // channels. The minimum of one keeps it valid for a plug-in with no audio channels.
    juce::AudioBuffer<float> block (juce::jmax (numIns, numOuts, 1), blockSize);

    for (int b = 0; b < numBlocks; ++b)
    {
        const auto start = b * blockSize;
        // The buffer still holds the previous block's output, which would otherwise be fed back as
        // input.
        block.clear();

        if (input != nullptr)
            for (int ch = 0; ch < juce::jmin (numIns, input->getNumChannels()); ++ch)
            {
                // Handles an input shorter than the render. With 700 samples and blocks of 512,
                // the second block gets 188 samples and the rest stays silent; for the third, 700
                // - 1024 is negative and is limited to 0.
                const auto available = juce::jlimit (0, blockSize, input->getNumSamples() - start);
                if (available > 0)
                    block.copyFrom (ch, 0, *input, ch, start, available);
            }

        juce::MidiBuffer blockMidi;
        for (const auto event : midi)
            if (event.samplePosition >= start && event.samplePosition < start + blockSize)
                blockMidi.addEvent (event.getMessage(), event.samplePosition - start);

        plugin->processBlock (block, blockMidi);

        for (int ch = 0; ch < numOuts; ++ch)
            output.copyFrom (ch, start, block, ch, 0, blockSize);
    }

    return output;
}

ShellTestHost::FactoryInfo ShellTestHost::readFactoryInfo() const
{
    FactoryInfo result;
    const auto modulePath = getModuleFile().getFullPathName();

    // The module JUCE has loaded, not a second copy: RTLD_NOLOAD only finds an open one.
    auto* handle = dlopen (modulePath.toRawUTF8(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    // A null handle means the module is not open in this process, for instance before load(); the
    // result then keeps its default values.
    if (handle == nullptr)
        return result;

    using GetFactory = Steinberg::IPluginFactory*(PLUGIN_API*) ();
    auto getFactory = reinterpret_cast<GetFactory> (dlsym (handle, "GetPluginFactory"));
    auto* factory = getFactory != nullptr ? getFactory() : nullptr;

    if (factory != nullptr)
    {
        Steinberg::PFactoryInfo info;
        factory->getFactoryInfo (&info);
        result.vendor = fromFixedText (info.vendor, sizeof (info.vendor));
        result.url = fromFixedText (info.url, sizeof (info.url));
        result.email = fromFixedText (info.email, sizeof (info.email));
        result.flags = (int) info.flags;

        // Stays null when the factory lacks the newer interface. The loop then falls back to the
        // basic class record, and the flags, subcategories, vendor and versions keep their
        // defaults.
        Steinberg::IPluginFactory2* factory2 = nullptr;
        factory->queryInterface (Steinberg::IPluginFactory2::iid, reinterpret_cast<void**> (&factory2));

        for (Steinberg::int32 i = 0; i < factory->countClasses(); ++i)
        {
            ClassInfo entry;

            if (factory2 != nullptr)
            {
                Steinberg::PClassInfo2 info2;
                factory2->getClassInfo2 (i, &info2);
                entry.classId = hexOf (info2.cid);
                entry.cardinality = (int) info2.cardinality;
                entry.category = fromFixedText (info2.category, sizeof (info2.category));
                entry.name = fromFixedText (info2.name, sizeof (info2.name));
                entry.classFlags = (juce::uint32) info2.classFlags;
                entry.subCategories = fromFixedText (info2.subCategories, sizeof (info2.subCategories));
                entry.vendor = fromFixedText (info2.vendor, sizeof (info2.vendor));
                entry.version = fromFixedText (info2.version, sizeof (info2.version));
                entry.sdkVersion = fromFixedText (info2.sdkVersion, sizeof (info2.sdkVersion));
            }
            else
            {
                Steinberg::PClassInfo info1;
                factory->getClassInfo (i, &info1);
                entry.classId = hexOf (info1.cid);
                entry.cardinality = (int) info1.cardinality;
                entry.category = fromFixedText (info1.category, sizeof (info1.category));
                entry.name = fromFixedText (info1.name, sizeof (info1.name));
            }

            result.classes.push_back (entry);
        }

        if (factory2 != nullptr)
            factory2->release();

        // Both interface references are given back before dlclose(), because their release code
        // lives inside the module.
        factory->release();
    }

    // Even with RTLD_NOLOAD a successful dlopen() adds a reference to the module, so this only
    // balances that one; JUCE's own reference keeps it loaded.
    dlclose (handle);
    return result;
}

std::vector<ShellTestHost::BusInfo> ShellTestHost::getBuses (bool events, bool inputs) const
{
    std::vector<BusInfo> result;
    if (plugin == nullptr)
        return result;

    // getExtensions() calls the visit method that matches the plug-in's format. For anything but
    // VST3 the override is not reached, component stays null and the bus list is empty.
    struct ComponentFinder : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
        Steinberg::Vst::IComponent* component = nullptr;
    };

    ComponentFinder finder;
    plugin->getExtensions (finder);
    auto* component = finder.component;
    if (component == nullptr)
        return result;

    const auto type = events ? Steinberg::Vst::kEvent : Steinberg::Vst::kAudio;
    const auto direction = inputs ? Steinberg::Vst::kInput : Steinberg::Vst::kOutput;

    for (Steinberg::int32 i = 0; i < component->getBusCount (type, direction); ++i)
    {
        Steinberg::Vst::BusInfo info{};
        // A bus that cannot be described is left out, so positions in the result match the
        // component's bus indices only if every query succeeds.
        if (component->getBusInfo (type, direction, i, info) != Steinberg::kResultOk)
            continue;

        BusInfo bus;
        bus.name = fromFixedText16 (info.name, sizeof (info.name) / sizeof (info.name[0]));
        bus.channelCount = (int) info.channelCount;
        bus.isMain = info.busType == Steinberg::Vst::kMain;
        bus.isDefaultActive = (info.flags & Steinberg::Vst::BusInfo::kDefaultActive) != 0;
        result.push_back (bus);
    }

    return result;
}

//==============================================================================
int ShellTestHost::renderPastStartMute()
{
    // Rounds up twice so the whole mute is covered. At 44100 Hz it lasts 4410 samples; with blocks
    // of 512, (4410 + 511) / 512 gives 9 blocks, so 4608 samples are rendered and returned.
    const auto muteSamples = (int) std::ceil (sampleRate * 0.1);
    const auto numBlocks = (muteSamples + blockSize - 1) / blockSize;
    render (numBlocks);
    return numBlocks * blockSize;
}

juce::MemoryBlock ShellTestHost::getState() const
{
    juce::MemoryBlock state;
    if (plugin != nullptr)
        plugin->getStateInformation (state);

    return state;
}

void ShellTestHost::setState (const juce::MemoryBlock& hostState)
{
    if (plugin != nullptr)
        plugin->setStateInformation (hostState.getData(), (int) hostState.getSize());
}

// Undoes the host's wrapping in two steps: it decodes the IComponent text from the XML, then cuts
// off the trailer if one is there. Data that is not such XML, or has no IComponent element, gives
// an empty block.
juce::MemoryBlock ShellTestHost::componentChunkOf (const juce::MemoryBlock& hostState)
{
    const auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    if (xml == nullptr)
        return {};

    juce::MemoryBlock chunk;
    if (auto* component = xml->getChildByName ("IComponent"))
        chunk.fromBase64Encoding (component->getAllSubText());

    // The wrapper appends: 8 zero bytes, its private data, the data's size (8 bytes), "JUCEPrivateData".
    const juce::String magic ("JUCEPrivateData");
    const auto magicSize = (size_t) magic.length();
    const auto* bytes = static_cast<const char*> (chunk.getData());

    // The smallest possible trailer is 31 bytes: 15 for the marker and 16 for the zeros and the
    // size. Checking this first keeps the pointer arithmetic below inside the chunk.
    if (chunk.getSize() >= magicSize + 16 &&
        std::memcmp (bytes + chunk.getSize() - magicSize, magic.toRawUTF8(), magicSize) == 0)
    {
        juce::uint64 privateSize = 0;
        // The size field sits directly before the marker. It is copied out with memcpy because its
        // address need not be aligned for a 64-bit read.
        std::memcpy (&privateSize, bytes + chunk.getSize() - magicSize - 8, 8);
        const auto trailer = (size_t) privateSize + magicSize + 16;

        // A stated size larger than the chunk leaves the data untouched. Otherwise, a 131-byte
        // chunk with 20 private bytes has a trailer of 20 + 15 + 16 = 51, which leaves 80 bytes
        // for the plug-in.
        if (trailer <= chunk.getSize())
            chunk.setSize (chunk.getSize() - trailer);
    }

    return chunk;
}

juce::MemoryBlock ShellTestHost::hostStateFor (const juce::MemoryBlock& componentChunk)
{
    juce::XmlElement state ("VST3PluginState");
    // MemoryBlock's text encoding is JUCE's own, with the byte count in front, and not standard
    // Base64. It has to stay paired with the fromBase64Encoding() call in componentChunkOf(). No
    // private trailer is added.
    state.createNewChildElement ("IComponent")->addTextElement (componentChunk.toBase64Encoding());

    juce::MemoryBlock result;
    juce::AudioProcessor::copyXmlToBinary (state, result);
    return result;
}

//==============================================================================
juce::AudioBuffer<float> ShellTestHost::makeSine (double frequency, double rate, int numFrames,
                                                  int numChannels, float amplitude)
{
    juce::AudioBuffer<float> sine (numChannels, numFrames);
    for (int i = 0; i < numFrames; ++i)
    {
        // The phase is computed from the sample index in double precision rather than accumulated,
        // so rounding errors do not build up over long signals. The wave starts at zero.
        const auto value =
            amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * (double) i / rate);
        for (int ch = 0; ch < numChannels; ++ch)
            sine.setSample (ch, i, value);
    }

    return sine;
}

// Only builds the path; the file need not exist.
juce::File ShellTestHost::crashTraceFile()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Kavrino/Logs/KavrinoExportCrash.txt");
}

juce::String ShellTestHost::embeddedPng (juce::Colour colour, int width, int height)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    image.clear (image.getBounds(), colour);
    juce::MemoryOutputStream stream;
    juce::PNGImageFormat().writeImageToStream (image, stream);
    // This is again JUCE's own encoding with its length prefix, so a reader has to decode it with
    // MemoryBlock::fromBase64Encoding().
    return stream.getMemoryBlock().toBase64Encoding();
}

bool ShellTestHost::writeAudioFile (const juce::File& file, const juce::AudioBuffer<float>& audio,
                                    double rate, int bitsPerSample)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    auto* format = formats.findFormatForFileExtension (file.getFileExtension());
    if (format == nullptr || ! file.getParentDirectory().createDirectory())
        return false;

    // A JUCE file output stream continues at the end of an existing file, so the old one is
    // removed first to avoid appending to it.
    file.deleteFile();
    auto stream = file.createOutputStream();
    if (stream == nullptr)
        return false;

    // A middle quality for the lossy formats; the lossless ones have a single option.
    const auto qualities = format->getQualityOptions();
    const auto quality = qualities.isEmpty() ? 0 : qualities.size() / 2;

    // The writer takes over the stream only when creation succeeds. Until then the unique_ptr
    // keeps it, so the early return for an unsupported rate, channel count or bit depth still
    // frees it.
    std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (
        stream.get(), rate, (unsigned int) audio.getNumChannels(), bitsPerSample, {}, quality));
    if (writer == nullptr)
        return false;

    stream.release(); // the writer owns it now
    // The writer is destroyed on return, which finishes the file and closes the stream, so the
    // file can be read once this function is back.
    return writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}

double ShellTestHost::estimateFrequency (const juce::AudioBuffer<float>& audio, int channel, int start,
                                         int count, double rate)
{
    const auto end = juce::jmin (audio.getNumSamples(), start + count);
    const auto* data = audio.getReadPointer (channel);

    double first = -1.0, last = -1.0;
    int crossings = 0;

    // Starts at 1 at the earliest because each step also reads the sample before it. The end is
    // clamped to the buffer, so a count that is too large is harmless.
    for (int i = juce::jmax (1, start); i < end; ++i)
    {
        const auto a = data[i - 1], b = data[i];
        if (a < 0.0f && b >= 0.0f)
        {
            // Places the crossing between the two samples by a straight line: a = -0.2 at index 9
            // and b = 0.6 at index 10 give 9.25. Since a is below zero and b is not, the divisor
            // is always positive.
            const auto at = (double) (i - 1) + (double) (-a / (b - a));
            if (crossings == 0)
                first = at;

            last = at;
            ++crossings;
        }
    }

    // A run of n crossings spans n - 1 periods. For example, 45 crossings spread over 4410 samples
    // at 44100 Hz give 44 * 44100 / 4410 = 440 Hz.
    return crossings < 2 ? 0.0 : (double) (crossings - 1) * rate / (last - first);
}

float ShellTestHost::rmsOf (const juce::AudioBuffer<float>& audio, int channel, int start, int count)
{
    const auto end = juce::jmin (audio.getNumSamples(), start + count);
    // An empty range, or one starting past the end of the buffer, counts as silence and avoids a
    // division by zero.
    if (end <= start)
        return 0.0f;

    double sum = 0.0;
    for (int i = start; i < end; ++i)
        sum += (double) audio.getSample (channel, i) * (double) audio.getSample (channel, i);

    // Divides by the samples actually read, not by count, so a range cut short by the buffer's end
    // is not measured too quiet.
    return (float) std::sqrt (sum / (double) (end - start));
}
