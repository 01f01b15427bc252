#pragma once

#include <juce_graphics/juce_graphics.h>

/*
    The per-user GUI assets library (<user application data>/Kavrino/GuiAssets) and the
    small services around the asset folders. The installed assets folder itself is found
    by getGuiAssetsFolder (Parameters/AssetsLocation.h). Nothing here reports errors:
    failures are skipped and retried at the next call.
*/

/** <user application data>/Kavrino/GuiAssets, created with its parents when missing. */
juce::File getUserGuiAssetsFolder();

/** The "Images" folder of the per-user GUI assets folder; nothing is created. */
juce::File getUserGuiImagesFolder();

/** Creates every folder of the per-user library's layout; existing folders are left alone. */
void createGuiAssetsFolderLayout();

/** Fills the per-user library at start-up: the installed library images (copied when missing
    or smaller), the built-in backgrounds and panel overlays (written when missing or smaller
    than 1024 bytes). */
void ensureBundledGuiLibraryAssets();

/** The built-in half of the step above, into the given library folder: the backgrounds and panel
    overlays of the built-in image table, each written when missing or smaller than 1024 bytes,
    a written background copied into "Images"/"Backgrounds" as well. */
void writeBuiltInLibraryImages (const juce::File& library);

/** Copies the source folder's PNG files (not recursive) into the target folder, each only when
    the target has no file of that name or a smaller one. */
void copyPngFilesToFolder (const juce::File& sourceFolder, const juce::File& targetFolder);

/** True when the folder directly holds a PNG, JPEG, BMP, GIF or WebP file. */
bool folderHasImageFiles (const juce::File& folder);

/** The base folder of the assets browser's Images page: the per-user library when it holds
    images, else the installed assets folder when it exists, else the per-user library. */
juce::File chooseImagesBrowserBase();

/** Resources/icons beside the running program, or the source tree's icons while developing. */
juce::File getResourceIconsFolder();

/** The SVG icon of that file name from the icons folder, black and white recoloured, drawn
    centred into a transparent size x size image (scaled down only); a null image when the
    icon is missing or does not parse. */
juce::Image loadToolIcon (const juce::String& name, juce::Colour colour, int size);
