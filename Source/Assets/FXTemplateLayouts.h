#pragma once

#include <juce_data_structures/juce_data_structures.h>

/*
    The layouts of the built-in FX templates, which the File menu's "FX Templates" and the FX
    editor's templates tab load by name.
*/

/** Builds the named FX template's controls and FX settings in the open project; the FX template
    layouts come with the template library. */
void createFXTemplateLayout (juce::ValueTree project, const juce::String& templateName);
