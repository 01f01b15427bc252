#pragma once

#include <Parameters/InstrumentParameters.h>

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

class AppDialogs;

/**
    The Sample Editor page: the layer tabs, toolbar and views of the selected preset's samples,
    and the imports of audio files, SFZ files and SoundFont banks into the current layer.
    Message thread only.
*/
class MappingEditor : public juce::Component
{
public:
    MappingEditor (InstrumentParameters& instrument, juce::MidiKeyboardState& keyboardState);
    ~MappingEditor() override;

    /** Fired when a property is picked for a connection; the shell binds it. */
    std::function<void (const juce::Identifier& property)> onPropertyPicked;

    /** The engine hooks: the mode to switch to, and a reload of the sampler's sounds with the
        mode taken from the preset. Set by the owner. */
    std::function<void (int mode)> setEngineMode;
    std::function<void()> reloadEngineSamples;

    /** Choosers and alerts go through the program's dialogs; null in tests that need none. */
    void setDialogs (AppDialogs* dialogsToUse) noexcept { dialogs = dialogsToUse; }

    /** The last MIDI monitor line; the main component sets it. */
    juce::String midiMonitorText;

    // ---- Import (MappingEditorImport.cpp, MappingEditorSfzImport.cpp,
    //      MappingEditorSoundFontImport.cpp)

    /** Imports the files as one batch into the current layer of the selected preset. */
    void importFiles (const juce::Array<juce::File>& files);

    /** Opens the chooser of audio, SFZ and SoundFont files; the chosen ones are imported. */
    void launchSampleFileChooser();

    /** One audio file on a root key of its own; the batch's next key and used keys are updated.
        True when the layer gained a sample. */
    bool importAudioFile (const juce::File& file, int& nextRootKey, std::array<bool, 128>& usedRootKeys);

    /** The note named by the file, its folder or its audio; -1 for none. */
    int rootKeyFromFile (const juce::File& file);

    /** Length, playback range, loop and neutral settings of a new sample, read from its file. */
    void applySampleFileDefaults (SampleParameters& sample, const juce::File& file);

    /** True when at least one region of the SFZ file became a sample. */
    bool importSFZ (const juce::File& file);

    /** True when at least one zone or sample of the SF2/SF3 bank became a sample. */
    bool importSoundFont (const juce::File& file);

    // ---- Page (MappingEditor.cpp and its collaborators)

    /** Lays the current layer's samples out across the keyboard (MappingEditorAutoMap.cpp). */
    void autoMapSamples();

    /** Resets the selected preset's sample-mapper effects to dry, switches the engine to the
        sampler and reloads it; with an undo manager the reset is one undoable step. */
    void resetSampleMapperFX (juce::UndoManager* undoManager);

    /** Makes the sample at the index the selected one of the current layer. */
    void selectSample (int sampleIndex);

    /** Rebuilds the sample rows and key map of the selected layer. */
    void refreshSampleComponents();

    /** The layer imports go to; clamped into the preset's layers by every import. */
    int getSelectedLayerIndex() const noexcept { return selectedLayerIndex; }
    void setSelectedLayerIndex (int index) noexcept { selectedLayerIndex = index; }

    void paint (juce::Graphics& g) override;

private:
    // ---- Import's own (MappingEditorImport.cpp)
    /** The mode switch, the dry reset of a first import, the selection and the reload. */
    void runEngineStep (PresetParameters& preset, bool resetEffectsToDry);
    /** Shows the "Import warning" box without waiting for it. */
    void showSampleMapperImportWarning (const juce::String& message);
    // ----

    InstrumentParameters& instrument;
    juce::MidiKeyboardState& keyboardState;
    juce::AudioFormatManager formats;
    AppDialogs* dialogs = nullptr;

    int selectedLayerIndex = 0;
    int lastImportRootKey = 60;
    std::unique_ptr<juce::FileChooser> fileChooser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MappingEditor)
};
