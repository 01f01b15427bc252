/*
 * Keeps the layer tabs, sample rows, key map, properties menu and waveform editor in step with the
 * selected preset. Adding or removing layers and samples goes to the preset or layer, whose
 * notifications come back here and lead to refreshSampleComponents, which rebuilds rows and map
 * and then restores the selection. That selection is one stored sample index per layer plus a
 * multi-selection; selectLayer and selectSample change it and pass it on to the views. Its entries
 * must stay parallel to the preset's layers. The dialogs, preview and engine hooks may be unset
 * and are tested at each use.
 */
#include "Mapping/MappingEditor.h"

#include "Common/Services/AppDialogs.h"
#include "Common/Services/ProjectFiles.h"
#include "Export/SamplePathResolution.h"
#include "Mapping/SampleImportQueue.h"
#include "Mapping/SampleMapperRules.h"
#include "Mapping/SampleMappingEdits.h"

#include <Engine/EngineMode.h>
#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>

#include <algorithm>
#include <utility>

namespace
{
constexpr int mappingEditorSidePanelWidth = 350;
constexpr int mappingEditorPresetBarHeight = 75;
const juce::Colour mappingEditorAccent{ 0xff00807d };
// Marks a drag description as a list of samples: the first line starts with this prefix, and each
// line after it holds one path.
const juce::String mappingEditorDragPrefix{ "KavrinoSampleFiles" };

juce::String mappingEditorTabName (LayerParameters& layer, int index)
{
    const auto name = layer.getLayerName();
    // The fallback counts from one, so an unnamed layer at index 0 shows as "Layer 1".
    return name.isNotEmpty() ? name : "Layer " + juce::String (index + 1);
}
} // namespace

//==============================================================================
MappingEditor::MappingEditor (InstrumentParameters& instrumentToUse,
                              juce::MidiKeyboardState& keyboardStateToUse)
    : instrument (instrumentToUse)
    , keyboardState (keyboardStateToUse)
    , presetManager (instrumentToUse)
    , propertiesMenu (instrumentToUse)
    , keyRange (instrumentToUse, keyboardStateToUse)
{
    // 1. The members; the monitor's timer runs from its construction.
    tabColour = getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
    lastImportRootKey = 60;
    midiMonitor.textSource = [this] { return midiMonitorText; };

    // 2.
    writeProjectOpenTrace ("MappingEditor ctor begin");
    advancedSampleEditor = std::make_unique<AdvancedSampleEditor> (instrument);
    // The sampler's sounds still hold the old audio of an edited sample.
    advancedSampleEditor->onSampleFileWritten = [this]
    {
        if (reloadEngineSamples != nullptr)
            reloadEngineSamples();
    };
    // Read at the time of the click: the owner sets the page's preview functions after construction.
    advancedSampleEditor->playSamplePreview = [this] (const juce::File& file)
    {
        if (playSamplePreview != nullptr)
            playSamplePreview (file);
    };
    advancedSampleEditor->stopSamplePreview = [this]
    {
        if (stopSamplePreview != nullptr)
            stopSamplePreview();
    };
    writeProjectOpenTrace ("MappingEditor ctor advancedSampleEditor created");

    // 3.
    if (auto* preset = instrument.getSelectedPreset())
    {
        const int layerCount = preset->getNumLayers();
        writeProjectOpenTrace ("MappingEditor ctor currentPreset found layers=" + juce::String (layerCount));

        // One entry per layer: 0 selects the first sample, -1 stands for a layer that is null or
        // has no samples. The later steps read these entries, so they have to exist before the
        // first refresh.
        selection.growTo (layerCount);
        for (int i = 0; i < layerCount; ++i)
        {
            auto* layer = preset->getLayer (i);
            selection.setSelected (i, layer != nullptr && layer->getNumSamples() > 0 ? 0 : -1);
        }
    }
    else
    {
        writeProjectOpenTrace ("MappingEditor ctor currentPreset null");
    }

    // 4.
    initLayerActionsMenu();
    writeProjectOpenTrace ("MappingEditor ctor initLayerActionsMenu done");

    // 5.
    refreshSampleComponents();
    writeProjectOpenTrace ("MappingEditor ctor refreshSampleComponents done");

    // 6. The tab callbacks are not wired yet, so loading the tabs selects no layer.
    loadLayerTabs();
    writeProjectOpenTrace ("MappingEditor ctor loadLayerTabs done");

    // 7.
    if (selection.getNumEntries() > 0)
        selectLayer (juce::jlimit (0, selection.getNumEntries() - 1, selectedLayerIndex));
    writeProjectOpenTrace ("MappingEditor ctor initial selectLayer done");

    // 8.
    layerTabs.onTabChanged = [this] { selectLayer (layerTabs.getCurrentTabIndex()); };
    layerTabs.onTabRightClicked = [this] (int tabIndex) { launchLayerActionsMenu (tabIndex); };
    writeProjectOpenTrace ("MappingEditor ctor tab callbacks wired");

    // 9.
    for (auto* child : std::initializer_list<juce::Component*>{ &midiMonitor, &layerTabs, &presetManager,
                                                                &propertiesMenu, &sampleList, &keyRange })
        addAndMakeVisible (child);
    writeProjectOpenTrace ("MappingEditor ctor child comps added");

    // 10.
    sampleList.addListener (this);
    keyRange.addListener (this);
    writeProjectOpenTrace ("MappingEditor ctor sample/key listeners added");
    instrument.addListener (this);
    ThemeManager::getInstance().addListener (this);
    writeProjectOpenTrace ("MappingEditor ctor instrument listener added");

    // 11.
    zoomInButton.onClick = [this] { changeZoom (mapZoom + 0.25f); };
    // Zoom moves in steps of a quarter, and changeZoom keeps the result within its limits.
    zoomOutButton.onClick = [this] { changeZoom (mapZoom - 0.25f); };
    zoomResetButton.onClick = [this] { changeZoom (1.0f); };
    centreButton.onClick = [this] { keyRange.centreOnRootNote(); };
    selectAllButton.onClick = [this] { selectAllSamples(); };
    deselectButton.onClick = [this] { deselectSamples(); };
    deleteButton.onClick = [this] { deleteSelectedSamples(); };
    transposeUpOctaveButton.onClick = [this] { transposeSelection (12); };
    transposeDownOctaveButton.onClick = [this] { transposeSelection (-12); };
    transposeUpButton.onClick = [this] { transposeSelection (1); };
    transposeDownButton.onClick = [this] { transposeSelection (-1); };
    transposeUpTwoButton.onClick = [this] { transposeSelection (2); };
    transposeDownTwoButton.onClick = [this] { transposeSelection (-2); };
    autoMapButton.onClick = [this]
    {
        // Mapping edits only the layer's samples; the refresh afterwards rebuilds the rows and the
        // key map from the new ranges.
        autoMapSamples();
        refreshSampleComponents();
    };
    // The toolbar button and the properties menu run the same reset, both through the shared undo
    // manager.
    resetFXButton.onClick = [this] { resetSampleMapperFX (KUndoManager::getInstance()); };
    propertiesMenu.onResetFX = [this] { resetSampleMapperFX (KUndoManager::getInstance()); };
    propertiesMenu.onParameterClicked = [this] (const juce::Identifier& property)
    {
        if (onPropertyPicked != nullptr)
            onPropertyPicked (property);
    };

    for (auto* button : { &zoomInButton, &zoomOutButton, &zoomResetButton, &centreButton, &selectAllButton,
                          &deselectButton, &deleteButton, &transposeUpOctaveButton,
                          &transposeDownOctaveButton, &transposeUpButton, &transposeDownButton,
                          &transposeUpTwoButton, &transposeDownTwoButton, &autoMapButton, &resetFXButton })
        addAndMakeVisible (button);

    addAndMakeVisible (*advancedSampleEditor);
    writeProjectOpenTrace ("MappingEditor ctor advancedSampleEditor added");

    // 12.
    if (auto* preset = instrument.getSelectedPreset())
        preset->addListener (this);
    writeProjectOpenTrace ("MappingEditor ctor preset listener added");
    writeProjectOpenTrace ("MappingEditor ctor end");
}

