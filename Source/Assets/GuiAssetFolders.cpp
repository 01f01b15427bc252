#include "Assets/GuiAssetFolders.h"

juce::File getUserGuiAssetsFolder() { return {}; }
juce::File getUserGuiImagesFolder() { return {}; }
void createGuiAssetsFolderLayout() {}
void ensureBundledGuiLibraryAssets() {}
void copyPngFilesToFolder (const juce::File&, const juce::File&) {}
bool folderHasImageFiles (const juce::File&) { return false; }
juce::File chooseImagesBrowserBase() { return {}; }
juce::File getResourceIconsFolder() { return {}; }
juce::Image loadToolIcon (const juce::String&, juce::Colour, int) { return {}; }
