/*
 * Builds the inner meter of a design from its node and replaces it whenever the mode or a property
 * it depends on changes. The rebuild looks for the strip in several places, draws one if none
 * loads, and hands the new meter to the base class. While that meter lives, its timer pulls levels
 * back through this design from the canvas.
 */
#include "KVUMeterDesign.h"

#include "GUI/SafeImageReader.h"
#include "Parameters/AssetsLocation.h"
#include "Parameters/Identifiers.h"
#include "Parameters/ListenerCalls.h"

namespace
{
constexpr auto defaultVUMeterName = "default_vumeter";

// A missing file gives an invalid image, which makes the rebuild fall back to the generated strip.
juce::Image loadVUMeterStrip (const juce::File& file)
{
    return file.existsAsFile() ? SafeImageReader::loadCachedImageFile (file) : juce::Image();
}
} // namespace

DesignWrapper::Settings KVUMeterDesign::makeSettings()
{
    Settings s;
    s.movingTransactionName = "Move VU Meter";
    s.ignoreLeftPressWhileLive = false; // in preview the inner meter takes the clicks on its area
    s.rightPressSelects = true;
    s.altCompletesPendingLink = false;
    s.selectedCompWithUndo = true;
    s.dragsWhileLive = true;
    s.transactionBeforeSelection = true;
    s.snapToGrid = false;
    s.removal = Removal::direct;
    s.menuBuiltPerPress = false;
    s.dismissMenusAfterResult = true;
    s.imageProperties = { IDs::stripImagePath, IDs::stripImageName };
    s.placeholderText = "Missing VU Meter Image";
    return s;
}

KVUMeterDesign::KVUMeterDesign (const juce::ValueTree& vuMeterNode)
    : DesignWrapper (vuMeterNode, makeSettings())
{
    // Built once, matching menuBuiltPerPress being false. During construction the virtual call
    // reaches this class's own version.
    contextMenu = createContextMenu();
}

KVUMeterDesign::~KVUMeterDesign() = default;

juce::PopupMenu KVUMeterDesign::createContextMenu() { return createDuplicateRemoveMenu ("VU Meter"); }

void KVUMeterDesign::requestDuplicate()
{
    const auto compIndex = getCompIndex();
    callListeners (listeners, [compIndex] (Listener& l) { l.duplicateRequested (compIndex); });
}

void KVUMeterDesign::setPreviewMode (bool shouldBePreview)
{
    // Both flags must be set before the rebuild, which passes the inverse of previewMode to the
    // meter as its still flag.
    previewMode = shouldBePreview;
    liveMode = shouldBePreview; // the inner meter takes the mouse exactly while live
    updateMeter();
}

// This property is not among those that trigger a rebuild, so renumbering leaves the meter alone.
void KVUMeterDesign::setVUMeterIndex (int index) { node.setProperty (IDs::vuMeterIndex, index, nullptr); }

float KVUMeterDesign::readLevel (const juce::String& linkID) const
{
    // The canvas is looked up on every reading, so none is remembered between calls.
    if (auto* canvas = findCanvas())
        return canvas->getMeterLevel (linkID);

    return levelWithoutCanvas;
}

//==============================================================================
juce::Image KVUMeterDesign::createGeneratedStrip (int frameHeight)
{
    const auto w = static_cast<float> (generatedStripWidth);
    const auto h = static_cast<float> (frameHeight);
    juce::Image image (juce::Image::ARGB, generatedStripWidth, frameHeight * generatedStripFrames, true);
    juce::Graphics g (image);

    for (int k = 0; k < generatedStripFrames; ++k)
    {
        const auto top = static_cast<float> (k * frameHeight);
        // Runs from 0 in the first frame to exactly 1 in the last, taking the hue from green
        // (0.33) to red (0).
        const auto fraction = static_cast<float> (k) / static_cast<float> (generatedStripFrames - 1);
        const juce::Rectangle<float> plate (2.0f, top + 2.0f, juce::jmax (0.0f, w - 4.0f),
                                            juce::jmax (0.0f, h - 4.0f));

        g.setColour (juce::Colour (0xff202833));
        g.fillRoundedRectangle (plate, 6.0f);

        g.setColour (juce::Colour::fromHSV (0.33f - 0.33f * fraction, 0.85f, 0.9f, 1.0f));
        // The bar is at least 8 pixels wide, so the first frame shows one too. At the width of
        // 216, frame 16 gets 204 * 16 / 31, about 105 pixels.
        g.fillRoundedRectangle (6.0f, top + 6.0f, juce::jmax (8.0f, (w - 12.0f) * fraction), h - 12.0f, 4.0f);

        g.setColour (juce::Colours::black.withAlpha (0.35f));
        g.drawRoundedRectangle (plate, 6.0f, 1.0f);
    }

    return image;
}