MappingEditor::~MappingEditor()
{
    writeProjectOpenTrace ("MappingEditor dtor begin");

    // A batch still being read is dropped with the page.
    importQueue = nullptr;

    ThemeManager::getInstance().removeListener (this);
    instrument.removeListener (this);
    writeProjectOpenTrace ("MappingEditor dtor instrument listener removed");

    if (auto* preset = instrument.getSelectedPreset())
    {
        preset->removeListener (this);
        writeProjectOpenTrace ("MappingEditor dtor preset listener removed");
    }

    sampleList.removeListener (this);
    keyRange.removeListener (this);
    // The tab bar and the monitor are members and outlive this body, so the callbacks that hold
    // this are taken from them first.
    layerTabs.onTabChanged = nullptr;
    layerTabs.onTabRightClicked = nullptr;
    midiMonitor.textSource = nullptr;

    writeProjectOpenTrace ("MappingEditor dtor end");
}

//==============================================================================
// Tabs and layers

void MappingEditor::initLayerActionsMenu()
{
    layerActionsMenu.clear();
    layerActionsMenu.addSectionHeader ("Layer Actions");
    layerActionsMenu.addItem (1, "Move layer to left");
    layerActionsMenu.addItem (2, "Move layer to right");
    layerActionsMenu.addSeparator();
    layerActionsMenu.addItem (3, "Delete layer");
    layerActionsMenu.addItem (4, "Add layer");
}

void MappingEditor::launchLayerActionsMenu (int tabIndex)
{
    if (dialogs == nullptr)
        return;

    // The answer may come after the page has been deleted, so the action is guarded by the
    // SafePointer. Open menus are dismissed in either case.
    juce::Component::SafePointer<MappingEditor> safeThis (this);
    dialogs->showMenu (layerActionsMenu, juce::PopupMenu::Options().withMousePosition(),
                       [safeThis, tabIndex] (int itemId)
                       {
                           if (safeThis != nullptr)
                               safeThis->applyLayerAction (itemId, tabIndex);

                           juce::PopupMenu::dismissAllActiveMenus();
                       });
}

void MappingEditor::applyLayerAction (int itemId, int tabIndex)
{
    auto* preset = instrument.getSelectedPreset();
    if (preset == nullptr)
        return;

    // The tabs and the selection follow through the preset's notifications.
    switch (itemId)
    {
        case 1:
            preset->moveLayerUp (tabIndex); // towards the front: index - 1
            break;
        case 2:
            preset->moveLayerDown (tabIndex); // towards the back: index + 1
            break;
        case 3:
            preset->removeLayer (tabIndex);
            break;
        case 4:
            preset->addLayer();
            break;
        // Ids outside the menu, such as the 0 that JUCE reports for a menu closed without a
        // choice, change nothing.
        default:
            break;
    }
}

