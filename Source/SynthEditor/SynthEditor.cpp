/*
 * Edits the layers and modules of the selected preset, places template controls in the design and
 * shows the selected control's properties. The preset's ValueTree holds the truth; the layer
 * records and both layer browsers are copies made from it. A browser callback changes the tree and
 * calls requestLayerRefresh, which later runs rebuildLayerList once to remake the records, the
 * browser rows and any lost parameter connections. Until then, methods reach a layer through its
 * record index. New layer and module ids come from two counters that each rebuild lifts above the
 * ids it reads.
 */
#include "SynthEditor/SynthEditor.h"

#include "Common/Services/EditorPanelPaint.h"
#include "Common/Services/ThemeManager.h"
#include "Designer/GUIDesigner.h"
#include "FXEditor/ControlPropertiesSection.h"

#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>
#include <Parameters/ParameterTables.h>
#include <Parameters/TreeValues.h>

namespace
{
// A module's properties with their defaults, in the order they are written.
struct SynthEditorModuleProperty
{
    // Points at one of the IDs constants, which outlive the table, so no Identifier is copied.
    const juce::Identifier* id;
    // The type of the var counts as well as its value: addModuleNode writes it to the node as it
    // is, so a switch starts as a bool and a level as a double.
    juce::var defaultValue;
};

// Only an oscillator looks at presetSynthEnabled, so a new one starts in the state of the preset's
// synth switch. An unknown type gives an empty list, and addModuleNode then writes a node with ids
// but no parameters and no connections.
std::vector<SynthEditorModuleProperty> synthEditorModuleProperties (const juce::String& type,
                                                                    bool presetSynthEnabled)
{
    if (type == "OSC")
        return { { &IDs::synthEnabled, presetSynthEnabled },
                 { &IDs::synthWaveform, 0 },
                 { &IDs::synthPulseWidth, 0.5 },
                 { &IDs::synthDetune, 0.0 },
                 { &IDs::synthUnison, 0 },
                 { &IDs::synthSpread, 0.0 },
                 { &IDs::synthPhase, 0.0 },
                 { &IDs::synthPan, 0.0 } };

    if (type == "LFO")
        return {
            { &IDs::lfoType, 0 }, { &IDs::lfoRate, 2.0 }, { &IDs::lfoDepth, 50.0 }, { &IDs::lfoRouting, 1 }
        };

    if (type == "ARP")
        return { { &IDs::arpEnabled, false }, { &IDs::arpMode, 0 },   { &IDs::arpSpeed, 4.0 },
                 { &IDs::arpOctaves, 1 },     { &IDs::arpGate, 0 },   { &IDs::arpSwing, 0.0 },
                 { &IDs::arpSteps, 8 },       { &IDs::arpPattern, 0 } };

    return {};
}

// "synthPulseWidth" -> "_pulseWidth": the property without its module prefix.
juce::String synthEditorConnectionSuffix (const juce::String& property)
{
    // The first matching prefix wins and the comparison is case-sensitive. "lfoRate" becomes
    // "_rate"; a name with none of the prefixes keeps its spelling, so "gain" becomes "_gain".
    for (const char* prefix : { "synth", "lfo", "arp" })
    {
        if (property.startsWith (prefix))
        {
            auto rest = property.substring ((int) strlen (prefix));
            // Only the first letter is lowered, so the inner capital of "pulseWidth" stays.
            return "_" + rest.substring (0, 1).toLowerCase() + rest.substring (1);
        }
    }

    return "_" + property;
}

// The number after "layer_", or -1.
int synthEditorLayerNumber (const juce::String& layerId)
{
    // "layer_12" gives 12. Text that is not a number after the prefix gives 0 and not -1, because
    // getIntValue reads it as 0.
    if (! layerId.startsWith ("layer_"))
        return -1;

    return layerId.substring (6).getIntValue();
}

// The number that ends a moduleId ("OSC_layer_3_7" -> 7), or -1.
int synthEditorModuleNumber (const juce::String& moduleId)
{
    // Without an underscore fromLastOccurrenceOf returns the whole string, so a plain "7" also
    // gives 7. An id that ends in "_" or in letters gives -1, which becomes 0 after the + 1 in
    // rebuildLayerList and so cannot raise a counter that is already at 0 or above.
    const auto tail = moduleId.fromLastOccurrenceOf ("_", false, false);
    if (tail.isEmpty() || ! tail.containsOnly ("0123456789"))
        return -1;

    return tail.getIntValue();
}

// Tells modules from the other children a layer can have, such as SAMPLE nodes, which deleteLayer
// keeps and the browsers' module lists leave out.
bool synthEditorIsModule (const juce::ValueTree& node)
{
    return node.hasType (IDs::OSC) || node.hasType (IDs::LFO) || node.hasType (IDs::ARP);
}
} // namespace