// Tries the sources in a fixed order: the embedded image, the default strip, the stored path, then
// a file of the same name in the assets folder. The first that applies decides.
juce::Image KVUMeterDesign::findStripImage()
{
    const auto name = node.getProperty (IDs::stripImageName).toString();

    if (const auto* record = findEmbeddedImageRecord (name))
        return record->image;

    // The default name ends the search even if its file is missing; the stored path is then not
    // tried.
    if (name == defaultVUMeterName)
        return loadVUMeterStrip (
            findPlainNamedFile (getGuiImagesFolder(), juce::String (defaultVUMeterName) + ".png"));

    const auto path = node.getProperty (IDs::stripImagePath).toString();
    auto file = resolveAssetFile (path);

    // Only an absolute path names a file by itself; a relative one would depend on the working folder.
    if (! file.existsAsFile() && juce::File::isAbsolutePath (path))
        file = juce::File (path);

    if (! file.existsAsFile())
    {
        auto fileName = getStoredFileName (path);

        // Without a file name in the stored path, the image name is searched for instead.
        if (fileName.isEmpty())
            fileName = name;

        file = findPlainNamedFile (getGuiAssetsFolder(), fileName);

        // Remembers where the file was found, without an undo step, so the next rebuild can take
        // it straight from the path.
        if (file.existsAsFile())
            node.setProperty (IDs::stripImagePath, file.getFullPathName(), nullptr);
    }

    return loadVUMeterStrip (file);
}

void KVUMeterDesign::updateMeter()
{
    // Writing the found path back into the node reaches this design again.
    if (rebuilding)
        return;

    const juce::ScopedValueSetter<bool> rebuildingNow (rebuilding, true);

    if (meter != nullptr)
    {
        // The pointer does not own the meter, so it is cleared before the base lets go of the
        // control.
        meter = nullptr;
        clearRuntimeControl();
    }

    const auto frameHeight = static_cast<int> (node.getProperty (IDs::frameHeight, 0));
    // Missing readings both become 0; they span no range, so the meter stays on its first frame.
    const auto minReading = static_cast<float> (node.getProperty (IDs::minReading, 0.0f));
    const auto maxReading = static_cast<float> (node.getProperty (IDs::maxReading, 0.0f));
    const auto linkID = node.getProperty (IDs::linkID, "L Out").toString();

    // The source may outlive the design: the safe pointer then turns null and the fixed level is
    // returned. The link id is captured by value, so a changed id takes effect only through a
    // rebuild.
    juce::Component::SafePointer<KVUMeterDesign> safeThis (this);
    auto levelSource = [safeThis, linkID]
    { return safeThis != nullptr ? safeThis->readLevel (linkID) : levelWithoutCanvas; };

    auto strip = findStripImage();
    auto stripFrameHeight = frameHeight;

    if (! strip.isValid())
    {
        // Applies to the generated strip only: a height of 0 becomes 64, 10 becomes 24 and 100
        // stays. From 24 up, the bar, 12 pixels lower than its frame, keeps a visible height.
        stripFrameHeight = frameHeight <= 0 ? 64 : juce::jmax (24, frameHeight);
        strip = createGeneratedStrip (stripFrameHeight);
    }

    // Ownership passes to the base; the returned pointer is kept for access only.
    meter = installRuntimeControl (std::make_unique<KVUMeter> (std::move (levelSource), strip,
                                                               stripFrameHeight, minReading, maxReading,
                                                               ! previewMode, getOpacityValue()));
    finishRebuild();
}

void KVUMeterDesign::nodePropertyChanged (const juce::Identifier& property)
{
    // The base has already dropped the attached image when the strip's name or path changed.
    if (property == IDs::minReading || property == IDs::maxReading || property == IDs::frameHeight ||
        property == IDs::opacity || property == IDs::linkID || property == IDs::stripImagePath ||
        property == IDs::stripImageName)
        updateMeter();
}
