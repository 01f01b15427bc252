/*
 * Keeps a KKnob in step with its node. The constructor builds nothing: until updateKnob is called,
 * knob is null and paint shows a placeholder. updateKnob finds the image, makes the knob, sets
 * range and value, connects the write-back for a linked node, and installs the result.
 * nodePropertyChanged repeats this for properties that shape the knob, but passes componentValue
 * to the existing one through setSliderValue, which sends no notification, so a value written by
 * the knob does not circle. The image lookup may store the path it found, which can start a nested
 * rebuild.
 */
#include "KKnobDesign.h"

#include "GUI/ControlDialogs.h"
#include "GUI/SafeImageReader.h"
#include "Parameters/AppDataLocation.h"
#include "Parameters/AssetsLocation.h"
#include "Parameters/ExpansionFolders.h"
#include "Parameters/Identifiers.h"
#include "Parameters/KUndoManager.h"

#include <cmath>
#include <iostream>

namespace
{
const juce::String defaultKnobName{ "default_knob" };
constexpr auto knobImagePatterns = "*.png;*.jpg;*.jpeg;*.bmp;*.gif";

// A free function, because its result is needed for the base class before the design itself
// exists. No asset settings are filled in, since handleMenuResult deals with the replace entry
// here.
DesignWrapper::Settings knobSettings()
{
    DesignWrapper::Settings s;
    s.movingTransactionName = "Moving knob";
    s.ignoreLeftPressWhileLive = true;
    s.rightPressSelects = false;
    s.altCompletesPendingLink = true;
    s.selectedCompWithUndo = true;
    s.dragsWhileLive = false;
    s.ignoreLeftPressWhileNotEditing = true;
    s.transactionBeforeSelection = true;
    s.snapToGrid = false;
    s.removal = DesignWrapper::Removal::deferred;
    s.removalUndoName = "Remove Knob";
    s.menuBuiltPerPress = true;
    s.imageProperties = { IDs::stripImageName, IDs::stripImagePath };
    return s;
}

// The fallback serves both a missing property and a stored NaN or infinity, so callers get a
// finite number as long as their fallback is finite.
double readDouble (const juce::ValueTree& node, const juce::Identifier& property, double fallback)
{
    const auto value = static_cast<double> (node.getProperty (property, fallback));
    return std::isfinite (value) ? value : fallback;
}

juce::Image loadCached (const juce::File& file)
{
    // An image without any pixels is turned into an invalid one, so that callers need to test
    // isValid() only.
    auto image = SafeImageReader::loadCachedImageFile (file);
    return image.isValid() && image.getWidth() > 0 && image.getHeight() > 0 ? image : juce::Image();
}
} // namespace

KKnobDesign::KKnobDesign (const juce::ValueTree& knobNode)
    : DesignWrapper (knobNode, knobSettings())
{
}

KKnobDesign::~KKnobDesign() = default;

void KKnobDesign::callListeners (const std::function<void (Listener&)>& callback)
{
    // A listener may remove others (or itself) while it is called.
    const auto snapshot = listeners;

    // A listener added during the round is not in the snapshot and is first called the next time.
    for (auto* l : snapshot)
        if (listeners.contains (l))
            callback (*l);
}

bool KKnobDesign::isLinked() const
{
    // A missing property reads as an empty string and so counts as unlinked.
    const auto link = node.getProperty (IDs::linkID).toString();
    return link.isNotEmpty() && link != "No Link";
}

juce::String KKnobDesign::getStripImageName() const
{
    return node.getProperty (IDs::stripImageName).toString();
}

void KKnobDesign::setKnobIndex (int index) { node.setProperty (IDs::knobIndex, index, nullptr); }

//==============================================================================
juce::Image KKnobDesign::findStripImage()
{
    // Looks for the file at the stored path first, then by name in a fixed list of folders, and
    // ends with the default knob image. If that cannot be loaded either, the result is invalid and
    // updateKnob still makes a knob, drawn as vectors.
    const auto name = getStripImageName();
    const auto path = node.getProperty (IDs::stripImagePath).toString();

    auto found = resolveAssetFile (path);

    // The absolute check comes first because juce::File expects an absolute path.
    if (! found.existsAsFile() && juce::File::isAbsolutePath (path) && juce::File (path).existsAsFile())
        found = juce::File (path);

    if (! found.existsAsFile())
    {
        auto pathFileName = getStoredFileName (path);

        // With no file name in the stored path, both candidates tried below are the image name
        // plus .png.
        if (pathFileName.isEmpty())
            pathFileName = name + ".png";

        const auto assets = getGuiAssetsFolder();
        const auto userAssets = resolveApplicationDataFolder().getChildFile ("Assets");
        const juce::File folders[] = { getGuiImagesFolder(),
                                       assets,
                                       assets.getChildFile ("ProfessionalTemplates"),
                                       userAssets,
                                       userAssets.getChildFile ("Images"),
                                       userAssets.getChildFile ("ProfessionalTemplates") };

        // Names come from the project file: only plain file names are looked up.
        for (const auto& folder : folders)
        {
            // The folder counts for more than the name. If the path ends in a.png and the image is
            // named b, a b.png in the images folder is taken before an a.png in the assets folder.
            for (const auto& fileName : { pathFileName, name + ".png" })
                if (found = findPlainNamedFile (folder, fileName); found.existsAsFile())
                    break;

            // The inner break leaves only the loop over names; this one ends the search through
            // the folders.
            if (found.existsAsFile())
                break;
        }
    }

    if (found.existsAsFile())
    {
        // Rebuilds once more through the listener when the path changes.
        juce::Component::SafePointer<KKnobDesign> safeThis (this);
        auto tree = node;
        // The tree does not notify when the value is unchanged, so the nested rebuilds stop once
        // the lookup returns the path already stored. The write bypasses undo, as it is
        // bookkeeping and not a user's edit.
        tree.setProperty (IDs::stripImagePath, found.getFullPathName(), nullptr);

        // A file that exists but cannot be decoded does not end the lookup; it goes on to the
        // default image.
        if (auto image = loadCached (found); image.isValid())
            return image;

        if (safeThis == nullptr)
            return {};
    }

    return loadCached (getGuiImagesFolder().getChildFile (defaultKnobName + ".png"));
}