/** A control a template places: knob or fader, caption, link id and position. */
struct SynthEditor::TemplateControl
{
    // True places a fader, false a knob.
    bool fader;
    const char* caption;
    const char* linkID;
    // Handed to the designer unchanged, as the position of the new control.
    int x, y;
};

// The order matters towards the end: the callbacks, settingsPanel and guiTree must be set before
// the first rebuildLayerList and showSectionProperties, which use them. The designer may be null;
// the page then works on the preset alone.
SynthEditor::SynthEditor (InstrumentParameters& instrumentToUse, GUIDesigner* designerToUse)
    : instrument (instrumentToUse)
    , designer (designerToUse)
    , dockLayerBrowser (std::make_unique<LayerBrowser>())
{
    // Promises JUCE that paint covers the whole area, so nothing behind this page is drawn. A
    // paint that left gaps would show stale pixels.
    setOpaque (true);
    layerTabs.addTab ("Layers", juce::Colours::transparentBlack, &layerBrowser, false);
    addAndMakeVisible (layerTabs);

    // Both browsers get the same callbacks and the same connection manager, so an edit in either
    // one takes the same path and shows up in both after the refresh.
    bindLayerBrowser (layerBrowser);
    bindLayerBrowser (*dockLayerBrowser);
    layerBrowser.connectionManager = &connections;
    dockLayerBrowser->connectionManager = &connections;

    // A null component means that the selection was cleared; the "OSC" section then empties the
    // settings panel.
    canvas.onComponentSelected = [this] (CenterCanvas::PlacedComponent* component)
    {
        if (component != nullptr)
            showSelectedComponentProperties (component);
        else
            showSectionProperties ("OSC");
    };
    canvas.onComponentAdded = [this] (CenterCanvas::PlacedComponent* component)
    { showSelectedComponentProperties (component); };

    templateChooser.addItem ("Synth Template", 1);
    templateChooser.addItem ("Sample Template", 2);
    templateChooser.addItem ("FX Template", 3);
    // A ComboBox reports only a changed selection, so applying the same template twice in a row
    // takes the matching button.
    templateChooser.onChange = [this]
    {
        switch (templateChooser.getSelectedId())
        {
            case 1:
                applySynthTemplate();
                break;
            case 2:
                applySampleTemplate();
                break;
            case 3:
                applyFXTemplate();
                break;
            default:
                break;
        }
    };
    addAndMakeVisible (templateChooser);

    synthTemplateButton.onClick = [this] { applySynthTemplate(); };
    sampleTemplateButton.onClick = [this] { applySampleTemplate(); };
    fxTemplateButton.onClick = [this] { applyFXTemplate(); };
    addAndMakeVisible (synthTemplateButton);
    addAndMakeVisible (sampleTemplateButton);
    addAndMakeVisible (fxTemplateButton);

    addAndMakeVisible (canvas);
    settingsPanel = std::make_unique<juce::PropertyPanel> ("Synth Settings");

    ThemeManager::getInstance().addListener (this);
    instrument.getState().addListener (this);
    if (designer != nullptr)
    {
        // JUCE ties a listener to the ValueTree object it was added to, not to the shared node.
        // The member copy therefore has to stay for as long as the page wants to hear of changes.
        guiTree = designer->getGuiTree();
        guiTree.addListener (this);
    }

    rebuildLayerList();
    showSectionProperties ("OSC");
}

SynthEditor::~SynthEditor()
{
    // The instrument is used here, so it has to outlive this page. Without a designer guiTree was
    // never listened to, and removing the listener does nothing.
    ThemeManager::getInstance().removeListener (this);
    instrument.getState().removeListener (this);
    guiTree.removeListener (this);
}

// The layer index the browser passes is used as an index into layers, so the browser's rows and
// the records have to be in the same order; rebuildLayerList fills both in one loop. The three row
// factories capture nothing and depend only on the module node.
void SynthEditor::bindLayerBrowser (LayerBrowser& browser)
{
    browser.onLayerAdded = [this] (const juce::String& name) { addLayer (name); };
    browser.onLayerDeleted = [this] (int index) { deleteLayer (index); };
    browser.onModuleAddedToLayer = [this] (int index, const juce::String& type)
    { addModuleNode (index, type); };
    browser.onModuleDeletedFromLayer = [this] (int index, const juce::String& moduleId)
    { removeModuleFromLayer (index, moduleId); };
    browser.onCreateOSCComponents = [] (const juce::ValueTree& m)
    { return createOscillatorModuleProperties (m); };
    browser.onCreateLFOComponents = [] (const juce::ValueTree& m) { return createLFOModuleProperties (m); };
    browser.onCreateARPComponents = [] (const juce::ValueTree& m) { return createArpModuleProperties (m); };
}

