#pragma once

#include "Common/Services/ThemeManager.h"
#include "Expansions/PresetManager.h"
#include "Mapping/AdvancedSampleEditor.h"
#include "Mapping/KeyRangeComponent.h"
#include "Mapping/LayerTabs.h"
#include "Mapping/MappingSelection.h"
#include "Mapping/MidiMonitor.h"
#include "Mapping/PropertiesMenu.h"
#include "Mapping/SampleList.h"

#include <Parameters/InstrumentParameters.h>

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class AppDialogs;
class SampleImportQueue;
struct PreparedImportFile;
struct SampleLoopInfo;

/**
    The Sample Editor page: the layer tabs, toolbar and views of the selected preset's samples,
    and the imports of audio files, SFZ files and SoundFont banks into the current layer.
    Message thread only.
*/
class MappingEditor : public juce::Component,
                      public juce::FileDragAndDropTarget,
                      public juce::DragAndDropTarget,
                      private InstrumentParameters::Listener,
                      private PresetParameters::Listener,
                      public SampleList::Listener,
                      public KeyRangeComponent::Listener,
                      private ThemeChangeListener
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
    void setDialogs (AppDialogs* dialogsToUse)
    {
        dialogs = dialogsToUse;
        sampleList.setDialogs (dialogsToUse);
        presetManager.setDialogs (dialogsToUse);
    }

    /** The last MIDI monitor line; the main component sets it. */
    juce::String midiMonitorText;

    // ---- Import (MappingEditorImport.cpp, MappingEditorSfzImport.cpp,
    //      MappingEditorSoundFontImport.cpp)

    /** Imports the files as one batch into the current layer of the selected preset. Without
        dialogs it is done when this returns. With them the files are read on a thread of their
        own, behind a cancellable progress window once that takes a while, and added afterwards;
        a batch asked for while one runs waits for it. onImported (may be null) runs when the
        batch has ended, whether or not it added anything. */
    void importFiles (const juce::Array<juce::File>& files, std::function<void()> onImported = nullptr);

    /** True while an import batch is being read or waits for one; see importFiles. */
    bool isImporting() const noexcept;

    /** Opens the chooser of audio, SFZ and SoundFont files; the chosen ones are imported. */
    void launchSampleFileChooser();

    /** One audio file on a root key of its own; the batch's next key and used keys are updated.
        True when the layer gained a sample. */
    bool importAudioFile (const juce::File& file, int& nextRootKey, std::array<bool, 128>& usedRootKeys);

    /** The note named by the file, its folder or its audio; -1 for none. */
    static int rootKeyFromFile (const juce::File& file);

    /** Length, playback range, loop and neutral settings of a new sample, read from its file. */
    void applySampleFileDefaults (SampleParameters& sample, const juce::File& file);

    /** True when at least one region of the SFZ file became a sample. */
    bool importSFZ (const juce::File& file);

    /** True when at least one zone or sample of the SF2/SF3 bank became a sample. */
    bool importSoundFont (const juce::File& file);

    // ---- Page (MappingEditor.cpp and its collaborators)

    /** Lays the current layer's samples out across the keyboard. */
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

    // ---- Page: tabs, selection, toolbar, drops (MappingEditor.cpp)

    /** The sample preview hooks; set by the owner. */
    std::function<void (const juce::File& file)> playSamplePreview;
    std::function<void()> stopSamplePreview;

    /** Replaces the tabs by one tab per layer of the selected preset. */
    void loadLayerTabs();

    /** Makes a layer of the selected preset the current one. */
    void selectLayer (int layerIndex);

    /** Whether the preset bar and the settings panel take a right column of the page; the owner
        switches it off while its dock shows them. Lay the page out again after changing it. */
    bool showSidePanels = true;

    /** The multi-selection, sorted, or else the current layer's selected sample alone. */
    std::vector<int> getEffectiveSelection() const;

    float getMapZoom() const noexcept { return mapZoom; }
    bool isDropHighlighted() const noexcept { return dropHighlight; }

    PresetManager& getPresetManager() noexcept { return presetManager; }
    PropertiesMenu& getPropertiesMenu() noexcept { return propertiesMenu; }
    KeyRangeComponent& getKeyRange() noexcept { return keyRange; }
    SampleList& getSampleList() noexcept { return sampleList; }
    LayerTabs& getLayerTabs() noexcept { return layerTabs; }
    AdvancedSampleEditor* getAdvancedSampleEditor() const noexcept { return advancedSampleEditor.get(); }

    void resized() override;
    void paintOverChildren (juce::Graphics& g) override;

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragMove (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDragEnter (const SourceDetails& details) override;
    void itemDragMove (const SourceDetails& details) override;
    void itemDragExit (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;

private:
    // ---- Import's own (MappingEditorImport.cpp)
    /** The mode switch, the dry reset of a first import, the selection and the reload. */
    void runEngineStep (PresetParameters& preset, bool resetEffectsToDry);
    /** Shows the "Import warning" box without waiting for it. */
    void showSampleMapperImportWarning (const juce::String& message);
    /** The selected preset's layer at the selected index, which imports fill; null for none. */
    LayerParameters* getImportTargetLayer() const;
    /** Adds every sample of one prepared batch to the selected layer, then refreshes the page,
        runs the engine step and warns, once for the batch. Message thread. */
    void applyImport (const std::vector<PreparedImportFile>& prepared);
    /** The prepared audio file on a root key of its own (see importAudioFile). */
    bool addPreparedAudioFile (const PreparedImportFile& prepared, int& nextRootKey,
                               std::array<bool, 128>& usedRootKeys);
    /** The prepared regions (MappingEditorSfzImport.cpp) or zones (MappingEditorSoundFontImport.cpp)
        into the selected layer; true when at least one became a sample. */
    bool addPreparedSfz (const PreparedImportFile& prepared);
    bool addPreparedSoundFont (const PreparedImportFile& prepared);
    /** applySampleFileDefaults from loop information already read. */
    static void applySampleFileDefaults (SampleParameters& sample, const SampleLoopInfo& info);
    // ----

    InstrumentParameters& instrument;
    juce::MidiKeyboardState& keyboardState;
    AppDialogs* dialogs = nullptr;

    int selectedLayerIndex = 0;
    int lastImportRootKey = 60;
    std::unique_ptr<juce::FileChooser> fileChooser;
    std::unique_ptr<SampleImportQueue> importQueue;

    // ---- Page (MappingEditor.cpp)

    void initLayerActionsMenu();
    void launchLayerActionsMenu (int tabIndex);
    void applyLayerAction (int itemId, int tabIndex);

    LayerParameters* getCurrentLayer() const;
    int getNumRows() const noexcept { return sampleList.getNumRows(); }
    int storedSelection() const;

    void clearSampleSelection();
    void refreshSelectionDisplay();
    void setSampleSelection (const std::vector<int>& indices, bool addToSelection);
    void handleSampleRowClicked (int sampleIndex);
    void toggleSampleSelection (int sampleIndex);
    void selectSampleRange (int sampleIndex);
    void previewSample (int sampleIndex);

    void changeZoom (float newZoom);
    void selectAllSamples();
    void deselectSamples();
    void transposeSelection (int semitones);
    void deleteSelectedSamples();
    void approveSampleSettingsPaste (int sourceIndex, int targetIndex, const juce::String& sourceName,
                                     const juce::String& targetName);
    void resetSampleSettings (int sampleIndex);

    void setDropHighlight (bool shouldHighlight);

    // InstrumentParameters::Listener
    void selectedPresetChanged (int newSelectedPresetIndex) override;
    void presetRemoved (int formerChildIndex) override;
    void presetOrderChanged() override;
    void handlePresetListChange();

    // PresetParameters::Listener
    void layerNameChanged() override;
    void layerAdded (int layerIndex, int layerID) override;
    void layerRemoved (int formerIndex, int layerID) override;
    void sampleAdded (const juce::File& sampleFile, std::pair<int, int> position,
                      std::pair<int, int> ids) override;
    void sampleRemoved (std::pair<int, int> position, std::pair<int, int> ids) override;
    void presetStructureChanged() override;
    void sampleBatchEnded() override;

    // SampleList::Listener
    void sampleRowClicked (int sampleIndex) override;
    void removeSampleRequested (int sampleIndex) override;
    void moveSampleUpRequested (int sampleIndex) override;
    void moveSampleDownRequested (int sampleIndex) override;
    void copySampleSettingsRequested (int sampleIndex) override;
    void pasteSampleSettingsRequested (int sampleIndex) override;
    void resetSampleRequested (int sampleIndex) override;
    void sampleRowToggled (int sampleIndex) override;
    void sampleRangeRequested (int sampleIndex) override;
    void samplesLassoed (const std::vector<int>& sampleIndices, bool addToSelection) override;

    // KeyRangeComponent::Listener
    void sampleClicked (int sampleIndex) override;
    void sampleToggled (int sampleIndex) override;
    void lassoSelectionChanged (const std::vector<int>& sampleIndices, bool addToSelection) override;
    bool moveSelectedSamples (int sampleIndex, int keyDelta, int velocityDelta) override;

    // ThemeChangeListener
    void themeChanged() override;

    MidiMonitor midiMonitor;
    LayerTabs layerTabs;
    juce::PopupMenu layerActionsMenu;
    PresetManager presetManager;
    PropertiesMenu propertiesMenu;
    KeyRangeComponent keyRange;
    SampleList sampleList;
    std::unique_ptr<AdvancedSampleEditor> advancedSampleEditor;
    int pasteGeneration = 0;

    int copiedSampleIndex = -1;
    MappingSelection selection;
    float mapZoom = 1.0f;

    juce::TextButton zoomInButton{ "+" }, zoomOutButton{ "-" }, zoomResetButton{ "Reset" },
        centreButton{ "Center" }, selectAllButton{ "Select All" }, deselectButton{ "Deselect" },
        deleteButton{ "Delete" }, transposeUpOctaveButton{ "+12" }, transposeDownOctaveButton{ "-12" },
        transposeUpButton{ "+1" }, transposeDownButton{ "-1" }, transposeUpTwoButton{ "+2" },
        transposeDownTwoButton{ "-2" }, autoMapButton{ "Auto Map" }, resetFXButton{ "Reset FX / Dry" };

    juce::Colour tabColour;
    bool dropHighlight = false;

    // A sample batch holds the views' rebuild until it ends; the last sample it added to the
    // current layer is then selected, as one addition at a time would have left it.
    bool batchRefreshPending = false;
    int batchLastAddedSample = -1;
    int numSampleRefreshes = 0;

    friend class MappingEditorTestAccess;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MappingEditor)
};