// Rebuilds the bar from nothing. Once the callbacks are wired, clearing and adding tabs can itself
// call selectLayer, which is why handlePresetListChange and presetStructureChanged select a layer
// again after loading.
void MappingEditor::loadLayerTabs()
{
    auto* preset = instrument.getSelectedPreset();
    if (preset == nullptr)
        return;

    layerTabs.clearTabs();

    for (int i = 0; i < preset->getNumLayers(); ++i)
        if (auto* layer = preset->getLayer (i))
            layerTabs.addTab (mappingEditorTabName (*layer, i), tabColour, i);
}

int MappingEditor::storedSelection() const { return selection.getSelected (selectedLayerIndex); }

LayerParameters* MappingEditor::getCurrentLayer() const
{
    auto* preset = instrument.getSelectedPreset();
    return preset != nullptr ? preset->getLayer (selectedLayerIndex) : nullptr;
}

// Makes a layer current and brings the views along. selectedLayerIndex is set before selectSample,
// which looks up its layer through it. Changing the tab calls back into this method, but that
// inner call finds the tab already at the index, so it goes no deeper.
void MappingEditor::selectLayer (int layerIndex)
{
    auto* preset = instrument.getSelectedPreset();
    // A negative index is what the tab bar reports when it has no current tab, for instance after
    // being cleared; the current layer is then kept.
    if (layerIndex < 0 || preset == nullptr || preset->getNumLayers() <= 0)
        return;

    const int layerCount = preset->getNumLayers();
    // Grown before any entry is read, so a layer that is new to the selection has one. An index
    // past the end becomes the last layer: 5 of 3 layers gives 2.
    selection.growTo (layerCount);
    layerIndex = juce::jmin (layerIndex, layerCount - 1);
    selectedLayerIndex = layerIndex;

    propertiesMenu.previousLayerIndex = propertiesMenu.layerIndex;
    propertiesMenu.layerIndex = layerIndex;
    propertiesMenu.needsRebuild = true;

    // The copied index counts within the layer it came from and would name a different sample in
    // this one.
    copiedSampleIndex = -1;
    keyRange.setLayerIndex (layerIndex);
    selectSample (selection.getSelected (layerIndex));

    // The tab callback selects the layer once more, inside this call.
    if (layerTabs.getCurrentTabIndex() != layerIndex)
        layerTabs.setCurrentTabIndex (layerIndex, false);

    refreshSampleComponents();
}

//==============================================================================
// Selection

std::vector<int> MappingEditor::getEffectiveSelection() const
{
    return selection.getEffective (selectedLayerIndex);
}

// Stores one sample as the current layer's selection and shows it in the rows, the properties
// menu, the key map and the waveform editor. The multi-selection is left alone, so callers that
// want a single sample clear it first.
void MappingEditor::selectSample (int sampleIndex)
{
    auto* layer = getCurrentLayer();
    if (layer == nullptr)
        return;

    // An index that fits no sample, including the stored -1 for none, clears the selection
    // instead.
    if (! juce::isPositiveAndBelow (sampleIndex, layer->getNumSamples()))
    {
        clearSampleSelection();
        return;
    }

    selection.growTo (selectedLayerIndex + 1);
    selection.setSelected (selectedLayerIndex, sampleIndex);

    for (int i = 0; i < sampleList.getNumRows(); ++i)
    {
        auto* row = sampleList.getRow (i);
        row->selected = i == sampleIndex;
        row->repaint();
    }

    propertiesMenu.selectedSampleIndex = sampleIndex;
    propertiesMenu.needsRebuild = true;
    keyRange.setSelectedSample (sampleIndex);

    if (advancedSampleEditor != nullptr)
        advancedSampleEditor->setSample (selectedLayerIndex, sampleIndex);
}

void MappingEditor::clearSampleSelection()
{
    // A removed sample must not stay on show in the waveform editor.
    if (advancedSampleEditor != nullptr && advancedSampleEditor->getSampleIndex() >= 0)
        advancedSampleEditor->setSample (selectedLayerIndex, -1);

    // The waveform editor has been emptied by now even when the layer has no entry; what follows
    // needs one to write to.
    if (! selection.hasEntry (selectedLayerIndex))
        return;

    selection.setSelected (selectedLayerIndex, -1);

    for (int i = 0; i < sampleList.getNumRows(); ++i)
        sampleList.getRow (i)->selected = false;

    propertiesMenu.selectedSampleIndex = -1;
    propertiesMenu.needsRebuild = true;
    keyRange.clearSelection();
}

// Shows the effective selection in the rows, the key map and the properties menu without changing
// it. Methods that edit the multi-selection call this afterwards, as selection itself tells no
// view.
void MappingEditor::refreshSelectionDisplay()
{
    const auto effective = getEffectiveSelection();
    int primary = -1;

    // All flags go down first, so only the rows in the effective selection end up marked.
    for (int i = 0; i < sampleList.getNumRows(); ++i)
        sampleList.getRow (i)->selected = false;

    if (effective.empty())
    {
        keyRange.clearSelection();
    }
    else
    {
        for (int index : effective)
            if (auto* row = sampleList.getRow (index))
                row->selected = true;

        for (int i = 0; i < sampleList.getNumRows(); ++i)
            sampleList.getRow (i)->repaint();

        keyRange.setSelectedSamples (effective);
        // The properties menu shows a single sample, so the first of the selected ones stands for
        // the group, and -1 for none.
        primary = effective.front();
    }

    propertiesMenu.selectedSampleIndex = primary;
    propertiesMenu.needsRebuild = true;
}