// Returns an invalid tree when no preset is selected. Callers test isValid or rely on an invalid
// tree having no children and returning default property values.
juce::ValueTree SynthEditor::getSelectedPresetTree() const
{
    if (auto* preset = instrument.getSelectedPreset())
        return preset->getState();

    return {};
}

// An index out of range gives a null record and so an invalid tree, which callers take as "no such
// layer".
juce::ValueTree SynthEditor::getLayerNode (int layerIndex) const
{
    if (auto* record = layers[layerIndex])
        return record->layerTree;

    return {};
}

// Returns the new record, or null without a selected preset or when the model appended no LAYER
// node. The layers array owns the record, and the next rebuildLayerList deletes it, so the pointer
// must not be kept.
SynthEditor::LayerRecord* SynthEditor::addLayer (const juce::String& name)
{
    auto* preset = instrument.getSelectedPreset();
    if (preset == nullptr)
        return nullptr;

    // Through the model, so that the layer gets a numeric id no other layer has.
    const auto presetTree = preset->getState();
    // The new node is found by position: with 3 children before the call it is expected at index
    // 3.
    const int childrenBefore = presetTree.getNumChildren();
    preset->addLayer();

    auto layer = presetTree.getChild (childrenBefore);
    if (! layer.hasType (IDs::LAYER))
        return nullptr;

    // The record is added now and not left to the refresh, so that a caller such as
    // ensureModuleForLinkID can reach the layer by its index at once.
    auto* record = layers.add (new LayerRecord());
    record->layerId = "layer_" + juce::String (nextLayerNumber++);
    record->layerName = name;
    record->layerTree = layer;
    record->propertyPanel = std::make_unique<juce::PropertyPanel> (name);

    // The id and name go on the node too, because rebuildLayerList reads them back from there when
    // it remakes the record.
    layer.setProperty (IDs::layerId, record->layerId, nullptr);
    layer.setProperty (IDs::layerName, name, nullptr);
    layer.setProperty (IDs::layerIndex, layers.size() - 1, nullptr);

    requestLayerRefresh();
    return record;
}

// Removes the layer's node, or only its modules when it holds samples, and then makes sure that
// the preset still has a layer and that its synth switch fits what is left.
void SynthEditor::deleteLayer (int layerIndex)
{
    auto* record = layers[layerIndex];
    if (record == nullptr)
        return;

    bool kept = false;
    auto presetTree = getSelectedPresetTree();

    if (presetTree.isValid())
    {
        auto layer = record->layerTree;
        // A node that has already left this preset, or belongs to another one, is not touched;
        // only its record goes.
        if (layer.getParent() == presetTree)
        {
            bool hasSamples = false;
            for (const auto& child : layer)
                hasSamples = hasSamples || child.hasType (IDs::SAMPLE);

            // A layer with samples keeps them: only its modules go.
            if (hasSamples)
            {
                // Counts down so that a removal does not shift the children still to be visited.
                for (int i = layer.getNumChildren(); --i >= 0;)
                    if (synthEditorIsModule (layer.getChild (i)))
                        layer.removeChild (i, nullptr);

                kept = true;
            }
            else
            {
                presetTree.removeChild (layer, nullptr);
            }
        }

        // Runs after the removal, so it sees whether that was the last layer. A layer it adds has
        // no record until the refresh.
        ensureSampleLayer();
    }

    // Deletes the record, so it must not be used below this line. A layer that kept its samples
    // keeps its record as well.
    if (! kept)
        layers.remove (layerIndex);

    disableSynthWhenNoOscillator();
    requestLayerRefresh();
}

// Does nothing as soon as one LAYER child exists. Otherwise it appends a default layer under a
// fresh "layer_" id, so that deleting the last layer does not leave the preset without one.
void SynthEditor::ensureSampleLayer()
{
    auto presetTree = getSelectedPresetTree();
    if (! presetTree.isValid() || presetTree.getChildWithName (IDs::LAYER).isValid())
        return;

    auto layer = createDefaultLayerState (0, "Sample Layer");
    layer.setProperty (IDs::layerId, "layer_" + juce::String (nextLayerNumber++), nullptr);
    presetTree.appendChild (layer, nullptr);
}

