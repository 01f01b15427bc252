/*
 * Shows in one property panel the settings of whatever was picked last: an FX module, a control on
 * the canvas or a control in the GUI designer. Module keys from the browser are looked up in a
 * table of sections, whose rows are bound to the selected preset. Canvas callbacks and changes of
 * selectedComp in the listened trees lead to control properties instead, and both build their rows
 * through createControlPropertiesSection. Each path clears the panel before it fills it, and the
 * compressor section is what appears at the start and when nothing is selected.
 */
#include "FXEditor/FXEditor.h"

#include "Common/Services/EditorPanelPaint.h"
#include "FXEditor/ControlPropertiesSection.h"
#include "FXEditor/FXModuleSections.h"

#include <Parameters/Identifiers.h>

namespace
{
// One line of the module browser. The category groups it, the title is shown, and the key comes
// back through onModuleSelected.
struct FXEditorModuleEntry
{
    const char* category;
    const char* title;
    // Has to match a key in fxEditorSections exactly, or selecting the entry leaves the panel
    // empty.
    const char* key;
};

// The module browser's entries, in order; the key picks the section.
const FXEditorModuleEntry fxEditorModuleEntries[] = {
    { "Dynamics", "Compressor", "COMP" },
    { "Dynamics", "Limiter", "LIMITER" },
    { "Drive & Color", "Drive & Saturation", "DRIVE" },
    { "Drive & Color", "Bit Crusher", "BITCRUSHER" },
    { "Creative FX", "Ring Modulator", "RINGMOD" },
    { "Creative FX", "Shimmer", "SHIMMER" },
    { "Creative FX", "Granular Texture", "GRANULAR" },
    { "Creative FX", "Stereo Tools", "STEREO" },
    { "Filter & EQ", "Filter", "FILTER" },
    { "Filter & EQ", "Equalizer", "EQ" },
    { "Filter & EQ", "Visual EQ & Shaping", "VEQ" },
    { "Modulation", "Chorus", "CHORUS" },
    { "Modulation", "Phaser", "PHASER" },
    { "Modulation", "Flanger", "FLANGER" },
    { "Modulation", "Tremolo", "TREMOLO" },
    { "Modulation", "Auto-Pan", "AUTOPAN" },
    { "Time Effects", "Delay", "DELAY" },
    { "Time Effects", "Reverb", "REVERB" },
    { "Time Effects", "Convolution Reverb", "CONVREVERB" },
    { "Master", "Master Output", "MASTER" },
};

// One section of the panel. Several rows may share a key, and that key then shows them all.
struct FXEditorSection
{
    const char* key;
    FXModule module;
    const char* title;
    // Whether the section starts expanded. Of the four "CREATIVE_FX" sections only the first does.
    bool open;
};

// The sections each key shows, in panel order. "CREATIVE_FX" has no browser entry.
const FXEditorSection fxEditorSections[] = {
    { "COMP", FXModule::compressor, "COMPRESSOR", true },
    { "LIMITER", FXModule::limiter, "LIMITER", true },
    { "DRIVE", FXModule::drive, "DRIVE & DISTORTION", true },
    { "CREATIVE_FX", FXModule::bitcrusher, "LO-FI", true },
    { "CREATIVE_FX", FXModule::ringMod, "MODULATION", false },
    { "CREATIVE_FX", FXModule::shimmer, "SPACE", false },
    { "CREATIVE_FX", FXModule::stereoWidth, "STEREO TOOLS", false },
    { "BITCRUSHER", FXModule::bitcrusher, "BIT CRUSHER", true },
    { "RINGMOD", FXModule::ringMod, "RING MODULATOR", true },
    { "SHIMMER", FXModule::shimmer, "SHIMMER", true },
    { "GRANULAR", FXModule::granular, "GRANULAR TEXTURE", true },
    { "STEREO", FXModule::stereoWidth, "STEREO WIDENER", true },
    { "FILTER", FXModule::filter, "FILTER", true },
    { "EQ", FXModule::eq, "EQUALIZER", true },
    { "CHORUS", FXModule::chorus, "CHORUS", true },
    { "PHASER", FXModule::phaser, "PHASER", true },
    { "FLANGER", FXModule::flanger, "FLANGER", true },
    { "TREMOLO", FXModule::tremolo, "TREMOLO", true },
    { "AUTOPAN", FXModule::autoPan, "AUTO-PAN", true },
    { "DELAY", FXModule::delay, "DELAY", true },
    { "REVERB", FXModule::reverb, "REVERB", true },
    { "CONVREVERB", FXModule::convolutionReverb, "CONVOLUTION REVERB", true },
    { "VEQ", FXModule::visualEQ, "VISUAL EQ & SHAPING", true },
    { "MASTER", FXModule::masterGain, "MASTER", true },
};
} // namespace

