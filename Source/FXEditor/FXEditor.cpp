#include "FXEditor/FXEditor.h"

FXEditor::FXEditor (InstrumentParameters& instrumentToUse, GUIDesigner* designerToUse)
    : instrument (instrumentToUse)
    , designer (designerToUse)
{
}

FXEditor::~FXEditor() = default;

void FXEditor::paint (juce::Graphics& g) { g.fillAll (juce::Colour (0xff1a1a1a)); }