// Switches the preset's synth off only when no layer has an OSC child. It has to run after a
// removal, or it would still find the oscillator that is about to go.
void SynthEditor::disableSynthWhenNoOscillator()
{
    auto presetTree = getSelectedPresetTree();
    if (! presetTree.isValid())
        return;

    for (const auto& layer : presetTree)
        if (layer.hasType (IDs::LAYER) && layer.getChildWithName (IDs::OSC).isValid())
            return;

    presetTree.setProperty (IDs::synthEnabled, false, KUndoManager::getInstance());
}

// Builds the module completely before appending it, then registers one connection per parameter.
// With type "LFO", layer id "layer_2" and counter 5 the module id is "LFO_layer_2_5", and its
// lfoRate connects to "LFO_layer_2_5_rate".
void SynthEditor::addModuleNode (int layerIndex, const juce::String& moduleType)
{
    auto layer = getLayerNode (layerIndex);
    if (! layer.isValid())
        return;

    const auto layerId = layer.getProperty (IDs::layerId, "layer_" + juce::String (layerIndex)).toString();
    const auto moduleId = moduleType + "_" + layerId + "_" + juce::String (nextModuleNumber++);
    // Read as a number and compared with 0.5, so a switch stored as a bool and one stored as 0.0
    // or 1.0 both work.
    const bool presetSynthEnabled =
        (double) getSelectedPresetTree().getProperty (IDs::synthEnabled, 0.0) > 0.5;

    juce::ValueTree module (moduleType);
    module.setProperty (IDs::moduleId, moduleId, nullptr);
    module.setProperty (IDs::layerId, layerId, nullptr);

    const auto moduleProperties = synthEditorModuleProperties (moduleType, presetSynthEnabled);
    for (const auto& property : moduleProperties)
        module.setProperty (*property.id, property.defaultValue, nullptr);

    // Appended only now, so that listeners of the preset tree see one finished module and not a
    // series of half-filled ones.
    layer.appendChild (module, nullptr);

    // arpEnabled is written to the node like the others but gets no connection.
    for (const auto& property : moduleProperties)
        if (*property.id != IDs::arpEnabled)
            connections.addConnection (layerIndex, property.id->toString(), moduleId,
                                       moduleId + synthEditorConnectionSuffix (property.id->toString()));

    requestLayerRefresh();
}

// Removes the first child with this id and returns at once, since the child indices have shifted
// by then. An unknown id changes nothing and asks for no refresh.
void SynthEditor::removeModuleFromLayer (int layerIndex, const juce::String& moduleId)
{
    auto layer = getLayerNode (layerIndex);
    if (! layer.isValid())
        return;

    for (int i = 0; i < layer.getNumChildren(); ++i)
    {
        if (layer.getChild (i).getProperty (IDs::moduleId, "").toString() == moduleId)
        {
            layer.removeChild (i, nullptr);
            disableSynthWhenNoOscillator();
            requestLayerRefresh();
            return;
        }
    }
}

// Remakes the records, both browsers and the two id counters from the tree. All earlier
// LayerRecord pointers are invalid afterwards. With no preset selected the lists end up empty.
void SynthEditor::rebuildLayerList()
{
    // Each browser lays its rows out once, when the list is complete.
    const LayerBrowser::ScopedLayoutHold holdPage (layerBrowser), holdDock (*dockLayerBrowser);

    layers.clear();
    layerBrowser.clearLayers();
    dockLayerBrowser->clearLayers();

    // Loaded module ids are not given out again, in any preset.
    for (const auto& anyPreset : instrument.getState())
        for (const auto& layer : anyPreset)
            if (layer.hasType (IDs::LAYER))
                for (const auto& module : layer)
                    if (synthEditorIsModule (module))
                        nextModuleNumber = juce::jmax (
                            nextModuleNumber, synthEditorModuleNumber (module[IDs::moduleId].toString()) + 1);

    const auto presetTree = getSelectedPresetTree();

    for (int i = 0; i < presetTree.getNumChildren(); ++i)
    {
        const auto child = presetTree.getChild (i);
        if (! child.hasType (IDs::LAYER))
            continue;

        // Records exist for LAYER children only, so a record's index is its place among the
        // layers, which is not always the node's child index i.
        auto* record = layers.add (new LayerRecord());
        // The fallback id and name go into the record only; the node is left as it was loaded.
        record->layerId = child.getProperty (IDs::layerId, "layer_" + juce::String (i)).toString();
        record->layerName = child.getProperty (IDs::layerName, "Layer " + juce::String (i)).toString();
        record->layerTree = child;
        record->propertyPanel = std::make_unique<juce::PropertyPanel> (record->layerName);

        juce::Array<juce::ValueTree> modules;
        for (const auto& module : child)
            if (synthEditorIsModule (module))
                modules.add (module);

        layerBrowser.addLayerFromState (record->layerName, child, modules);
        dockLayerBrowser->addLayerFromState (record->layerName, child, modules);

        // Keeps the next id above those in use: with "layer_0" and "layer_4" loaded, the counter
        // is at least 5. It never goes down, so switching presets does not reset it.
        if (record->layerId.startsWith ("layer_"))
            nextLayerNumber = juce::jmax (nextLayerNumber, synthEditorLayerNumber (record->layerId) + 1);
    }

    // Comes last because it collects the module ids from the finished records.
    readdDesignConnections();
}

