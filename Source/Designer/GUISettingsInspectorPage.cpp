/*
 * Builds the rows for the plug-in window and its background on the GUI node. Each row edits the
 * tree through a value bound to the undo manager; the text and on/off rows also get a named undo
 * step around that value.
 */
#include "Designer/GUISettingsInspectorPage.h"

#include "Common/PropertyRows/InspectorRows.h"
#include "Common/PropertyRows/PropertyRowUndoStep.h"
#include "Common/PropertyRows/ThumbSliderPropertyComponent.h"

#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>

juce::Array<juce::PropertyComponent*> createGUISettingsRows (juce::ValueTree gui)
{
    auto bound = [&gui] (const juce::Identifier& id)
    { return gui.getPropertyAsValue (id, KUndoManager::getInstance()); };
    // Wraps the bound value in an undo step carrying the row's name. The image, colour and slider
    // rows below receive the plain bound value instead.
    auto wrapped = [&bound] (const juce::Identifier& id, const juce::String& name)
    { return PropertyRowUndoStep (name).wrap (bound (id)); };

    juce::Array<juce::PropertyComponent*> rows;
    // The 4 limits typing to four characters, so 9999 is the largest size that can be entered
    // here.
    rows.add (new juce::TextPropertyComponent (wrapped (IDs::guiW, "Width"), "Width", 4, false, true));
    rows.add (new juce::TextPropertyComponent (wrapped (IDs::guiH, "Height"), "Height", 4, false, true));
    rows.add (new juce::BooleanPropertyComponent (wrapped (IDs::pluginResizable, "Resizable Plugin"),
                                                  "Resizable Plugin", "On"));
    // Receives the width and height values along with the image's name and path, so this row has
    // access to the design size too.
    rows.add (new LoadBGButton (bound (IDs::bgImageName), bound (IDs::bgImagePath), bound (IDs::guiW),
                                bound (IDs::guiH), "Load Background"));
    rows.add (new juce::BooleanPropertyComponent (wrapped (IDs::bgImageOnOff, "BG Image On/Off"),
                                                  "BG Image On/Off", {}));
    rows.add (new ColorSelectButton (bound (IDs::bgColor), "Background Color"));
    rows.add (new juce::BooleanPropertyComponent (wrapped (IDs::hueSaturationOn, "Hue/Saturation On"),
                                                  "Hue/Saturation On", {}));
    rows.add (new ThumbSliderPropertyComponent (bound (IDs::hue), "Hue", 0.0, 100.0, 0.1, 1.0, false, {}));
    rows.add (new ThumbSliderPropertyComponent (bound (IDs::saturation), "Saturation", 0.0, 100.0, 0.1, 1.0,
                                                false, {}));
    // Lightness runs to both sides of zero, unlike hue and saturation, which start at 0.
    rows.add (new ThumbSliderPropertyComponent (bound (IDs::lightness), "Lightness", -100.0, 100.0, 0.1, 1.0,
                                                false, {}));
    return rows;
}