FXEditor::FXEditor (InstrumentParameters& instrumentToUse, GUIDesigner* designerToUse)
    : instrument (instrumentToUse)
    , designer (designerToUse)
{
    // An opaque component promises JUCE that paint() covers its whole area, as nothing is drawn
    // behind it.
    setOpaque (true);

    for (const auto& entry : fxEditorModuleEntries)
        moduleBrowser.addModule (entry.category, entry.title, entry.key);

    moduleBrowser.onModuleSelected = [this] (const juce::String& key)
    {
        // An empty key leaves the current rows in place.
        if (key.isNotEmpty())
            showSectionProperties (key);
    };
    canvas.onComponentSelected = [this] (CenterCanvas::PlacedComponent* component)
    {
        // A null component means that the selection was cleared, so the panel goes back to the
        // compressor.
        if (component != nullptr)
            showSelectedComponentProperties (component);
        else
            showSectionProperties ("COMP");
    };
    canvas.onComponentAdded = [this] (CenterCanvas::PlacedComponent* component)
    {
        // Unlike a selection, a null here changes nothing.
        if (component != nullptr)
            showSelectedComponentProperties (component);
    };

    // Created before the listeners are attached and before the first section is shown, because
    // both paths use the panel without a null test.
    propertyPanel = std::make_unique<juce::PropertyPanel> ("FX Settings");
    addAndMakeVisible (*propertyPanel);

    // Kept as a member because JUCE ties listeners to the ValueTree object they were added to, not
    // to the data it refers to. A listener on a temporary handle would be lost with it.
    instrumentTree = instrument.getState();
    instrumentTree.addListener (this);

    if (designer != nullptr)
    {
        // The designer edits the GUI node of the project root that holds the instrument; its
        // header lies on this page's floor, so the page takes the same node from that root.
        guiTree = instrumentTree.getParent().getChildWithName (IDs::GUI);
        guiTree.addListener (this);
    }

    showSectionProperties ("COMP");
}

FXEditor::~FXEditor()
{
    instrumentTree.removeListener (this);
    // Without a designer this tree never got the listener, and removing one that is not there has
    // no effect.
    guiTree.removeListener (this);
}

// Replaces the panel's content with the sections of one key. With no selected preset, or with a
// key the table does not hold, the panel is left empty, since it is cleared first.
void FXEditor::showSectionProperties (const juce::String& key)
{
    propertyPanel->clear();

    auto* preset = instrument.getSelectedPreset();
    if (preset == nullptr)
        return;

    const auto presetTree = preset->getState();
    bool matched = false;

    // The sections of one key stand together in the table.
    for (const auto& section : fxEditorSections)
    {
        if (key != section.key)
        {
            // The first different key after a match ends the search, so a row with the same key
            // placed further down the table would not be shown.
            if (matched)
                break;
            continue;
        }

        matched = true;
        // The property panel takes ownership of the rows. The -1 appends the section after those
        // already added, which keeps the table's order, and 0 adds no padding between rows.
        propertyPanel->addSection (section.title, createFXModuleRows (section.module, presetTree),
                                   section.open, -1, 0);
    }
}

// A null component just empties the panel; the canvas callbacks test for null before they call.
void FXEditor::showSelectedComponentProperties (CenterCanvas::PlacedComponent* component)
{
    propertyPanel->clear();

    if (component == nullptr)
        return;

    // The placed control is described as a tree, so it can use the same row builder as a control
    // from the designer's GUI tree.
    const auto description = ControlPropertiesSection::describePlacedControl (*component);

    propertyPanel->addSection (component->componentType + " - PROPERTIES",
                               createControlPropertiesSection (description), true);
}

// The one place where control rows are made, so canvas and designer selections share the same
// connections.
juce::Array<juce::PropertyComponent*> FXEditor::createControlPropertiesSection (const juce::ValueTree& node)
{
    return ControlPropertiesSection::createRows (node, 2, &connections, {});
}

// Listens to the instrument tree and, with a designer, to the GUI tree. JUCE also reports changes
// made deeper in a listened tree, so everything except selectedComp is filtered out first.
void FXEditor::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (property != IDs::selectedComp)
        return;

    // A missing property reads as 0 and is treated as no selection.
    const int selected = tree[IDs::selectedComp];

    if (selected <= 0)
    {
        showSectionProperties ("COMP");
        return;
    }

    // Cleared before the checks below, so a positive selection without a designer, or one whose
    // control is not found, leaves the panel empty and not showing the previous control.
    propertyPanel->clear();

    if (designer == nullptr)
        return;

    if (auto control = ControlPropertiesSection::findSelectedControl (guiTree, selected); control.isValid())
        propertyPanel->addSection (control[IDs::guiType].toString() + " - PROPERTIES",
                                   createControlPropertiesSection (control), true);
}