// Registers connections again from the link ids saved in the design, for instance after loading.
// From "layer_0_OSC_layer_3_7_synthPan|knob1" it takes index 0, module "OSC_layer_3_7", parameter
// "synthPan" and control "knob1". Links that do not parse or name an unknown module are passed
// over.
void SynthEditor::readdDesignConnections()
{
    if (! guiTree.isValid())
        return;

    // Every moduleId of the preset, longest first so that a longer id wins over its prefix.
    juce::StringArray moduleIds;
    for (const auto* record : layers)
        for (const auto& module : record->layerTree)
            if (synthEditorIsModule (module) && module[IDs::moduleId].toString().isNotEmpty())
                moduleIds.addIfNotAlreadyThere (module[IDs::moduleId].toString());

    std::sort (moduleIds.begin(), moduleIds.end(),
               [] (const juce::String& a, const juce::String& b) { return a.length() > b.length(); });

    for (const auto& control : guiTree)
    {
        // A connection that is already active is left alone, so repeated rebuilds do not register
        // it again.
        const auto linkID = control[IDs::linkID].toString();
        if (! linkID.startsWith ("layer_") || connections.readParameterConnection (linkID).active)
            continue;

        // "layer_" + index + "_" + (module id or "global") + "_" + parameter, then "|" + control.
        const auto body = linkID.upToFirstOccurrenceOf ("|", false, false);
        // Empty when the link has no "|" part; body is then the whole link.
        const auto guiComponentID = linkID.fromFirstOccurrenceOf ("|", false, false);
        const auto afterLayer = body.substring (6);
        const auto indexText = afterLayer.upToFirstOccurrenceOf ("_", false, false);
        if (indexText.isEmpty() || ! indexText.containsOnly ("0123456789"))
            continue;

        const auto scoped = afterLayer.fromFirstOccurrenceOf ("_", false, false);
        juce::String moduleId, parameterID;

        // A global parameter belongs to no module, so moduleId stays empty. 7 is the length of
        // "global_".
        if (scoped.startsWith ("global_"))
        {
            parameterID = scoped.substring (7);
        }
        else
        {
            for (const auto& id : moduleIds)
            {
                // The underscore is part of the test, so "OSC_1" does not match a link to
                // "OSC_12".
                if (scoped.startsWith (id + "_"))
                {
                    moduleId = id;
                    parameterID = scoped.substring (id.length() + 1);
                    break;
                }
            }

            if (moduleId.isEmpty())
                continue;
        }

        if (parameterID.isNotEmpty())
            connections.addConnection (indexText.getIntValue(), parameterID, moduleId, guiComponentID);
    }
}

// Joins several requests into one rebuild on a later message loop turn. This also lets a browser
// callback return before its rows are cleared and built again.
void SynthEditor::requestLayerRefresh()
{
    // exchange returns the former value: the first caller reads 0 and posts the rebuild, later
    // ones read 1 and leave it to that one.
    if (layerRefreshPending.exchange (1) == 1)
        return;

    juce::Component::SafePointer<SynthEditor> page (this);
    juce::MessageManager::callAsync (
        [page]
        {
            // The page may have been deleted while the message was waiting; the SafePointer is
            // null then.
            if (page == nullptr)
                return;

            // Cleared before the rebuild, so that a request made during it posts another one and
            // is not lost.
            page->layerRefreshPending.store (0);
            page->rebuildLayerList();
        });
}

