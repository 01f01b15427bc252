#include "Mapping/AdvancedSampleEditor.h"

AdvancedSampleEditor::AdvancedSampleEditor (InstrumentParameters& instrumentToUse)
    : instrument (instrumentToUse)
{
}

AdvancedSampleEditor::~AdvancedSampleEditor() = default;

void AdvancedSampleEditor::setSample (int layerIndex, int sampleIndex)
{
    shownLayer = layerIndex;
    shownSample = sampleIndex;
    repaint();
}
