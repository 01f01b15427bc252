/*
 * Loads a VST3 plug-in, shows its editor and plays it from an on-screen keyboard. The constructor
 * wires up the child components and then runs the load, which opens the audio device, finds and
 * creates the plug-in, prepares it, attaches its editor and last hands it to the player. Key
 * presses reach the plug-in as MIDI messages queued in the player's collector. A load step that
 * fails sets the status line and returns early, leaving the component usable without a plug-in.
 * Teardown runs the other way round: player, editor, instance.
 */
#include "HostedPluginComponent.h"

#include "PlaygroundHostTrace.h"
#include "PluginDisplayName.h"

namespace
{
const juce::Colour backgroundColour{ 0xff15191f };
// These match the initial value of editorSize, so the window gets the same size with no editor as
// with one that reports next to nothing.
constexpr int defaultEditorWidth = 900;
constexpr int defaultEditorHeight = 520;
} // namespace

// Matches on the format's name and returns nullptr when the build registered no VST3 format. The
// manager keeps ownership, so the pointer must not be deleted or used after the manager is gone.
juce::AudioPluginFormat* findVST3Format (juce::AudioPluginFormatManager& formatManager)
{
    for (int i = 0; i < formatManager.getNumFormats(); ++i)
        if (auto* format = formatManager.getFormat (i); format->getName() == "VST3")
            return format;

    return nullptr;
}

HostedPluginComponent::HostedPluginComponent (const juce::File& file)
    : pluginFile (file)
{
    // Holds because paint() fills the whole area; JUCE then skips drawing whatever lies behind.
    setOpaque (true);

    keyboard.setAvailableRange (24, 108);
    keyboard.setKeyWidth (18.0f);

    titleLabel.setFont (juce::Font (15.0f, juce::Font::bold));
    titleLabel.setColour (juce::Label::textColourId, juce::Colour (0xffe0e6ef));
    titleLabel.setJustificationType (juce::Justification::centredLeft);

    statusLabel.setFont (juce::Font (13.0f));
    statusLabel.setColour (juce::Label::textColourId, juce::Colour (0xff8893a3));
    statusLabel.setJustificationType (juce::Justification::centredLeft);

    addAndMakeVisible (titleLabel);
    addAndMakeVisible (statusLabel);
    addAndMakeVisible (keyboard);
    addAndMakeVisible (viewport);

    keyboardState.addListener (this);
    // False keeps ownership here: the holder is a member, and a viewport that owned it would
    // delete it a second time.
    viewport.setViewedComponent (&editorHolder, false);
    viewport.setScrollBarsShown (true, true);
    formatManager.addDefaultFormats();

    // Comes last because the load needs the registered formats and writes to the labels and the
    // editor holder.
    loadPlugin();
}

HostedPluginComponent::~HostedPluginComponent()
{
    // The audio thread lets go of the plug-in before the editor and the instance go.
    keyboardState.removeListener (this);
    deviceManager.removeAudioCallback (&player);
    player.setProcessor (nullptr);

    if (pluginEditor != nullptr)
        editorHolder.removeChildComponent (pluginEditor.get());

    // An editor refers to its processor, so it must be deleted while the instance still exists.
    pluginEditor = nullptr;

    if (pluginInstance != nullptr)
        pluginInstance->releaseResources();

    pluginInstance = nullptr;
}

juce::Point<int> HostedPluginComponent::chooseEditorSize (int width, int height)
{
    // Editors that report next to no size would leave nothing to click.
    const juce::Point<int> size{ juce::jmax (1, width), juce::jmax (1, height) };
    // One short side is enough to replace both: 20 x 300 becomes 900 x 520, while 32 x 32 is kept.
    if (size.x < 32 || size.y < 32)
        return { defaultEditorWidth, defaultEditorHeight };

    return size;
}

juce::Point<int> HostedPluginComponent::choosePlayChannels (int reportedInputs, int reportedOutputs)
{
    // A plug-in reporting 0 inputs and 1 output is configured as 0 and 2; one reporting 2 and 6
    // keeps both.
    return { reportedInputs < 1 ? 0 : reportedInputs, reportedOutputs >= 3 ? reportedOutputs : 2 };
}