// Makes sure that the module a linked control needs exists and is switched on, creating the first
// layer if necessary. The type follows from the prefix: "arpSpeed" needs an ARP, "lfoRate" an LFO,
// "synthPan" an OSC. Other links change nothing.
void SynthEditor::ensureModuleForLinkID (const juce::String& linkID)
{
    auto* preset = instrument.getSelectedPreset();
    if (preset == nullptr || linkID.isEmpty() || linkID.startsWithIgnoreCase ("drum:"))
        return;

    juce::String type;
    if (linkID.startsWith ("arp"))
        type = "ARP";
    else if (linkID.startsWith ("lfo"))
        type = "LFO";
    else if (linkID.startsWith ("synth"))
        type = "OSC";
    else
        return;

    auto presetTree = preset->getState();

    if (type == "ARP")
    {
        presetTree.setProperty (IDs::arpEnabled, true, nullptr);
        preset->setArpEnabled (true);
    }

    // An LFO does not turn the synth on; the arpeggiator and the oscillator do.
    if (type == "ARP" || type == "OSC")
        presetTree.setProperty (IDs::synthEnabled, true, nullptr);

    if (layers.isEmpty())
        addLayer ("Sequencer");

    // Looked up again because addLayer may just have created it, or may have failed and left no
    // layer at all.
    auto layer = getLayerNode (0);
    if (! layer.isValid())
        return;

    if (! layer.getChildWithName (type).isValid())
        addModuleNode (0, type);

    // Runs after the module was added, because a new ARP starts with arpEnabled false. It also
    // switches on the ones that were already in the layer.
    if (type == "ARP")
        for (auto child : layer)
            if (child.hasType (IDs::ARP))
                child.setProperty (IDs::arpEnabled, true, nullptr);
}

// Writes one parameter of the module with this id and shows the new value in both browsers and the
// layer's panel. Returns false, with nothing changed, when the layer, the module or the property
// does not exist.
bool SynthEditor::setLayerModuleParameter (int layerIndex, const juce::String& parameterID, float value,
                                           const juce::String& moduleInstanceID)
{
    auto layer = getLayerNode (layerIndex);
    if (! layer.isValid() || parameterID.isEmpty())
        return false;

    for (auto module : layer)
    {
        if (module[IDs::moduleId].toString() != moduleInstanceID)
            continue;

        const juce::Identifier property (parameterID);
        // Only properties the module already has are written, so a misspelt parameter cannot add a
        // new one to the saved state.
        if (! module.hasProperty (property))
            return false;

        const int index = getParameterIndex (parameterID);
        // Switches are stored as bool: 0.7 becomes true, while exactly 0.5 becomes false. The
        // index is checked first because an unknown name may have no entry in the parameter table.
        if (index >= 0 && index < kPresetParameterCount && getParameterKind (index) == kParameterKindSwitch)
            module.setProperty (property, value > 0.5f, nullptr);
        else
            module.setProperty (property, (double) value, nullptr);

        layerBrowser.updateModuleParameter (parameterID, value, moduleInstanceID);
        dockLayerBrowser->updateModuleParameter (parameterID, value, moduleInstanceID);
        refreshLayerModulePanel (layerIndex);
        return true;
    }

    return false;
}

juce::Array<juce::PropertyComponent*>
SynthEditor::createOscillatorModuleProperties (const juce::ValueTree& module)
{
    return ModulePropertySections::createOscillatorRows (module);
}

juce::Array<juce::PropertyComponent*> SynthEditor::createLFOModuleProperties (const juce::ValueTree& module)
{
    return ModulePropertySections::createLFORows (module);
}

juce::Array<juce::PropertyComponent*> SynthEditor::createArpModuleProperties (const juce::ValueTree& module)
{
    return ModulePropertySections::createArpRows (module);
}

juce::Array<juce::PropertyComponent*> SynthEditor::createSynthComponentsProperties()
{
    return ModulePropertySections::createSynthComponentsRows();
}

// Refills the panel from the layer's node, so the node must already hold the new value. An index
// without a record is ignored.
void SynthEditor::refreshLayerModulePanel (int layerIndex)
{
    auto* record = layers[layerIndex];

    if (record == nullptr || record->propertyPanel == nullptr)
        return;

    ModulePropertySections::fillLayerModulePanel (*record->propertyPanel, record->layerTree);
}

//==============================================================================
void SynthEditor::applySynthTemplate()
{
    // The first flag asks for a layer with an oscillator, the second is the preset's new
    // synthEnabled value.
    applyTemplate ("Apply Synth Template", true, true,
                   { { false, "Waveform", "synthWaveform", 100, 100 },
                     { false, "Attack", "attack", 200, 100 },
                     { false, "Decay", "decay", 300, 100 },
                     { false, "Sustain", "sustain", 100, 200 },
                     { false, "Release", "release", 200, 200 },
                     { false, "Cutoff", "filterCutoff", 300, 200 },
                     { true, "Volume", "gain", 400, 100 } },
                   "OSC");
}

