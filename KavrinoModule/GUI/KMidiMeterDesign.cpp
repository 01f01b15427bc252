/*
 * Builds a KMidiMeter from a stored node and replaces it when the mode, the opacity or an image
 * changes. The toggle state is the exception: it is pushed into the existing meter without a
 * rebuild. The inner meter gets the keyboard state directly, so note events do not pass through
 * this class, which contributes the images, the mode and the hover outline.
 */
#include "KMidiMeterDesign.h"

#include "ControlImages.h"
#include "GUI/KMeterDesign.h"
#include "GUI/SafeImageReader.h"
#include "Parameters/AssetsLocation.h"
#include "Parameters/Identifiers.h"
#include "Parameters/ListenerCalls.h"

// Static because it runs as an argument of the base constructor, before this object's members
// exist.
KMidiMeterDesign::Settings KMidiMeterDesign::makeSettings()
{
    Settings s;
    s.movingTransactionName = "Moving MIDI meter";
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
    return s;
}

KMidiMeterDesign::KMidiMeterDesign (const juce::ValueTree& midiMeterNode, juce::MidiKeyboardState& state)
    : DesignWrapper (midiMeterNode, makeSettings())
    , keyboardState (state)
{
    contextMenu = createContextMenu();
}

KMidiMeterDesign::~KMidiMeterDesign() = default;

juce::PopupMenu KMidiMeterDesign::createContextMenu() { return createDuplicateRemoveMenu ("Midi Meter"); }

void KMidiMeterDesign::requestDuplicate()
{
    // Read up front and captured by value, so the callback does not touch this design while
    // listeners run.
    const auto compIndex = getCompIndex();
    callListeners (listeners, [compIndex] (Listener& l) { l.duplicateMidiMeter (compIndex); });
}

void KMidiMeterDesign::setLiveMode (bool shouldBeLive)
{
    // Stored before the rebuild, which passes the inverse as the meter's static flag.
    liveMode = shouldBeLive;
    updateMidiMeter();
}

void KMidiMeterDesign::setMidiMeterIndex (int index)
{
    node.setProperty (IDs::midiMeterIndex, index, nullptr);
}

void KMidiMeterDesign::applyToggleState()
{
    // The node can change before the first update has built a meter; updateMidiMeter() applies the
    // state itself later.
    if (midiMeter != nullptr)
        midiMeter->setToggleState ((bool) node.getProperty (IDs::toggleState, false));
}

juce::Image KMidiMeterDesign::findImage (const juce::Identifier& nameProperty,
                                         const juce::Identifier& pathProperty,
                                         const juce::String& defaultName) const
{
    const auto name = node[nameProperty].toString();

    // An embedded image wins over files, even under the default name. Otherwise a name that is not
    // the default goes through the same file search as the level meter's images.
    if (const auto* record = findEmbeddedImageRecord (name))
        return record->image;

    // The built-in light sits in the assets folder itself, not in its images folder.
    const auto file = name == defaultName ? getGuiAssetsFolder().getChildFile (defaultName + ".png")
                                          : KMeterDesign::findImageFile (name, node[pathProperty].toString());

    return file.existsAsFile() ? SafeImageReader::loadCachedImageFile (file) : juce::Image();
}

void KMidiMeterDesign::updateMidiMeter()
{
    if (midiMeter != nullptr)
    {
        // The pointer does not own the control, so it is reset before the control is cleared and
        // cannot dangle.
        midiMeter = nullptr;
        clearRuntimeControl();
        SafeImageReader::releaseUnusedImages();
    }

    // Missing images stay invalid: the meter then draws nothing.
    auto onImage = findImage (IDs::onImageName, IDs::onImagePath, defaultOnButtonImageName);
    auto offImage = findImage (IDs::offImageName, IDs::offImagePath, defaultOffButtonImageName);

    midiMeter = installRuntimeControl (
        std::make_unique<KMidiMeter> (keyboardState, onImage, offImage, ! liveMode, getOpacityValue()));
    // A new KMidiMeter starts with its toggle off, so the node's state has to be copied in after
    // each rebuild.
    applyToggleState();
    finishRebuild();
}

void KMidiMeterDesign::nodePropertyChanged (const juce::Identifier& property)
{
    // Opacity and images are worked into the meter's pixels when it is built, so they need a new
    // one.
    if (property == IDs::opacity || property == IDs::onImagePath || property == IDs::offImagePath ||
        property == IDs::onImageName || property == IDs::offImageName)
        updateMidiMeter();
    else if (property == IDs::toggleState)
        applyToggleState();
}

void KMidiMeterDesign::paint (juce::Graphics& g)
{
    // The inner meter paints its own image, which leaves just the outline to draw here.
    if (hovering)
        paintHoverOutline (g);
}
