#include "SynthEditor/SynthEditor.h"

#include <Parameters/Identifiers.h>
#include <Parameters/ParameterTables.h>

namespace
{
// A module's properties with their defaults, in the order they are written.
struct SynthEditorModuleProperty
{
    const juce::Identifier* id;
    juce::var defaultValue;
};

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
    for (const char* prefix : { "synth", "lfo", "arp" })
    {
        if (property.startsWith (prefix))
        {
            auto rest = property.substring ((int) strlen (prefix));
            return "_" + rest.substring (0, 1).toLowerCase() + rest.substring (1);
        }
    }

    return "_" + property;
}

// The number after "layer_", or -1.
int synthEditorLayerNumber (const juce::String& layerId)
{
    if (! layerId.startsWith ("layer_"))
        return -1;

    return layerId.substring (6).getIntValue();
}
} // namespace

SynthEditor::SynthEditor (InstrumentParameters& instrumentToUse, GUIDesigner* designerToUse)
    : instrument (instrumentToUse)
    , designer (designerToUse)
    , dockLayerBrowser (std::make_unique<LayerBrowser>())
{
    // The page's tabs show the first browser once they exist.
    addChildComponent (layerBrowser);

    // Numbers of layer ids already in the preset are not given out again.
    const auto preset = getSelectedPresetTree();
    for (int i = 0; i < preset.getNumChildren(); ++i)
        if (preset.getChild (i).hasType (IDs::LAYER))
            nextLayerNumber =
                juce::jmax (nextLayerNumber, synthEditorLayerNumber (preset.getChild (i)[IDs::layerId]) + 1);
}

SynthEditor::~SynthEditor() = default;

juce::ValueTree SynthEditor::getSelectedPresetTree() const
{
    if (auto* preset = instrument.getSelectedPreset())
        return preset->getState();

    return {};
}

juce::ValueTree SynthEditor::getLayerNode (int layerIndex) const
{
    if (layerIndex < 0)
        return {};

    int index = 0;
    for (const auto& child : getSelectedPresetTree())
        if (child.hasType (IDs::LAYER) && index++ == layerIndex)
            return child;

    return {};
}

int SynthEditor::countLayers() const
{
    int count = 0;
    for (const auto& child : getSelectedPresetTree())
        count += child.hasType (IDs::LAYER) ? 1 : 0;

    return count;
}

juce::ValueTree SynthEditor::addLayer (const juce::String& name)
{
    auto* preset = instrument.getSelectedPreset();
    if (preset == nullptr)
        return {};

    // Through the model, so that the layer gets a numeric id no other layer has.
    const int layersBefore = countLayers();
    preset->addLayer();

    auto layer = getLayerNode (layersBefore);
    if (! layer.isValid())
        return {};

    layer.setProperty (IDs::layerId, "layer_" + juce::String (nextLayerNumber++), nullptr);
    layer.setProperty (IDs::layerName, name, nullptr);
    layer.setProperty (IDs::layerIndex, layersBefore, nullptr);
    return layer;
}

void SynthEditor::addModuleNode (int layerIndex, const juce::String& moduleType)
{
    auto layer = getLayerNode (layerIndex);
    if (! layer.isValid())
        return;

    const auto layerId = layer.getProperty (IDs::layerId, "layer_" + juce::String (layerIndex)).toString();
    const auto moduleId = moduleType + "_" + layerId + "_" + juce::String (nextModuleNumber++);
    const bool presetSynthEnabled =
        (double) getSelectedPresetTree().getProperty (IDs::synthEnabled, 0.0) > 0.5;

    juce::ValueTree module (moduleType);
    module.setProperty (IDs::moduleId, moduleId, nullptr);
    module.setProperty (IDs::layerId, layerId, nullptr);

    const auto moduleProperties = synthEditorModuleProperties (moduleType, presetSynthEnabled);
    for (const auto& property : moduleProperties)
        module.setProperty (*property.id, property.defaultValue, nullptr);

    layer.appendChild (module, nullptr);

    for (const auto& property : moduleProperties)
        if (*property.id != IDs::arpEnabled)
            connections.addConnection (layerIndex, property.id->toString(), moduleId,
                                       moduleId + synthEditorConnectionSuffix (property.id->toString()));

    // The layer list and module panels are refreshed here once they exist.
}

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

    if (type == "ARP" || type == "OSC")
        presetTree.setProperty (IDs::synthEnabled, true, nullptr);

    if (countLayers() == 0)
        addLayer ("Sequencer");

    auto layer = getLayerNode (0);
    if (! layer.isValid())
        return;

    if (! layer.getChildWithName (type).isValid())
        addModuleNode (0, type);

    if (type == "ARP")
        for (auto child : layer)
            if (child.hasType (IDs::ARP))
                child.setProperty (IDs::arpEnabled, true, nullptr);
}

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
        if (! module.hasProperty (property))
            return false;

        const int index = getParameterIndex (parameterID);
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

void SynthEditor::refreshLayerModulePanel (int layerIndex)
{
    auto* record = layers[layerIndex];

    if (record == nullptr || record->propertyPanel == nullptr)
        return;

    ModulePropertySections::fillLayerModulePanel (*record->propertyPanel, record->layerTree);
}

void SynthEditor::paint (juce::Graphics& g) { g.fillAll (juce::Colour (0xff1a1a1a)); }
