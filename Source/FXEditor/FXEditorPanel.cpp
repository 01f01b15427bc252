#include "FXEditor/FXEditorPanel.h"

void FXEditorPanel::navigateToParameter (const juce::String& parameterID)
{
    navigationTarget = parameterID;
    // Opening and scrolling to the section comes with the sections (a later issue).
}