void SynthEditor::applySampleTemplate()
{
    applyTemplate ("Apply Sample Template", false, false,
                   { { false, "Attack", "attack", 100, 100 },
                     { false, "Decay", "decay", 200, 100 },
                     { false, "Sustain", "sustain", 300, 100 },
                     { false, "Release", "release", 100, 200 },
                     { true, "Volume", "gain", 200, 200 } },
                   "OSC");
}

void SynthEditor::applyFXTemplate()
{
    applyTemplate ("Apply FX Template", false, false,
                   { { false, "Drive", "drive", 100, 100 },
                     { false, "Filter", "filterCutoff", 200, 100 },
                     { true, "Output", "gain", 300, 100 } },
                   "COMP");
}

// Replaces the preset's children and, when the designer placed any controls, the design's
// components. The order is fixed: designer adds, undo step, preset, design, then the rebuild from
// the finished trees.
void SynthEditor::applyTemplate (const juce::String& stepName, bool synthLayer, bool synthEnabled,
                                 std::initializer_list<TemplateControl> controls, const juce::String& section)
{
    auto* undo = KUndoManager::getInstance();

    // The designer's template adds clear the undo history, so they run first; their nodes are
    // then taken out and appended again inside this template's step, so that one undo takes
    // back the whole template, the former design's components included.
    juce::Array<juce::ValueTree> placed;
    auto* view = designer != nullptr ? designer->getGUIView() : nullptr;

    if (view != nullptr && guiTree.isValid())
    {
        // Marks where the new controls begin: with 4 nodes before and 7 added, the loop below
        // takes out indices 10 down to 4.
        const int before = guiTree.getNumChildren();
        for (const auto& control : controls)
        {
            if (control.fader)
                designer->addFader (control.x, control.y, control.linkID, control.caption);
            else
                designer->addKnob (control.x, control.y, control.linkID, control.caption);
        }

        for (int i = guiTree.getNumChildren(); --i >= before;)
        {
            // Walking backwards and inserting at the front keeps the controls in the order they
            // were placed.
            placed.insert (0, guiTree.getChild (i));
            guiTree.removeChild (i, nullptr);
        }
    }

    auto presetTree = getSelectedPresetTree();
    const bool hasPreset = presetTree.isValid();

    // Opened only when something will change, so that no empty step lands in the undo history.
    if (hasPreset || ! placed.isEmpty())
        beginUndoTransaction (stepName);

    if (hasPreset)
    {
        while (presetTree.getNumChildren() > 0)
            presetTree.removeChild (0, undo);

        presetTree.setProperty (IDs::synthEnabled, synthEnabled, undo);

        if (synthLayer)
        {
            presetTree.setProperty (IDs::synthWaveform, 1, undo);
            presetTree.setProperty (IDs::attack, 0.01, undo);
            presetTree.setProperty (IDs::decay, 0.2, undo);
            presetTree.setProperty (IDs::sustain, 0.8, undo);
            presetTree.setProperty (IDs::release, 0.4, undo);

            // The layer and oscillator properties need no undo manager, as the nodes are not in
            // the preset yet; undoing the append takes them out whole.
            juce::ValueTree layer (IDs::LAYER);
            layer.setProperty (IDs::layerName, "Synth Layer", nullptr);
            layer.setProperty (IDs::layerId, "layer_" + juce::String (nextLayerNumber++), nullptr);

            juce::ValueTree osc (IDs::OSC);
            // This id has no layer part, but it still ends in the counter's number, which
            // rebuildLayerList can read back.
            osc.setProperty (IDs::moduleId, "OSC_" + juce::String (nextModuleNumber++), nullptr);
            osc.setProperty (IDs::synthEnabled, true, nullptr);
            osc.setProperty (IDs::synthWaveform, 1, nullptr);
            osc.setProperty (IDs::synthPulseWidth, 0.5, nullptr);
            osc.setProperty (IDs::synthDetune, 0.0, nullptr);
            osc.setProperty (IDs::synthUnison, 0, nullptr);
            osc.setProperty (IDs::synthSpread, 0.0, nullptr);
            osc.setProperty (IDs::synthPhase, 0.0, nullptr);
            osc.setProperty (IDs::synthPan, 0.0, nullptr);

            layer.appendChild (osc, undo);
            presetTree.appendChild (layer, undo);
        }
    }

    // Without placed controls the existing design stays as it is.
    if (! placed.isEmpty())
    {
        // The images, layer list and fonts are no components of the design.
        for (int i = guiTree.getNumChildren(); --i >= 0;)
            if (! isGuiBookkeepingNode (guiTree.getChild (i)))
                guiTree.removeChild (i, undo);

        for (auto& node : placed)
            guiTree.appendChild (node, undo);
    }

    // Called directly and not through requestLayerRefresh, so that the records match the new tree
    // before this method returns.
    rebuildLayerList();
    showSectionProperties (section);
}