void HostedPluginComponent::loadPlugin()
{
    // Asks for no inputs and up to two outputs. A failure is only traced, since the plug-in and
    // its editor can still load without sound.
    const auto deviceError = deviceManager.initialiseWithDefaultDevices (0, 2);
    if (deviceError.isNotEmpty())
        appendPlaygroundHostTrace ("Audio device init warning: " + deviceError);
    else if (deviceManager.getCurrentAudioDevice() == nullptr)
        // JUCE reports no error when there is no device at all; the trace should still say
        // that nothing will be heard.
        appendPlaygroundHostTrace ("Audio device init warning: No audio output device is available.");

    // The player has no processor yet and puts out silence until the end of the load gives it one.
    deviceManager.addAudioCallback (&player);

    appendPlaygroundHostTrace ("load begin: " + pluginFile.getFullPathName());

    if (! pluginFile.exists())
    {
        setStatus ("Plugin file not found: " + pluginFile.getFullPathName());
        return;
    }

    auto* vst3 = findVST3Format (formatManager);
    if (vst3 == nullptr)
    {
        setStatus ("VST3 support is unavailable in this build.");
        return;
    }

    appendPlaygroundHostTrace ("find types begin");
    juce::OwnedArray<juce::PluginDescription> types;
    vst3->findAllTypesForFile (types, pluginFile.getFullPathName());
    appendPlaygroundHostTrace ("find types complete: " + juce::String (types.size()));

    if (types.isEmpty())
    {
        setStatus ("No VST3 plugin found in " + pluginFile.getFileName());
        return;
    }

    // Only the first type in the file is loaded. The reference points into types, which must
    // outlive the creation below.
    const auto& description = *types.getFirst();
    titleLabel.setText (getPluginDisplayName (description, pluginFile), juce::dontSendNotification);

    // Stand in when no device is open, so that the plug-in is still prepared with a valid rate and
    // block size.
    double sampleRate = 44100.0;
    int blockSize = 512;
    if (auto* device = deviceManager.getCurrentAudioDevice())
    {
        sampleRate = device->getCurrentSampleRate();
        blockSize = device->getCurrentBufferSizeSamples();
    }

    appendPlaygroundHostTrace ("create instance begin");
    juce::String error;
    auto instance = formatManager.createPluginInstance (description, sampleRate, blockSize, error);
    appendPlaygroundHostTrace (juce::String ("create instance complete: ") +
                               (instance != nullptr ? "ok" : "failed"));

    if (instance == nullptr)
    {
        setStatus ("Load failed: " +
                   (error.isNotEmpty() ? error : juce::String ("Could not create plugin instance.")));
        return;
    }

    appendPlaygroundHostTrace ("prepare begin");
    const auto channels =
        choosePlayChannels (instance->getTotalNumInputChannels(), instance->getTotalNumOutputChannels());
    // The channel layout has to be set before prepareToPlay(), where a plug-in may allocate for
    // it.
    instance->setPlayConfigDetails (channels.x, channels.y, sampleRate, blockSize);
    instance->prepareToPlay (sampleRate, blockSize);
    appendPlaygroundHostTrace ("prepare complete");

    // An earlier instance leaves the player, and its editor goes, before the instance is deleted.
    player.setProcessor (nullptr);
    if (pluginEditor != nullptr)
        editorHolder.removeChildComponent (pluginEditor.get());

    pluginEditor = nullptr;
    pluginInstance = std::move (instance);

    appendPlaygroundHostTrace ("create editor begin");
    // May yield nullptr, for instance for a plug-in without an editor; the load still completes
    // and the plug-in can be played from the keyboard.
    pluginEditor.reset (pluginInstance->createEditorIfNeeded());
    appendPlaygroundHostTrace (juce::String ("create editor complete: ") +
                               (pluginEditor != nullptr ? "ok" : "failed"));

    if (pluginEditor != nullptr)
    {
        editorSize = chooseEditorSize (pluginEditor->getWidth(), pluginEditor->getHeight());
        // Resizes only when the reported size was replaced, so an editor with a usable size is
        // left as it opened.
        if (editorSize != juce::Point<int> (pluginEditor->getWidth(), pluginEditor->getHeight()))
            pluginEditor->setSize (editorSize.x, editorSize.y);

        editorHolder.addAndMakeVisible (pluginEditor.get());
        pluginEditor->setTopLeftPosition (0, 0);
    }

    appendPlaygroundHostTrace ("set processor begin");
    player.setProcessor (pluginInstance.get());
    // The collector turns message times into sample positions and so needs the rate; without a
    // device this call is what supplies it.
    player.getMidiMessageCollector().reset (sampleRate);
    appendPlaygroundHostTrace ("set processor complete");

    setStatus ("Loaded in isolated host. If this plugin crashes, Kavrino stays open.");
    appendPlaygroundHostTrace ("load complete");
}

void HostedPluginComponent::setStatus (const juce::String& text)
{
    statusLabel.setText (text, juce::dontSendNotification);
    appendPlaygroundHostTrace (text);
}

void HostedPluginComponent::paint (juce::Graphics& g) { g.fillAll (backgroundColour); }

void HostedPluginComponent::resized()
{
    // With 924 x 648 the inner area is 904 x 628: a 30 high row with a 360 wide title, a gap of 8,
    // 88 for the keyboard, another 8, and 494 left for the view. The jmin calls keep heights from
    // going negative: at an inner height of 100 the keyboard shrinks to 62 and the view to 0.
    auto area = getLocalBounds().reduced (10);
    const auto w = area.getWidth();
    const auto h = area.getHeight();

    const auto rowHeight = juce::jmin (h, 30);
    auto row = area.removeFromTop (rowHeight);
    titleLabel.setBounds (row.removeFromLeft (juce::jmin (w / 2, 360)));
    statusLabel.setBounds (row);

    const auto gap = juce::jmin (h - rowHeight, 8);
    area.removeFromTop (gap);
    keyboard.setBounds (area.removeFromBottom (juce::jmin (h - rowHeight - gap, 88)));
    area.removeFromBottom (juce::jmin (area.getHeight(), 8));
    viewport.setBounds (area);

    // Never smaller than the view, and larger where the editor is: a 1200 x 400 editor in a 904 x
    // 494 view makes the holder 1200 x 494, which scrolls sideways.
    editorHolder.setSize (juce::jmax (editorSize.x, viewport.getWidth()),
                          juce::jmax (editorSize.y, viewport.getHeight()));
}

void HostedPluginComponent::handleNoteOn (juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber,
                                          float velocity)
{
    // The collector places messages by this same clock in seconds, so 5250 ms is stamped 5.25;
    // another time base would misplace the note.
    player.getMidiMessageCollector().addMessageToQueue (
        juce::MidiMessage::noteOn (midiChannel, midiNoteNumber, velocity)
            .withTimeStamp (juce::Time::getMillisecondCounterHiRes() * 0.001));
}

void HostedPluginComponent::handleNoteOff (juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber,
                                           float velocity)
{
    player.getMidiMessageCollector().addMessageToQueue (
        juce::MidiMessage::noteOff (midiChannel, midiNoteNumber, velocity)
            .withTimeStamp (juce::Time::getMillisecondCounterHiRes() * 0.001));
}
