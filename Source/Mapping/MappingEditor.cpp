#include "Mapping/MappingEditor.h"

#include "Mapping/SampleMapperRules.h"

#include <Parameters/Identifiers.h>

MappingEditor::MappingEditor (InstrumentParameters& instrumentToUse,
                              juce::MidiKeyboardState& keyboardStateToUse)
    : instrument (instrumentToUse)
    , keyboardState (keyboardStateToUse)
{
    formats.registerBasicFormats();
}

MappingEditor::~MappingEditor() = default;

void MappingEditor::autoMapSamples()
{
    // The auto map is being built with the page.
}

void MappingEditor::resetSampleMapperFX (juce::UndoManager* undoManager)
{
    auto* preset = instrument.getSelectedPreset();
    if (preset == nullptr)
        return;

    auto presetTree = preset->getState();
    resetSampleMapperFXTree (presetTree, undoManager);

    if (setEngineMode != nullptr)
        setEngineMode (0);
    if (reloadEngineSamples != nullptr)
        reloadEngineSamples();
}

void MappingEditor::selectSample (int)
{
    // The page's sample selection is being built.
}

void MappingEditor::refreshSampleComponents()
{
    // The page's sample rows and key map are being built.
}

void MappingEditor::paint (juce::Graphics& g) { g.fillAll (juce::Colour (0xff1a1a1a)); }
