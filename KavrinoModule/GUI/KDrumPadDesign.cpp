/*
 * Keeps a drum pad in step with its node. updateDrumPad() finds the image, reads the properties,
 * builds a complete new pad and installs it. nodePropertyChanged() chooses the cheapest sufficient
 * reaction: a new image means a rebuild, while colours, opacity and the pressed state are applied
 * to the existing pad. Finding the image may itself write the image path to the node, so the
 * rewritingPath flag keeps that write from starting a second rebuild inside the first.
 */
#include "KDrumPadDesign.h"

#include "GUI/SafeImageReader.h"
#include "Parameters/AssetsLocation.h"
#include "Parameters/Identifiers.h"
#include "Parameters/ListenerCalls.h"

namespace
{
constexpr auto defaultImageName = "default_drumpad";
}

KDrumPadDesign::Settings KDrumPadDesign::makeSettings()
{
    Settings s;
    s.movingTransactionName = "Moving drum pad";
    s.ignoreLeftPressWhileLive = false;
    s.rightPressSelects = true;
    s.altCompletesPendingLink = false;
    s.selectedCompWithUndo = true;
    s.dragsWhileLive = true;
    s.snapToGrid = true;
    s.removal = Removal::direct;
    s.menuBuiltPerPress = false;
    s.imageProperties = { IDs::drumImageName, IDs::drumImagePath };
    return s;
}

KDrumPadDesign::KDrumPadDesign (const juce::ValueTree& drumPadNode, juce::MidiKeyboardState& state)
    : DesignWrapper (drumPadNode, makeSettings())
    , keyboardState (state)
{
    // Stored just when absent, so an explicit false survives. Passing no undo manager keeps this
    // default out of the undo history.
    if (! node.hasProperty (IDs::colorizeDrumPad))
        node.setProperty (IDs::colorizeDrumPad, true, nullptr);

    contextMenu = createContextMenu();
}

KDrumPadDesign::~KDrumPadDesign() = default;

juce::PopupMenu KDrumPadDesign::createContextMenu() { return createDuplicateRemoveMenu ("Drum Pad"); }

void KDrumPadDesign::requestDuplicate()
{
    const auto compIndex = getCompIndex();
    callListeners (listeners, [compIndex] (Listener& l) { l.duplicateDrumPad (compIndex); });
}

void KDrumPadDesign::setLiveMode (bool shouldBeLive)
{
    liveMode = shouldBeLive;
    // The press callbacks are attached while a pad is being built, so a change of mode needs a new
    // pad.
    updateDrumPad();
}

void KDrumPadDesign::setDrumIndex (int index) { node.setProperty (IDs::drumIndex, index, nullptr); }

juce::String KDrumPadDesign::getDrumImageName() const { return node[IDs::drumImageName].toString(); }

juce::Image KDrumPadDesign::findDrumImage()
{
    const auto name = getDrumImageName();

    // An embedded image with this name wins over any file, and the stored path is then left alone.
    if (const auto* record = findEmbeddedImageRecord (name))
        return record->image;

    const auto path = node[IDs::drumImagePath].toString();
    const auto file = findImageFile (name, path, defaultImageName);

    // No file was found, the default included; the invalid image makes the pad draw its plain
    // colours.
    if (file == juce::File())
        return {};

    // A pad found in the images folder keeps pointing there.
    if (name != defaultImageName && file.getParentDirectory() == getGuiImagesFolder() &&
        file.getFullPathName() != path)
    {
        // setProperty() notifies synchronously, and nodePropertyChanged() would call
        // updateDrumPad() again from within the running one. The setter puts the old flag value
        // back at the end of this block.
        const juce::ScopedValueSetter<bool> rewriting (rewritingPath, true);
        node.setProperty (IDs::drumImagePath, file.getFullPathName(), nullptr);
    }

    return SafeImageReader::loadCachedImageFile (file);
}