void KKnobDesign::updateKnob()
{
    // The order matters: the range must be set before the value, since the value is clamped to it,
    // and the write-back callback comes last.
    const auto name = getStripImageName();
    auto frameHeight = static_cast<int> (node.getProperty (IDs::frameHeight, 0));
    const auto opacity = getOpacityValue();
    const auto start = static_cast<float> (readDouble (node, IDs::rotaryStartAngle, -135.0));
    const auto sweep = static_cast<float> (readDouble (node, IDs::rotarySweepAngle, 270.0));

    std::unique_ptr<KKnob> newKnob;

    if (const auto* record = findEmbeddedImageRecord (name))
    {
        const auto scale = std::isfinite (record->imageScale) ? record->imageScale : 1.0f;
        // A stored frame height of 128 with an image scale of 0.5 gives 64. A non-finite scale
        // counts as 1.
        frameHeight = juce::roundToInt ((float) frameHeight * scale);
        newKnob = std::make_unique<KKnob> (record->image, frameHeight, opacity, start, sweep);
    }
    else
    {
        const auto image = findStripImage();

        // The default name is accepted even without an image, because KKnob can draw itself as
        // vectors.
        if (name == defaultKnobName || image.isValid())
            newKnob = std::make_unique<KKnob> (image, frameHeight, opacity, start, sweep);
    }

    // Reached when a knob with another name has no image: it gets an empty one, and with it the
    // vector look. The frame height is kept at 1 or more.
    if (newKnob == nullptr)
        newKnob =
            std::make_unique<KKnob> (juce::Image(), frameHeight < 2 ? 1 : frameHeight, opacity, start, sweep);

    const auto linked = isLinked();

    if (linked)
        std::cout << "KKnobDesign: Knob linked to " << node.getProperty (IDs::linkID).toString() << std::endl;
    else
        std::cout << "KKnobDesign: Knob NOT linked" << std::endl;

    // Hard stops are on unless the node turns them off.
    const auto hardStops = static_cast<bool> (node.getProperty (IDs::knobHardStops, true));
    newKnob->setHardStops (hardStops, readDouble (node, IDs::knobHardStart, 0.0),
                           readDouble (node, IDs::knobHardStop, 1.0));

    // A missing or non-finite value starts the knob at its minimum. With stops at 0.2 and 0.8 a
    // stored 0.9 shows as 0.8, while the node keeps its 0.9.
    const auto value = readDouble (node, IDs::componentValue, newKnob->getMinimum());
    newKnob->setValue (juce::jlimit (newKnob->getMinimum(), newKnob->getMaximum(), value),
                       juce::dontSendNotification);

    // Installed after the value is set, so building the knob never writes the node.
    if (linked)
    {
        auto* raw = newKnob.get();
        auto tree = node;
        // The knob owns this callback, so raw is valid whenever it runs. The copied tree is a
        // handle to the same node, and the write is made without undo, so turning a knob leaves no
        // undo steps.
        newKnob->onValueChange = [raw, tree]() mutable
        {
            const auto newValue = raw->getValue();
            std::cout << "KKnobDesign: Knob value changed to " << newValue << std::endl;
            tree.setProperty (IDs::componentValue, newValue, nullptr);
        };
    }

    // Ownership passes on here and newKnob is empty afterwards; knob is a plain pointer to the
    // installed control.
    knob = installRuntimeControl (std::move (newKnob));
    repaint();
    finishRebuild();
}

void KKnobDesign::setSliderValue (float value)
{
    // Values arriving before the first updateKnob are dropped here; updateKnob reads
    // componentValue from the node itself, so the knob still starts in the right place.
    if (knob == nullptr || ! std::isfinite (value))
        return;

    knob->setValue (juce::jlimit (knob->getMinimum(), knob->getMaximum(), (double) value),
                    juce::dontSendNotification);
}

