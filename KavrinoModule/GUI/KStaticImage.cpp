/*
 * Draws one picture and reads what a layout node says about it. The file lookup tries its places
 * in a fixed order and stops at the first file that exists. Bounds come in two steps, read raw
 * from the node and then fitted to the parent, so a caller can also use them unfitted while there
 * is no parent.
 */
#include "KStaticImage.h"

#include "Parameters/AssetsLocation.h"
#include "Parameters/ExpansionFolders.h"
#include "Parameters/Identifiers.h"
#include "Parameters/TreeValues.h"

#include <cmath>

KStaticImage::KStaticImage (const juce::Image& picture)
    : image (picture)
{
    setInterceptsMouseClicks (false, false);
}

void KStaticImage::paint (juce::Graphics& g)
{
    if (image.isValid())
        g.drawImage (image, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
}

juce::File KStaticImage::findPictureFile (juce::ValueTree& node)
{
    // The built-in name wins over a stored path, which is not tried even when the built-in file is
    // missing.
    if (node[IDs::staticImageName].toString() == defaultImageName)
    {
        const auto file = getGuiImagesFolder().getChildFile (juce::String (defaultImageName) + ".png");
        return file.existsAsFile() ? file : juce::File();
    }

    const auto path = node[IDs::staticImagePath].toString();

    if (path.isEmpty())
        return {};

    if (const auto resolved = resolveAssetFile (path); resolved.existsAsFile())
        return resolved;

    // A stored path from another system is not a valid absolute path here.
    if (juce::File::isAbsolutePath (path))
        if (const auto direct = juce::File (path); direct.existsAsFile())
            return direct;

    // Paths may carry either separator when written on another system.
    const auto fileName =
        path.fromLastOccurrenceOf ("/", false, false).fromLastOccurrenceOf ("\\", false, false);

    // Only a bare name may be joined to the folders below, since getChildFile() follows ".." and
    // lets an absolute path replace the folder. "C:\art\knob.png" has come down to "knob.png"
    // here.
    if (! isPlainPathName (fileName))
        return {};

    if (const auto inImages = getGuiImagesFolder().getChildFile (fileName); inImages.existsAsFile())
    {
        // The write notifies the node's listeners, so a caller that reacts to staticImagePath must
        // cope with a change during its own lookup.
        node.setProperty (IDs::staticImagePath, inImages.getFullPathName(), nullptr);
        return inImages;
    }

    if (const auto inAssets = getGuiAssetsFolder().getChildFile (fileName); inAssets.existsAsFile())
        return inAssets;

    return {};
}

juce::Rectangle<int> KStaticImage::readBounds (const juce::ValueTree& node)
{
    // The older name counts only while the newer one is absent; a stored w of 0 is taken as 0.
    const auto sizeOf = [&node] (const juce::Identifier& name, const juce::Identifier& olderName)
    { return node.hasProperty (name) ? readInt (node, name) : readInt (node, olderName); };

    return { readInt (node, IDs::x), readInt (node, IDs::y), sizeOf (IDs::w, IDs::width),
             sizeOf (IDs::h, IDs::height) };
}

juce::Rectangle<int> KStaticImage::keepInsideParent (juce::Rectangle<int> bounds, int parentWidth,
                                                     int parentHeight)
{
    if (parentWidth <= 0 || parentHeight <= 0)
        return bounds;

    // An origin outside is moved in, but a size that hangs over is cut. In a 400 x 300 parent, x
    // 390, y -20, 50 x 40 becomes x 390, y 0, 10 x 40.
    const auto x = juce::jlimit (0, parentWidth - 1, bounds.getX());
    const auto y = juce::jlimit (0, parentHeight - 1, bounds.getY());
    const auto w =
        bounds.getWidth() > 0 ? juce::jmin (bounds.getWidth(), juce::jmax (1, parentWidth - x)) : 1;
    const auto h =
        bounds.getHeight() > 0 ? juce::jmin (bounds.getHeight(), juce::jmax (1, parentHeight - y)) : 1;
    return { x, y, w, h };
}

float KStaticImage::readOpacity (const juce::ValueTree& node)
{
    const auto opacity = (double) node.getProperty (IDs::opacity, 1.0);
    // NaN is caught first, because its comparisons are all false and jlimit would hand it on;
    // infinities are clamped like other numbers.
    return std::isnan (opacity) ? 1.0f : (float) juce::jlimit (0.0, 1.0, opacity);
}