void MappingEditor::setSampleSelection (const std::vector<int>& indices, bool addToSelection)
{
    // The row count goes along as the bound for the indices.
    selection.addToMulti (selectedLayerIndex, indices, getNumRows(), addToSelection);
    refreshSelectionDisplay();
}

// Shift selects a range, Ctrl toggles one row, and a plain click selects one sample or deselects
// it. Shift is tested first, so it wins when both keys are held.
void MappingEditor::handleSampleRowClicked (int sampleIndex)
{
    const auto modifiers = juce::ModifierKeys::currentModifiers;

    if (modifiers.isShiftDown())
    {
        if (! juce::isPositiveAndBelow (sampleIndex, getNumRows()))
            return;

        // The range starts at the last sample of the multi-selection, else at the stored sample,
        // else at the clicked row itself. With 2 and 5 selected in that order, a Shift click on 8
        // spans 5 to 8.
        int anchor = sampleIndex;
        if (! selection.getMulti().empty())
            anchor = selection.getMulti().back();
        else if (storedSelection() != -1)
            anchor = storedSelection();

        selection.selectRange (anchor, sampleIndex);

        refreshSelectionDisplay();
        previewSample (sampleIndex);
        return;
    }

    if (modifiers.isCtrlDown())
    {
        // Only a sample that the toggle has added is played; taking one out stays silent.
        const bool present = selection.toggle (sampleIndex);
        refreshSelectionDisplay();
        if (present)
            previewSample (sampleIndex);
        return;
    }

    // Cleared before both outcomes of a plain click, so neither leaves a group behind.
    selection.clearMulti();

    // A second plain click on the selected sample deselects it.
    if (sampleIndex == storedSelection())
    {
        clearSampleSelection();
        if (stopSamplePreview != nullptr)
            stopSamplePreview();
        return;
    }

    selectSample (sampleIndex);
    previewSample (sampleIndex);
}

void MappingEditor::toggleSampleSelection (int sampleIndex)
{
    const bool present = selection.toggle (sampleIndex);
    refreshSelectionDisplay();
    if (present)
        previewSample (sampleIndex);
}

void MappingEditor::selectSampleRange (int sampleIndex)
{
    if (! selection.hasEntry (selectedLayerIndex))
        return;

    // The anchor is the layer's stored sample and not the multi-selection. With 6 stored, a
    // request for 3 selects 3, 4, 5 and 6; with nothing stored, only the requested sample is
    // selected.
    const int stored = storedSelection();
    const int anchor = stored == -1 ? sampleIndex : stored;

    std::vector<int> range;
    for (int i = juce::jmin (sampleIndex, anchor); i <= juce::jmax (sampleIndex, anchor); ++i)
        range.push_back (i);

    // False replaces the earlier multi-selection instead of extending it.
    setSampleSelection (range, false);
    previewSample (sampleIndex);
}

void MappingEditor::previewSample (int sampleIndex)
{
    auto* layer = getCurrentLayer();
    auto* sample = layer != nullptr ? layer->getSample (sampleIndex) : nullptr;
    if (sample == nullptr)
        return;

    // A sample whose file cannot be found is passed over without a message, so selecting it still
    // works.
    const auto file = resolveSampleFile (*sample);
    if (file.existsAsFile() && playSamplePreview != nullptr)
        playSamplePreview (file);
}

// Brings the views back in line with the preset. Rows and map rectangles are rebuilt before
// selectSample marks them by index; the other way round, the marks would land on the old ones.
void MappingEditor::refreshSampleComponents()
{
    auto* preset = instrument.getSelectedPreset();
    if (preset == nullptr)
        return;

    // Any refresh shows what a batch has added so far.
    batchRefreshPending = false;
    // Taken and reset in one step, so the sample that a batch added last is selected by one
    // refresh and does not override a later choice.
    const int batchLastAdded = std::exchange (batchLastAddedSample, -1);
    ++numSampleRefreshes;

    const int layerCount = preset->getNumLayers();

    if (layerCount > 0)
    {
        // Layers may have been removed since the last refresh: index 3 with two layers left
        // becomes 1.
        if (! juce::isPositiveAndBelow (selectedLayerIndex, layerCount))
            selectedLayerIndex = juce::jlimit (0, layerCount - 1, selectedLayerIndex);

        selection.growTo (layerCount);

        // The stored selection is selected below; a batch leaves its last addition selected.
        if (batchLastAdded >= 0)
            selection.setSelected (selectedLayerIndex, batchLastAdded);

        if (auto* layer = preset->getLayer (selectedLayerIndex))
        {
            sampleList.setSamples (layer->getSampleNames());
            keyRange.refreshOverlays();

            const int stored = storedSelection();
            // The stored index may point past the end after samples were removed. The layer then
            // has no selection, and the multi-selection is dropped with it because its indices are
            // no more reliable.
            if (juce::isPositiveAndBelow (stored, layer->getNumSamples()))
            {
                selectSample (stored);
            }
            else
            {
                selection.setSelected (selectedLayerIndex, -1);
                selection.clearMulti();
            }
        }

        propertiesMenu.needsRebuild = true;
        return;
    }

    // Without layers there is nothing to select, so the views are emptied and no layer is looked
    // up.
    sampleList.setSamples ({});
    keyRange.refreshOverlays();
    selection.clearMulti();
}