void KKnobDesign::nodePropertyChanged (const juce::Identifier& property)
{
    // These properties are consumed while the knob is being made, so a change needs a new knob.
    // Setting several of them in a row rebuilds once for each changed value.
    if (property == IDs::frameHeight || property == IDs::opacity || property == IDs::rotaryStartAngle ||
        property == IDs::rotarySweepAngle || property == IDs::knobHardStops ||
        property == IDs::knobHardStart || property == IDs::knobHardStop || property == IDs::stripImagePath ||
        property == IDs::stripImageName)
    {
        updateKnob();
    }
    else if (property == IDs::linkID)
    {
        updateKnob();
        repaint();
    }
    else if (property == IDs::componentValue)
    {
        setSliderValue (static_cast<float> (node.getProperty (IDs::componentValue, 0.0f)));
    }
}

//==============================================================================
void KKnobDesign::componentMovedByDrag (juce::Point<int> delta, bool ctrlDown)
{
    // Read once, so that each listener gets the same index. The lambda may capture by reference
    // because callListeners runs it before returning.
    const auto compIndex = getCompIndex();
    callListeners ([&] (Listener& l) { l.knobMoved (compIndex, delta, ctrlDown); });
}

juce::PopupMenu KKnobDesign::createContextMenu()
{
    juce::PopupMenu menu;
    menu.addSectionHeader ("Knob Actions:");
    menu.addItem (duplicateResult, "Duplicate Knob");
    menu.addItem (disconnectResult, "Disconnect");
    menu.addItem (removeResult, "Remove Knob");
    menu.addItem (replaceAssetResult, "Replace Image/Asset");
    menu.addSeparator();
    menu.addItem (automateResult, "Automate Movement...");
    return menu;
}

void KKnobDesign::requestDuplicate()
{
    const auto compIndex = getCompIndex();
    callListeners ([compIndex] (Listener& l) { l.duplicateKnob (compIndex); });
}

void KKnobDesign::handleMenuResult (int result)
{
    // The replace entry is kept from the base class, because the knob has its own rules for a
    // shared image; the other results are passed on.
    if (result == replaceAssetResult)
    {
        replaceImageAsset();
        return;
    }

    DesignWrapper::handleMenuResult (result);
}

// Takes the same way as the menu's remove entry, so both follow the removal settings above.
void KKnobDesign::removeKnob() { DesignWrapper::handleMenuResult (removeResult); }

void KKnobDesign::replaceImageAsset()
{
    // Depends on the current image. One with its own name is replaced through the canvas wherever
    // it is used; a knob without a name or with the default image gets the new file for itself
    // alone, as otherwise every default knob would change with it.
    const auto name = getStripImageName();

    juce::Component::SafePointer<KKnobDesign> safeThis (this);
    const auto file = ControlDialogs::getInstance().chooseFileToOpen (
        "Select replacement asset...", juce::File::getCurrentWorkingDirectory(), knobImagePatterns);

    // The chooser runs its own event loop: the design may be gone by now.
    if (safeThis == nullptr || ! file.existsAsFile())
        return;

    if (name.isNotEmpty() && name != defaultKnobName)
    {
        // The canvas does the shared replacement, so without one nothing is changed and no message
        // appears.
        if (auto* canvas = findCanvas())
        {
            canvas->replaceAssetGlobally (name, file);
            ControlDialogs::getInstance().showInformation (
                "Asset Replaced", "All instances of '" + name + "' have been replaced with the new asset.");
        }

        return;
    }

    auto tree = node;
    auto* undo = KUndoManager::getInstance();
    beginUndoTransaction ("Replace Image/Asset");
    // Both writes follow one transaction start, so a single undo step covers name and path. Each
    // write rebuilds the knob, and the rebuild after the second sees both new values.
    tree.setProperty (IDs::stripImageName, file.getFileNameWithoutExtension(), undo);
    tree.setProperty (IDs::stripImagePath, file.getFullPathName(), undo);
    ControlDialogs::getInstance().showInformation ("Asset Applied",
                                                   "The new asset has been applied to this component.");
}

void KKnobDesign::showAutomationDialog() { openAutomationEditor ("Automate Knob Movement"); }

//==============================================================================
void KKnobDesign::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();

    // Shown until the first updateKnob has installed a knob.
    if (knob == nullptr)
    {
        g.setColour (juce::Colour (0xffffa500));
        g.fillRoundedRectangle (bounds, 5.0f);
        g.setColour (juce::Colours::black);
        g.drawText ("KNOB", getLocalBounds(), juce::Justification::centred, true);
    }

    if (hovering)
        paintHoverOutline (g);

    if (isLinked())
    {
        auto* canvas = findCanvas();

        // With no canvas to ask, the outline is drawn.
        if (canvas == nullptr || canvas->showConnectedOutlines())
        {
            g.setColour (juce::Colour (0xffffa500).withAlpha (0.95f));
            // The outline moves in from 2 to 4 pixels while hovering, when the hover outline is
            // painted as well.
            g.drawRoundedRectangle (bounds.reduced (hovering ? 4.0f : 2.0f), 6.0f, 3.0f);
        }
    }
}
