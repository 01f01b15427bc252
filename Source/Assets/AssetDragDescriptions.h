#pragma once

#include <juce_core/juce_core.h>

/*
    The drag descriptions of the assets browser's lists and the file rules of its Images page.
    A description is a property object with source "AssetBrowser" and an assetKind; the design
    canvas turns it into a component, an image or a font style where it is dropped. Image
    sizes are given by the caller (0 by 0 for a file that does not decode), so that nothing
    here needs the GUI modules.
*/
namespace AssetDragDescriptions
{
/** "GuiComponent": the action code the canvas maps to a component, and the display name. */
juce::var forComponent (int componentAction, const juce::String& componentName);

/** "Font" with the font's name. */
juce::var forFont (const juce::String& fontName);

/** An image of the Images page, listed in currentFolder: its kind and frames from its size
    and the folder it is in, then the properties of its side file (the image's name with the
    extension ".json"), when that holds a JSON object. */
juce::var forImagesPageImage (const juce::File& image, int width, int height,
                              const juce::File& currentFolder);

/** An image of a library category page ("Knobs", "Faders" or "Meters"), with the page's hint. */
juce::var forLibraryImage (const juce::File& image, int width, int height, const juce::String& folderName,
                           const juce::String& componentHint);

/** Copies the properties of the image's side file into the description, replacing those of the
    same name, except source and file: a side file beside a downloaded picture must not turn its
    drop into something else. Nothing when the file is missing, unreadable or not an object. */
void addSideFileProperties (juce::DynamicObject& description, const juce::File& image);

/** True for the file types the Images page lists (".png", ".jpg", ".jpeg", ".bmp", ".gif",
    ".webp", any case). */
bool isListedImageFile (const juce::File& file);

/** Where an imported file goes in the folder: its own name when free, else the name without
    extension followed by 2, 3, ... (with an underscore first when the name ends in a digit). */
juce::File freeImportTarget (const juce::File& folder, const juce::String& fileName);
} // namespace AssetDragDescriptions
