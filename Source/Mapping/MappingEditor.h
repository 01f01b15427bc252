#pragma once

#include <Parameters/InstrumentParameters.h>

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/**
    The Sample Editor page. So far it carries what the shell's wiring uses: the audio import into
    the current layer of the selected preset, the connect pick of a property and the MIDI
    monitor text. The key map, sample rows, properties menu, bank imports and waveform editor
    come with a later issue. Message thread only.
*/
class MappingEditor : public juce::Component
{
public:
    MappingEditor (InstrumentParameters& instrument, juce::MidiKeyboardState& keyboardState);
    ~MappingEditor() override;

    /** Fired when a property is picked for a connection; the shell binds it. */
    std::function<void (const juce::Identifier& property)> onPropertyPicked;

    /** The engine hooks of the import: the mode to switch to, and a reload of the sampler's
        sounds with the mode taken from the preset. Set by the owner. */
    std::function<void (int mode)> setEngineMode;
    std::function<void()> reloadEngineSamples;

    /** The last MIDI monitor line; the main component sets it. */
    juce::String midiMonitorText;

    /** Imports the files into the current layer of the selected preset, audio files on the next
        free root keys (sorted by name, ignoring case); files that do not exist or cannot be read
        are skipped. When the layer gained samples, switches the engine mode and reloads it. */
    void importFiles (const juce::Array<juce::File>& files);

    /** The layer imports go to; clamped into the preset's layers by every import. */
    int getSelectedLayerIndex() const noexcept { return selectedLayerIndex; }
    void setSelectedLayerIndex (int index) noexcept { selectedLayerIndex = index; }

    /** The first key from the start (negative = 0, else mod 128) upward, wrapping, not in use;
        the normalised start when all 128 are. */
    static int nextFreeRootKey (const std::array<bool, 128>& used, int start);

    void paint (juce::Graphics& g) override;

private:
    bool importAudioFile (const juce::File& file, LayerParameters& layer);
    void runEngineStep (PresetParameters& preset);

    InstrumentParameters& instrument;
    juce::MidiKeyboardState& keyboardState;
    juce::AudioFormatManager formats;

    int selectedLayerIndex = 0;
    int lastImportRootKey = 60;
    int nextRootKey = 60;
    std::array<bool, 128> usedRootKeys{};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MappingEditor)
};
