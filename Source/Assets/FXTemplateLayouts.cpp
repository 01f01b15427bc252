#include "Assets/FXTemplateLayouts.h"

// The controls and FX settings of each template come with the template library.
void createFXTemplateLayout (juce::ValueTree, const juce::String&) {}