void FXEditor::resized()
{
    propertyPanel->setBounds (getLocalBounds());
    canvas.setBounds (getLocalBounds());
}

void FXEditor::paint (juce::Graphics& g) { paintEditorPanelBackground (g); }

//==============================================================================
juce::Array<juce::PropertyComponent*> FXEditor::createCompressorSection (const juce::ValueTree& preset)
{
    // This and the methods below build the rows of one module from the preset tree they are given.
    // They neither touch the property panel nor read the section table, so a module's title and
    // open state do not apply here. The returned rows are raw pointers, which the caller has to
    // hand to an owner such as a PropertyPanel.
    return createFXModuleRows (FXModule::compressor, preset);
}

juce::Array<juce::PropertyComponent*> FXEditor::createLimiterSection (const juce::ValueTree& preset)
{
    return createFXModuleRows (FXModule::limiter, preset);
}

juce::Array<juce::PropertyComponent*> FXEditor::createDriveSection (const juce::ValueTree& preset)
{
    return createFXModuleRows (FXModule::drive, preset);
}

juce::Array<juce::PropertyComponent*> FXEditor::createBitcrusherSection (const juce::ValueTree& preset)
{
    // The table shows this module under two titles, "LO-FI" within "CREATIVE_FX" and "BIT CRUSHER"
    // under its own key.
    return createFXModuleRows (FXModule::bitcrusher, preset);
}

juce::Array<juce::PropertyComponent*> FXEditor::createRingModSection (const juce::ValueTree& preset)
{
    return createFXModuleRows (FXModule::ringMod, preset);
}

juce::Array<juce::PropertyComponent*> FXEditor::createShimmerSection (const juce::ValueTree& preset)
{
    return createFXModuleRows (FXModule::shimmer, preset);
}

juce::Array<juce::PropertyComponent*> FXEditor::createGranularSection (const juce::ValueTree& preset)
{
    // Not part of the "CREATIVE_FX" group in the table, so the panel shows this module only for
    // the key "GRANULAR".
    return createFXModuleRows (FXModule::granular, preset);
}

juce::Array<juce::PropertyComponent*> FXEditor::createStereoWidthSection (const juce::ValueTree& preset)
{
    return createFXModuleRows (FXModule::stereoWidth, preset);
}

juce::Array<juce::PropertyComponent*> FXEditor::createFilterSection (const juce::ValueTree& preset)
{
    return createFXModuleRows (FXModule::filter, preset);
}

juce::Array<juce::PropertyComponent*> FXEditor::createEQSection (const juce::ValueTree& preset)
{
    return createFXModuleRows (FXModule::eq, preset);
}

juce::Array<juce::PropertyComponent*> FXEditor::createVisualEQSection (const juce::ValueTree& preset)
{
    return createFXModuleRows (FXModule::visualEQ, preset);
}

juce::Array<juce::PropertyComponent*> FXEditor::createChorusSection (const juce::ValueTree& preset)
{
    return createFXModuleRows (FXModule::chorus, preset);
}

juce::Array<juce::PropertyComponent*> FXEditor::createPhaserSection (const juce::ValueTree& preset)
{
    return createFXModuleRows (FXModule::phaser, preset);
}

juce::Array<juce::PropertyComponent*> FXEditor::createFlangerSection (const juce::ValueTree& preset)
{
    return createFXModuleRows (FXModule::flanger, preset);
}

juce::Array<juce::PropertyComponent*> FXEditor::createTremoloSection (const juce::ValueTree& preset)
{
    return createFXModuleRows (FXModule::tremolo, preset);
}

juce::Array<juce::PropertyComponent*> FXEditor::createAutoPanSection (const juce::ValueTree& preset)
{
    return createFXModuleRows (FXModule::autoPan, preset);
}

juce::Array<juce::PropertyComponent*> FXEditor::createDelaySection (const juce::ValueTree& preset)
{
    return createFXModuleRows (FXModule::delay, preset);
}

juce::Array<juce::PropertyComponent*> FXEditor::createReverbSection (const juce::ValueTree& preset)
{
    return createFXModuleRows (FXModule::reverb, preset);
}

juce::Array<juce::PropertyComponent*> FXEditor::createConvolutionReverbSection (const juce::ValueTree& preset)
{
    return createFXModuleRows (FXModule::convolutionReverb, preset);
}

juce::Array<juce::PropertyComponent*> FXEditor::createMasterGainSection (const juce::ValueTree& preset)
{
    // In the table this module belongs to the key "MASTER".
    return createFXModuleRows (FXModule::masterGain, preset);
}
