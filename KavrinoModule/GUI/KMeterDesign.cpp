/*
 * Connects a stored meter node to a running KMeter. Images are looked up from the node's names and
 * paths, with a drawn placeholder when none is found, and handed to a new KMeter together with the
 * readings, the opacity and a level source. A KMeter takes these values once, at construction, so
 * a change of mode or of a relevant property goes through updateMeter(), which discards the old
 * control and builds another. While live, the level source leads back through readLevel() to the
 * canvas.
 */
#include "KMeterDesign.h"

#include "GUI/SafeImageReader.h"
#include "Parameters/AssetsLocation.h"
#include "Parameters/ExpansionFolders.h"
#include "Parameters/Identifiers.h"
#include "Parameters/ListenerCalls.h"

namespace
{
constexpr auto defaultOnName = "default_onmeter";
constexpr auto defaultOffName = "default_offmeter";

// A missing property reads as 0. If both readings are missing the range is empty and KMeter lights
// nothing while live.
float readFloat (const juce::ValueTree& node, const juce::Identifier& property)
{
    return static_cast<float> (node.getProperty (property, 0.0f));
}
} // namespace

// Static because the result is passed to the base constructor, before this object's own members
// exist.
KMeterDesign::Settings KMeterDesign::makeSettings()
{
    Settings s;
    s.movingTransactionName = "Move meter";
    s.ignoreLeftPressWhileLive = false;
    s.rightPressSelects = true;
    s.altCompletesPendingLink = false;
    s.selectedCompWithUndo = true;
    s.dragsWhileLive = true;
    s.snapToGrid = false;
    s.removal = Removal::direct;
    s.menuBuiltPerPress = false;
    s.dismissMenusAfterResult = true;
    s.imageProperties = { IDs::onImagePath, IDs::offImagePath, IDs::onImageName, IDs::offImageName };
    s.placeholderText = "Missing Meter Images";
    return s;
}

KMeterDesign::KMeterDesign (const juce::ValueTree& meterNode)
    : DesignWrapper (meterNode, makeSettings())
{
    contextMenu = createContextMenu();
}

KMeterDesign::~KMeterDesign() = default;

juce::PopupMenu KMeterDesign::createContextMenu() { return createDuplicateRemoveMenu ("Meter"); }

void KMeterDesign::requestDuplicate()
{
    // The index is captured by value, so the callback reads nothing from this design while the
    // listeners run.
    const auto compIndex = getCompIndex();
    callListeners (listeners, [compIndex] (Listener& l) { l.duplicateMeter (compIndex); });
}

void KMeterDesign::setLiveMode (bool shouldBeLive)
{
    // The mode must be stored first: updateMeter() passes its inverse to KMeter as the full
    // display flag.
    liveMode = shouldBeLive;
    updateMeter();
}

void KMeterDesign::setMeterIndex (int index) { node.setProperty (IDs::meterIndex, index, nullptr); }

float KMeterDesign::readLevel (const juce::String& linkID) const
{
    // The canvas is looked up on each call, so the level source keeps no pointer to it.
    if (auto* canvas = findCanvas())
        return canvas->getMeterLevel (linkID);

    return levelWithoutCanvas;
}

juce::File KMeterDesign::findImageFile (const juce::String& imageName, const juce::String& imagePath)
{
    if (auto resolved = resolveAssetFile (imagePath); resolved.existsAsFile())
        return resolved;

    // juce::File expects an absolute path, so a relative one is kept away from its constructor.
    if (juce::File::isAbsolutePath (imagePath))
        if (const juce::File file (imagePath); file.existsAsFile())
            return file;

    auto fileName = getStoredFileName (imagePath);

    if (fileName.isEmpty())
        fileName = imageName;

    // The images folder wins when both folders hold a file of this name.
    if (auto file = findPlainNamedFile (getGuiImagesFolder(), fileName); file != juce::File())
        return file;

    return findPlainNamedFile (getGuiAssetsFolder(), fileName);
}

juce::Image KMeterDesign::findImage (const juce::Identifier& nameProperty,
                                     const juce::Identifier& pathProperty,
                                     const juce::String& defaultName) const
{
    const auto name = node[nameProperty].toString();

    // An embedded image takes precedence over files, even when it bears the default name.
    if (const auto* record = findEmbeddedImageRecord (name))
        return record->image;

    // For the default name the stored path is ignored and the file is taken straight from the
    // images folder.
    const auto file = name == defaultName ? getGuiImagesFolder().getChildFile (defaultName + ".png")
                                          : findImageFile (name, node[pathProperty].toString());

    return file.existsAsFile() ? SafeImageReader::loadCachedImageFile (file) : juce::Image();
}

juce::Image KMeterDesign::makeMeterPlaceholder (juce::Colour baseColour)
{
    // The image starts out cleared, which keeps the corners outside the rounded rectangle
    // transparent.
    juce::Image image (juce::Image::ARGB, 39, 149, true);
    juce::Graphics g (image);

    g.setGradientFill (juce::ColourGradient (baseColour.brighter (0.25f), 0.0f, 0.0f,
                                             baseColour.darker (0.35f), 0.0f, 149.0f, false));
    g.fillRoundedRectangle (image.getBounds().toFloat(), 4.0f);

    g.setColour (juce::Colours::black.withAlpha (0.35f));
    // The half-pixel inset keeps the 1 pixel outline inside the image: its centre line runs from
    // 0.5 to 38.5 across, so the stroke covers 0 to 39.
    g.drawRoundedRectangle ({ 0.5f, 0.5f, 38.0f, 148.0f }, 4.0f, 1.0f);
    return image;
}

void KMeterDesign::updateMeter()
{
    if (meter != nullptr)
    {
        // This pointer does not own the meter, so it is reset before the control it points to is
        // cleared.
        meter = nullptr;
        clearRuntimeControl();
        SafeImageReader::releaseUnusedImages();
    }

    auto onImage = findImage (IDs::onImageName, IDs::onImagePath, defaultOnName);
    auto offImage = findImage (IDs::offImageName, IDs::offImagePath, defaultOffName);
    const auto minReading = readFloat (node, IDs::minReading);
    const auto maxReading = readFloat (node, IDs::maxReading);

    // Each image is replaced separately, so a found one may be paired with a placeholder.
    if (! onImage.isValid())
        onImage = makeMeterPlaceholder (juce::Colour (0xff49d17d));

    if (! offImage.isValid())
        offImage = makeMeterPlaceholder (juce::Colour (0xff2d3540));

    // The level source holds a SafePointer and its own copy of the link id. It therefore survives
    // the loss of this design, but a new link id takes effect only through a rebuild.
    juce::Component::SafePointer<KMeterDesign> safeThis (this);
    auto levelSource = [safeThis, linkID = node.getProperty (IDs::linkID, "L Out").toString()]
    { return safeThis != nullptr ? safeThis->readLevel (linkID) : levelWithoutCanvas; };

    meter = installRuntimeControl (std::make_unique<KMeter> (
        std::move (levelSource), offImage, onImage, minReading, maxReading, ! liveMode, getOpacityValue()));
    finishRebuild();
}

// Readings, link id, opacity and images are fixed inside the KMeter when it is built, so changing
// one of them needs a new meter.
void KMeterDesign::nodePropertyChanged (const juce::Identifier& property)
{
    if (property == IDs::minReading || property == IDs::maxReading || property == IDs::frameHeight ||
        property == IDs::opacity || property == IDs::linkID || property == IDs::onImagePath ||
        property == IDs::offImagePath || property == IDs::onImageName || property == IDs::offImageName)
        updateMeter();
}