//==============================================================================
// Toolbar

void MappingEditor::changeZoom (float newZoom)
{
    // Limited to half and three times the normal size, so another step in at 3.0 stays at 3.0.
    mapZoom = juce::jlimit (0.5f, 3.0f, newZoom);
    // The transform is reset to identity, leaving setZoom as the only thing that scales the map.
    keyRange.setTransform ({});
    keyRange.setZoom (mapZoom);
    resized();
}

void MappingEditor::selectAllSamples()
{
    selection.clearMulti();
    // With no rows the range would run from 0 to -1, so the selection stays empty instead.
    if (getNumRows() > 0)
        selection.selectRange (0, getNumRows() - 1);

    refreshSelectionDisplay();
}

void MappingEditor::deselectSamples()
{
    // Both parts have to go, the multi-selection and the layer's stored sample, before the display
    // is refreshed from them.
    selection.clearMulti();
    selection.setSelected (selectedLayerIndex, -1);
    refreshSelectionDisplay();
}

void MappingEditor::transposeSelection (int semitones)
{
    if (auto* layer = getCurrentLayer())
        transposeSamples (*layer, selection.getTargets (selectedLayerIndex), semitones);
}

void MappingEditor::deleteSelectedSamples()
{
    auto* preset = instrument.getSelectedPreset();
    if (preset == nullptr)
        return;

    // A preset without layers is given one first, so the index below has a layer to point at.
    if (preset->getNumLayers() == 0)
    {
        preset->addLayer();
        loadLayerTabs();
    }

    // The inner jmax keeps the upper limit from dropping to -1, which jlimit does not accept with
    // a lower limit of 0.
    selectedLayerIndex = juce::jlimit (0, juce::jmax (0, preset->getNumLayers() - 1), selectedLayerIndex);

    auto* layer = preset->getLayer (selectedLayerIndex);
    if (layer == nullptr)
        return;

    // A copy of its own, since sampleRemoved changes the selection while the samples are being
    // removed.
    auto targets = selection.getTargets (selectedLayerIndex);
    if (targets.empty())
        return;

    // From the highest index down, so the lower ones stay valid.
    std::sort (targets.begin(), targets.end());
    // unique drops only neighbours, hence the sort before it. Targets 4, 1, 4 become 1, 4 and
    // after the reversal 4, 1, so no sample is removed twice.
    targets.erase (std::unique (targets.begin(), targets.end()), targets.end());
    std::reverse (targets.begin(), targets.end());

    // The layer is looked up anew for each removal, because the notifications of the one before
    // may have changed the page's state.
    for (int index : targets)
        if (auto* current = getCurrentLayer())
            current->removeSample (index);

    // sampleRemoved selects a neighbour of the removed sample, so the selection is cleared after
    // the loop and not before it.
    selection.clearMulti();
    selection.setSelected (selectedLayerIndex, -1);
    refreshSampleComponents();
}

void MappingEditor::autoMapSamples()
{
    if (auto* layer = getCurrentLayer())
        autoMapLayer (*layer);
}

void MappingEditor::resetSampleMapperFX (juce::UndoManager* undoManager)
{
    auto* preset = instrument.getSelectedPreset();
    if (preset == nullptr)
        return;

    // Opened before the tree is touched, so the whole reset is one undo step. Without an undo
    // manager the reset still runs.
    if (undoManager != nullptr)
        undoManager->beginNewTransaction ("Reset Sample Mapper FX");

    auto presetTree = preset->getState();
    resetSampleMapperFXTree (presetTree, undoManager);

    // The engine is switched to sampler mode before its samples are reloaded.
    if (setEngineMode != nullptr)
        setEngineMode (toInt (EngineMode::sampler));
    if (reloadEngineSamples != nullptr)
        reloadEngineSamples();

    propertiesMenu.needsRebuild = true;
}

//==============================================================================
// Settings paste and reset