// Only "COMP" with a selected preset fills the panel; any other name, "OSC" included, just empties
// it. settingsPanel must already exist.
void SynthEditor::showSectionProperties (const juce::String& sectionName)
{
    settingsPanel->clear();

    if (sectionName == "COMP" && getSelectedPresetTree().isValid())
        settingsPanel->addSection ("COMPONENTS", createSynthComponentsProperties(), true);
}

// Hears property changes from both the instrument's tree and the design, and reacts only to
// selectedComp. A value of 0 or less means no selection.
void SynthEditor::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (property != IDs::selectedComp)
        return;

    const int selected = tree[IDs::selectedComp];

    if (selected <= 0)
    {
        showSectionProperties ("OSC");
        return;
    }

    settingsPanel->clear();

    if (designer == nullptr)
        return;

    // An id without a matching control leaves the panel empty.
    if (auto control = ControlPropertiesSection::findSelectedControl (guiTree, selected); control.isValid())
        settingsPanel->addSection (control[IDs::guiType].toString() + " - PROPERTIES",
                                   createControlPropertiesSection (control), true);
}

void SynthEditor::showSelectedComponentProperties (CenterCanvas::PlacedComponent* component)
{
    settingsPanel->clear();

    if (component == nullptr)
        return;

    // The rows are built from a ValueTree, so a control placed on the canvas is first described as
    // one.
    const auto description = ControlPropertiesSection::describePlacedControl (*component);

    settingsPanel->addSection (component->componentName + " - PROPERTIES",
                               createControlPropertiesSection (description), true);
}

// The rows are raw pointers that nobody owns yet; PropertyPanel::addSection takes ownership, so
// each result has to go to one panel only.
juce::Array<juce::PropertyComponent*>
SynthEditor::createControlPropertiesSection (const juce::ValueTree& node)
{
    return ControlPropertiesSection::createRows (node, -1, &connections, buildLayerModuleList());
}

std::vector<CategorizedChoicePropertyComponent::LayerDescriptor> SynthEditor::buildLayerModuleList() const
{
    std::vector<CategorizedChoicePropertyComponent::LayerDescriptor> list;

    // A position without a record is skipped but still counts.
    for (int i = 0; i < layers.size(); ++i)
        if (const auto* record = layers.getUnchecked (i))
            list.push_back (
                ControlPropertiesSection::describeLayer (record->layerName, i, record->layerTree));

    return list;
}

// 0 is the synth button and 1 the sample button; any other index gives the FX button.
juce::TextButton& SynthEditor::getTemplateButton (int index) noexcept
{
    return index == 0 ? synthTemplateButton : (index == 1 ? sampleTemplateButton : fxTemplateButton);
}

void SynthEditor::resized()
{
    auto bounds = getLocalBounds();
    auto toolbar = bounds.removeFromTop (juce::jmin (44, bounds.getHeight()));

    const auto place = [] (juce::Component& c, juce::Rectangle<int> area) { c.setBounds (area.reduced (2)); };

    // The chooser takes a third of the bar and the buttons share the rest: at a width of 900 that
    // is 300 for the chooser and 200 for each button, before the margin of 2.
    place (templateChooser, toolbar.removeFromLeft (toolbar.getWidth() / 3));
    const int third = toolbar.getWidth() / 3;
    place (synthTemplateButton, toolbar.removeFromLeft (third));
    place (sampleTemplateButton, toolbar.removeFromLeft (juce::jmin (third, toolbar.getWidth())));
    // Takes what is left, so the pixels lost to the integer division end up here.
    place (fxTemplateButton, toolbar);

    // The layer tabs take space only while they are a child of this page; otherwise the canvas
    // gets the full width.
    if (layerTabs.getParentComponent() == this)
        layerTabs.setBounds (bounds.removeFromLeft (juce::jmin (280, bounds.getWidth())));

    canvas.setBounds (bounds);
}

void SynthEditor::paint (juce::Graphics& g) { paintEditorPanelBackground (g); }
