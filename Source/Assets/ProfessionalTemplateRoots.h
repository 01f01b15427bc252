#pragma once

#include <juce_data_structures/juce_data_structures.h>

/*
    What every professional template shares: the folder of its painted artwork, the GUI root its
    interface starts from, the version stamp that tells a generated file from a user's own, and
    the marker of the plug-in type the project exports as.
*/

/** The version written into every generated template as professionalTemplateVersion. */
inline constexpr int currentProfessionalTemplateVersion = 42;

/** "Assets"/"ProfessionalTemplates" in the application data folder, created with its parents when
    missing (a folder that cannot be made still gives its path).
*/
juce::File getProfessionalTemplatesFolder();

/** A new GUI node of 1180 x 680 on the painted synth or effect background, with the designer's
    grid on, the plug-in type of an instrument or an effect, the version stamp and empty LAYERS and
    IMAGES children.
*/
juce::ValueTree createProfessionalGuiRoot (const juce::String& title, bool isFx);

/** Sets defaultPluginType and pluginType on the tree's root and on its GUI child when it has one,
    without undo: 1 an effect ("FX Plugin" / "fx"), 2 a drum machine, 3 a granular instrument, any
    other number an instrument.
*/
void setTemplatePluginType (juce::ValueTree tree, int typeNumber);