void KDrumPadDesign::updateDrumPad()
{
    const auto opacity = juce::jlimit (0.0f, 1.0f, getOpacityValue());
    // A node without a note plays note 0.
    const auto midiNote = static_cast<int> (node.getProperty (IDs::midiNote, 0));
    const auto offColour = juce::Colour::fromString (node[IDs::drumPadOffColor].toString());
    const auto onColour = juce::Colour::fromString (node[IDs::drumPadOnColor].toString());
    const auto colorize = static_cast<bool> (node.getProperty (IDs::colorizeDrumPad, true));
    // This can change drumImagePath in the node, as well as load the picture.
    auto image = findDrumImage();

    auto pad =
        std::make_unique<KDrumPad> (keyboardState, image, offColour, onColour, opacity, colorize, midiNote);
    pad->setOpacity (opacity);
    pad->setPressed (static_cast<bool> (node.getProperty (IDs::toggleState, false)));

    if (liveMode)
    {
        // The callbacks are members of the pad they point to, so the plain pointer lasts as long
        // as they do. Capturing the local unique_ptr by reference would fail, since it is emptied
        // and goes out of scope below.
        auto* raw = pad.get();
        // Outside live mode no callback is set, and the pressed look follows toggleState alone.
        pad->onPress = [raw] { raw->setPressed (true); };
        pad->onRelease = [raw] { raw->setPressed (false); };
    }

    drumPad = installRuntimeControl (std::move (pad));
    // Runs once the new pad is installed, while the local image still holds the picture in use.
    SafeImageReader::releaseUnusedImages();
    finishRebuild();
    repaint();
}

// Needs an existing pad; nodePropertyChanged() tests for one before calling.
void KDrumPadDesign::updateColours()
{
    const auto offColour =
        juce::Colour::fromString (node.getProperty (IDs::drumPadOffColor, "ff000000").toString());
    const auto onColour =
        juce::Colour::fromString (node.getProperty (IDs::drumPadOnColor, "ffffff00").toString());
    const auto colorize = static_cast<bool> (node.getProperty (IDs::colorizeDrumPad, true));

    // Rebuilding the tint visits every pixel, so a write that leaves all three values as they were
    // stops here.
    if (offColour == drumPad->getOffColour() && onColour == drumPad->getOnColour() &&
        colorize == drumPad->isColorizing())
        return;

    // The order matters: setColours() only stores, the rebuild reads what was stored, and the
    // repaint shows the result. A pad without an image skips the rebuild and takes the new colours
    // in the repaint.
    drumPad->setColours (offColour, onColour, colorize);
    drumPad->rebuildTintedImages();
    drumPad->repaint();
}

void KDrumPadDesign::nodePropertyChanged (const juce::Identifier& property)
{
    if (property == IDs::drumImageName || property == IDs::drumImagePath)
    {
        if (! rewritingPath)
            updateDrumPad();
    }
    else if (property == IDs::drumPadOffColor || property == IDs::drumPadOnColor ||
             property == IDs::colorizeDrumPad)
    {
        // Recolouring in place keeps the source image, so no image lookup is needed.
        if (drumPad != nullptr)
            updateColours();
        else
            updateDrumPad();
    }
    else if (property == IDs::opacity)
    {
        // The raw property can be passed on because KDrumPad::setOpacity() limits it to 0..1.
        if (drumPad != nullptr)
            drumPad->setOpacity (static_cast<float> (node.getProperty (IDs::opacity, 1.0f)));
        else
            updateDrumPad();
    }
    else if (property == IDs::toggleState)
    {
        // Without a pad there is nothing to do, because updateDrumPad() reads toggleState when it
        // builds one.
        if (drumPad != nullptr)
            drumPad->setPressed (static_cast<bool> (node.getProperty (IDs::toggleState, false)));
    }
}

void KDrumPadDesign::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds();

    // Stands in until the first updateDrumPad(), for example between construction and the first
    // update.
    if (drumPad == nullptr)
    {
        g.setColour (juce::Colour (0xff808080).withAlpha (0.3f));
        g.fillRoundedRectangle (bounds.toFloat(), 5.0f);
        g.setColour (juce::Colours::white);
        g.drawFittedText ("MISSING DRUM PAD IMAGE", bounds, juce::Justification::centred, 2);
    }
    else if (! drumPad->hasImage())
    {
        g.setColour (juce::Colour (0xff808080).withAlpha (0.2f));
        g.fillRoundedRectangle (bounds.toFloat(), 5.0f);
        g.setColour (juce::Colours::white.withAlpha (0.5f));
        g.drawFittedText ("(Drum Pad)", bounds, juce::Justification::centred, 1);
    }

    // Painted last so that the outline lies over the placeholder fills.
    if (hovering)
        paintHoverOutline (g);
}
