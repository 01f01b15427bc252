/*
 * Builds the common start of a template's GUI tree and marks a tree with its plug-in type. The
 * showcase builders begin with createProfessionalGuiRoot and append controls to the node it
 * returns; setTemplatePluginType overwrites the two type properties on a tree that already exists.
 * Properties are set with a null undo manager, so none of this can be undone.
 */
#include "Assets/ProfessionalTemplateRoots.h"

#include <Parameters/AppDataLocation.h>
#include <Parameters/Identifiers.h>

juce::File getProfessionalTemplatesFolder()
{
    auto folder =
        resolveApplicationDataFolder().getChildFile ("Assets").getChildFile ("ProfessionalTemplates");
    (void) folder.createDirectory();
    return folder;
}

juce::ValueTree createProfessionalGuiRoot (const juce::String& title, bool isFx)
{
    // The stem of a file that generateProfessionalTemplateImages paints; name and path below are
    // both derived from it, so they cannot drift apart.
    const juce::String background =
        isFx ? "kavrino_professional_fx_bg_v8" : "kavrino_professional_synth_bg_v8";

    juce::ValueTree gui (IDs::GUI);
    gui.setProperty (IDs::name, title, nullptr);
    gui.setProperty (IDs::guiW, 1180, nullptr);
    gui.setProperty (IDs::guiH, 680, nullptr);
    gui.setProperty (IDs::bgImageName, background, nullptr);
    gui.setProperty (IDs::bgImagePath,
                     getProfessionalTemplatesFolder().getChildFile (background + ".png").getFullPathName(),
                     nullptr);
    gui.setProperty (IDs::bgImageOnOff, true, nullptr);
    // Colours are kept as ARGB hex text, alpha first.
    gui.setProperty (IDs::bgColor, isFx ? "ff171b1c" : "ff121826", nullptr);
    gui.setProperty (IDs::hueSaturationOn, false, nullptr);
    gui.setProperty (IDs::hue, 50.0, nullptr);
    gui.setProperty (IDs::saturation, 50.0, nullptr);
    gui.setProperty (IDs::lightness, 0.0, nullptr);
    gui.setProperty (IDs::editorShowGrid, true, nullptr);
    gui.setProperty (IDs::editorGridW, 20, nullptr);
    gui.setProperty (IDs::editorGridH, 20, nullptr);
    gui.setProperty (IDs::editorSnapToGrid, true, nullptr);
    gui.setProperty (IDs::selectedComp, 0, nullptr);
    gui.setProperty (IDs::activeLayerIndex, 0, nullptr);
    // setTemplatePluginType replaces both values; for an effect it writes "FX Plugin" where this
    // writes "FX".
    gui.setProperty (IDs::defaultPluginType, isFx ? "FX" : "Instrument", nullptr);
    gui.setProperty (IDs::pluginType, isFx ? "fx" : "instrument", nullptr);
    gui.setProperty (IDs::professionalTemplateVersion, currentProfessionalTemplateVersion, nullptr);
    gui.appendChild (juce::ValueTree (IDs::LAYERS), nullptr);
    gui.appendChild (juce::ValueTree (IDs::IMAGES), nullptr);
    return gui;
}

// The tree is passed by value, but a juce::ValueTree is a handle on shared data, so the caller's
// tree is changed.
void setTemplatePluginType (juce::ValueTree tree, int typeNumber)
{
    if (! tree.isValid())
        return;

    // Kept for 0 and for unknown numbers, through the default branch.
    const char* defaultType = "Instrument";
    const char* type = "instrument";

    switch (typeNumber)
    {
        case 1:
            defaultType = "FX Plugin";
            type = "fx";
            break;
        case 2:
            defaultType = "Drum Machine";
            type = "drum_machine";
            break;
        case 3:
            defaultType = "Granular Instrument";
            type = "granular";
            break;
        default:
            break;
    }

    const auto mark = [&] (juce::ValueTree node)
    {
        node.setProperty (IDs::defaultPluginType, defaultType, nullptr);
        node.setProperty (IDs::pluginType, type, nullptr);
    };

    mark (tree);
    if (auto gui = tree.getChildWithName (IDs::GUI); gui.isValid())
        mark (gui);
}