void MappingEditor::approveSampleSettingsPaste (int sourceIndex, int targetIndex,
                                                const juce::String& sourceName,
                                                const juce::String& targetName)
{
    // Without the dialog service nobody can confirm, so nothing is pasted.
    if (dialogs == nullptr)
        return;

    AppDialogs::AlertRequest request;
    request.icon = juce::MessageBoxIconType::WarningIcon;
    request.title = "Paste  \"" + sourceName + "\" settings to \"" + targetName + "\"?";
    request.message = "Warning: this step cannot be undone";
    // The numbers are the results handed to the callback: only 1, the Paste button or Return, goes
    // ahead.
    request.buttons = { { "Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey) },
                        { "Paste", 1, juce::KeyPress (juce::KeyPress::returnKey) } };
    request.associatedComponent = this;

    // A later paste replaces this one; the answer of a replaced dialog is ignored.
    const int generation = ++pasteGeneration;
    juce::Component::SafePointer<MappingEditor> safeThis (this);

    dialogs->showAlert (request,
                        [safeThis, generation, sourceIndex, targetIndex] (int result)
                        {
                            // Example: a second request raises pasteGeneration from 1 to 2, so an
                            // answer from the first dialog still carries 1 and is dropped. The
                            // callback keeps indices and no sample pointers, which could dangle
                            // while the dialog is open.
                            if (safeThis == nullptr || generation != safeThis->pasteGeneration || result != 1)
                                return;

                            if (auto* layer = safeThis->getCurrentLayer())
                                layer->pasteSampleSettings (sourceIndex, targetIndex);
                        });
}

void MappingEditor::resetSampleSettings (int sampleIndex)
{
    auto* layer = getCurrentLayer();
    auto* sample = layer != nullptr ? layer->getSample (sampleIndex) : nullptr;
    if (sample == nullptr)
        return;

    // The file decides where the defaults come from: an existing one supplies its own, otherwise
    // the built-in values are used.
    const auto file = resolveSampleFile (*sample);

    if (file.existsAsFile())
    {
        applySampleFileDefaults (*sample, file);
    }
    else
    {
        resetSampleToBuiltInDefaults (*sample);
    }

    if (reloadEngineSamples != nullptr)
        reloadEngineSamples();

    // The refresh restores the stored selection, which may be another sample, so the one just
    // reset is selected after it.
    refreshSampleComponents();
    selectSample (sampleIndex);
}

//==============================================================================
// Layout and painting

void MappingEditor::resized()
{
    // Areas are cut off r from the top down, so the order of the blocks below is the order on
    // screen. At height 800, tabs, monitor and zoom row take 83, the key map 440 and the toolbar
    // 30, which leaves 247 for the waveform editor.
    auto r = getLocalBounds();
    const int width = getWidth();
    const int height = getHeight();

    if (showSidePanels)
    {
        const int top = juce::jmin (height, mappingEditorPresetBarHeight);

        for (auto* panel : std::initializer_list<juce::Component*>{ &presetManager, &propertiesMenu })
        {
            // A panel that sits in another parent is taken back; one that is still here only has
            // to be shown again.
            if (panel->getParentComponent() != this)
                addAndMakeVisible (panel);
            else
                panel->setVisible (true);
        }

        presetManager.setBounds (width - mappingEditorSidePanelWidth, 0, mappingEditorSidePanelWidth, top);
        propertiesMenu.setBounds (width - mappingEditorSidePanelWidth, top, mappingEditorSidePanelWidth,
                                  height - top);
        // Everything below is laid out to the left of the panels. On a page narrower than 350
        // pixels the full width is cut off and nothing remains.
        r.removeFromRight (juce::jmin (width, mappingEditorSidePanelWidth));
    }
    else
    {
        // The dock may have taken them; only those still here are hidden.
        for (auto* panel : std::initializer_list<juce::Component*>{ &presetManager, &propertiesMenu })
            if (panel->getParentComponent() == this)
                panel->setVisible (false);
    }

    layerTabs.setBounds (r.removeFromTop (28));
    midiMonitor.setBounds (r.removeFromTop (25));

    {
        auto row = r.removeFromTop (30);
        zoomInButton.setBounds (row.removeFromLeft (35));
        zoomOutButton.setBounds (row.removeFromLeft (35));
        zoomResetButton.setBounds (row.removeFromLeft (50));
        centreButton.setBounds (row.removeFromLeft (60));
    }

    {
        // The share is 55 percent of the whole page, not of what is left, so a low page needs the
        // cap: at height 100 only 17 pixels remain, fewer than the 55 asked for.
        const auto strip = r.removeFromTop (juce::jmin (r.getHeight(), (int) (0.55 * height)));
        keyRange.setBounds (strip.getX() + 2, strip.getY() + 2, juce::jmax (0, strip.getWidth() - 4),
                            juce::jmax (0, strip.getHeight() - 4));
    }

    {
        // The widths and gaps add up to 564 pixels. removeFromLeft hands out no more than is left,
        // so on a narrower page the buttons at the right end shrink, down to nothing.
        auto row = r.removeFromTop (30);
        selectAllButton.setBounds (row.removeFromLeft (65));
        deselectButton.setBounds (row.removeFromLeft (55));
        deleteButton.setBounds (row.removeFromLeft (50));
        row.removeFromLeft (10);
        transposeDownOctaveButton.setBounds (row.removeFromLeft (35));
        transposeDownButton.setBounds (row.removeFromLeft (30));
        transposeDownTwoButton.setBounds (row.removeFromLeft (30));
        transposeUpTwoButton.setBounds (row.removeFromLeft (30));
        transposeUpButton.setBounds (row.removeFromLeft (30));
        transposeUpOctaveButton.setBounds (row.removeFromLeft (35));
        row.removeFromLeft (10);
        autoMapButton.setBounds (row.removeFromLeft (70));
        row.removeFromLeft (6);
        resetFXButton.setBounds (row.removeFromLeft (108));
    }

    // The list stays built for its row commands, but this layout does not show it.
    sampleList.setVisible (false);
    sampleList.setBounds (0, 0, 0, 0);

    if (advancedSampleEditor != nullptr)
        advancedSampleEditor->setBounds (r);
}

void MappingEditor::paintOverChildren (juce::Graphics& g)
{
    if (! dropHighlight)
        return;

    // Drawn after the children, as the frame and text would otherwise be hidden beneath them.
    g.setColour (mappingEditorAccent);
    g.drawRect (getLocalBounds(), 5);
    g.setFont (28.0f);
    g.drawText ("DRAG SAMPLES INTO MAPPING EDITOR", getLocalBounds(), juce::Justification::centred, false);
}

//==============================================================================
// Drag and drop

void MappingEditor::setDropHighlight (bool shouldHighlight)
{
    dropHighlight = shouldHighlight;
    repaint();
}

// One matching file is enough to accept the whole drag, so filesDropped may also receive files of
// other types and passes them on.
bool MappingEditor::isInterestedInFileDrag (const juce::StringArray& files)
{
    static const juce::StringArray extensions{ ".wav",  ".wave", ".aiff", ".aif", ".mp3",
                                               ".flac", ".ogg",  ".sfz",  ".sf2", ".sf3" };

    for (const auto& path : files)
    {
        // By hand: a dropped path is not always absolute.
        const auto name = path.replaceCharacter ('\\', '/').fromLastOccurrenceOf ("/", false, false);
        // The extension is compared in lower case and with its dot: "C:\Drums\Kick.WAV" is cut to
        // "Kick.WAV" and then to ".wav". A name without a dot has no extension to compare.
        if (name.containsChar ('.') &&
            extensions.contains (name.fromLastOccurrenceOf (".", true, false).toLowerCase()))
            return true;
    }

    return false;
}

void MappingEditor::fileDragEnter (const juce::StringArray&, int, int) { setDropHighlight (true); }

void MappingEditor::fileDragMove (const juce::StringArray&, int, int) {}

void MappingEditor::fileDragExit (const juce::StringArray&) { setDropHighlight (false); }

void MappingEditor::filesDropped (const juce::StringArray& files, int, int)
{
    setDropHighlight (false);

    // Relative paths are left out, because juce::File needs an absolute one; if none remain, no
    // import starts.
    juce::Array<juce::File> dropped;
    for (const auto& path : files)
        if (juce::File::isAbsolutePath (path))
            dropped.add (juce::File (path));

    if (! dropped.isEmpty())
        importFiles (dropped);
}

bool MappingEditor::isInterestedInDragSource (const SourceDetails& details)
{
    return details.description.toString().startsWith (mappingEditorDragPrefix);
}

void MappingEditor::itemDragEnter (const SourceDetails& details)
{
    if (isInterestedInDragSource (details))
        setDropHighlight (true);
}

void MappingEditor::itemDragMove (const SourceDetails&) {}

void MappingEditor::itemDragExit (const SourceDetails& details)
{
    if (isInterestedInDragSource (details))
        setDropHighlight (false);
}

void MappingEditor::itemDropped (const SourceDetails& details)
{
    // Taken down before the text is looked at, so a drop that is turned away leaves no frame
    // behind.
    setDropHighlight (false);

    const auto text = details.description.toString();
    if (! text.startsWith (mappingEditorDragPrefix))
        return;

    // The first line is only the marker, so fewer than two lines means no paths. The marker
    // followed by two paths gives two files, and blank lines are skipped.
    const auto lines = juce::StringArray::fromLines (text);
    if (lines.size() < 2)
        return;

    juce::StringArray paths;
    for (int i = 1; i < lines.size(); ++i)
        if (lines[i].isNotEmpty())
            paths.add (lines[i]);

    // Joins the route of files dropped from outside, including its test for absolute paths.
    if (! paths.isEmpty())
        filesDropped (paths, 0, 0);
}

//==============================================================================
// Instrument and preset notifications

void MappingEditor::handlePresetListChange()
{
    // Shared by the three preset notifications below. It ends by listening to the preset that is
    // now selected, since layer and sample changes are reported by the preset.
    auto* preset = instrument.getSelectedPreset();
    if (preset == nullptr)
        return;

    refreshSampleComponents();
    loadLayerTabs();
    selectLayer (selectedLayerIndex);
    preset->addListener (this);
}

void MappingEditor::selectedPresetChanged (int) { handlePresetListChange(); }

void MappingEditor::presetRemoved (int) { handlePresetListChange(); }

void MappingEditor::presetOrderChanged() { handlePresetListChange(); }

void MappingEditor::layerNameChanged()
{
    auto* preset = instrument.getSelectedPreset();
    if (preset == nullptr)
        return;

    // Tabs are renamed in place, without a rebuild, so the current tab and the selection stay as
    // they are.
    for (int i = 0; i < layerTabs.getNumTabs(); ++i)
        if (auto* layer = preset->getLayer (i))
            layerTabs.setTabName (i, mappingEditorTabName (*layer, i));
}

void MappingEditor::layerAdded (int layerIndex, int)
{
    auto* preset = instrument.getSelectedPreset();
    auto* layer = preset != nullptr ? preset->getLayer (layerIndex) : nullptr;

    // The tab bar takes no tab without a name; the next full load names it.
    if (layer != nullptr && layer->getLayerName().isNotEmpty())
        layerTabs.addTab (layer->getLayerName(), tabColour, layerIndex);

    // Runs even when no tab was added, because the selection has to keep one entry per layer.
    selection.appendLayer();
}

void MappingEditor::layerRemoved (int formerIndex, int)
{
    layerTabs.removeTab (formerIndex, false);

    // Tab and selection entry go by the same former index; otherwise the layers behind it would
    // show each other's stored samples.
    selection.eraseLayer (formerIndex);

    auto* preset = instrument.getSelectedPreset();
    const int layerCount = preset != nullptr ? preset->getNumLayers() : 0;
    // With the last of three layers current, removing it moves the page to index 1. Without layers
    // the index becomes 0 and selectLayer returns at once.
    selectedLayerIndex = juce::jlimit (0, juce::jmax (0, layerCount - 1), selectedLayerIndex);
    selectLayer (selectedLayerIndex);
}

void MappingEditor::sampleAdded (const juce::File&, std::pair<int, int> position, std::pair<int, int>)
{
    // While a batch is open, only the need for a refresh and the last sample added to the current
    // layer are noted. sampleBatchEnded then refreshes once for the whole batch instead of once
    // per sample.
    if (auto* preset = instrument.getSelectedPreset(); preset != nullptr && preset->isSampleBatchOpen())
    {
        batchRefreshPending = true;
        if (position.first == selectedLayerIndex)
            batchLastAddedSample = position.second;
        return;
    }

    // A sample added to another layer is no index of the current one.
    if (position.first == selectedLayerIndex)
        selectSample (position.second);

    refreshSampleComponents();
}

void MappingEditor::sampleBatchEnded()
{
    // A refresh during the batch clears the flag, so this one runs only when samples have been
    // added since.
    if (batchRefreshPending)
        refreshSampleComponents();
}

void MappingEditor::sampleRemoved (std::pair<int, int>, std::pair<int, int>)
{
    // Read before the refresh, which replaces a stored index that no longer fits with -1.
    const int previous = storedSelection();
    refreshSampleComponents();

    auto* layer = getCurrentLayer();
    // Keeps the selection near its old place: removing index 4 of five samples leaves four, so 3
    // is selected. A previous -1 stays -1, and selectSample then clears the selection.
    if (layer != nullptr && layer->getNumSamples() > 0)
        selectSample (juce::jmax (-1, juce::jmin (previous, layer->getNumSamples() - 1)));
    else
        clearSampleSelection();
}

void MappingEditor::presetStructureChanged()
{
    loadLayerTabs();
    refreshSampleComponents();
    selectLayer (selectedLayerIndex);
}

void MappingEditor::themeChanged() { repaint(); }

//==============================================================================
// Sample rows

void MappingEditor::sampleRowClicked (int sampleIndex) { handleSampleRowClicked (sampleIndex); }

void MappingEditor::removeSampleRequested (int sampleIndex)
{
    // The views follow through sampleRemoved, so nothing is refreshed here.
    if (auto* layer = getCurrentLayer())
        layer->removeSample (sampleIndex);
}

void MappingEditor::moveSampleUpRequested (int sampleIndex)
{
    if (auto* layer = getCurrentLayer())
        layer->moveSampleUp (sampleIndex);
}

void MappingEditor::moveSampleDownRequested (int sampleIndex)
{
    if (auto* layer = getCurrentLayer())
        layer->moveSampleDown (sampleIndex);
}

void MappingEditor::copySampleSettingsRequested (int sampleIndex) { copiedSampleIndex = sampleIndex; }

void MappingEditor::pasteSampleSettingsRequested (int sampleIndex)
{
    auto* layer = getCurrentLayer();
    // A negative index means that nothing was copied since the layer was last selected.
    if (layer == nullptr || copiedSampleIndex < 0)
        return;

    auto* source = layer->getSample (copiedSampleIndex);
    auto* target = layer->getSample (sampleIndex);
    // Both samples must still exist; the copied one may have been removed in the meantime.
    if (source != nullptr && target != nullptr)
        approveSampleSettingsPaste (copiedSampleIndex, sampleIndex, source->getSampleName(),
                                    target->getSampleName());
}

void MappingEditor::resetSampleRequested (int sampleIndex) { resetSampleSettings (sampleIndex); }

void MappingEditor::sampleRowToggled (int sampleIndex) { toggleSampleSelection (sampleIndex); }

void MappingEditor::sampleRangeRequested (int sampleIndex) { selectSampleRange (sampleIndex); }

void MappingEditor::samplesLassoed (const std::vector<int>& sampleIndices, bool addToSelection)
{
    setSampleSelection (sampleIndices, addToSelection);
}

//==============================================================================
// Key map

void MappingEditor::sampleClicked (int sampleIndex)
{
    // Unlike a plain click on a row, clicking the selected sample on the key map keeps it
    // selected.
    selection.clearMulti();
    selectSample (sampleIndex);
}

void MappingEditor::sampleToggled (int sampleIndex) { toggleSampleSelection (sampleIndex); }

void MappingEditor::lassoSelectionChanged (const std::vector<int>& sampleIndices, bool addToSelection)
{
    // An empty lasso deselects everything, unless it was meant to add; then the present selection
    // stays.
    if (! sampleIndices.empty() || addToSelection)
        setSampleSelection (sampleIndices, addToSelection);
    else
        deselectSamples();
}

bool MappingEditor::moveSelectedSamples (int sampleIndex, int keyDelta, int velocityDelta)
{
    // A group move needs at least two samples and the dragged one among them. Otherwise false is
    // returned and the move is left to the caller.
    if (selection.getMulti().size() < 2 || ! selection.isInMulti (sampleIndex))
        return false;

    // Called during a drag also when neither key nor velocity has changed; the layer is then left
    // untouched.
    if (auto* layer = getCurrentLayer(); layer != nullptr && (keyDelta != 0 || velocityDelta != 0))
        moveSamplesKeepingWidths (*layer, selection.getMulti(), keyDelta, velocityDelta);

    // True claims the move for the group even when the step was zero, so the dragged sample is not
    // moved a second time on its own.
    return true;
}
