/*
 * Holds the one list of GUI properties that carry an image path, built at the first call and
 * handed out by reference from then on.
 */
#include "GuiImagePaths.h"

#include "Identifiers.h"

const juce::Array<juce::Identifier>& getGuiImagePathProperties()
{
    static const juce::Array<juce::Identifier> properties{ IDs::bgImagePath,     IDs::stripImagePath,
                                                           IDs::staticImagePath, IDs::onImagePath,
                                                           IDs::offImagePath,    IDs::faderImagePath,
                                                           IDs::drumImagePath };
    return properties;
}
