/*
 * Keeps a KFader in step with its node. updateFader reads the opacity, looks up the image and
 * replaces the fader; the constructor calls it, and so does nodePropertyChanged when the image,
 * opacity or link changes. A change of componentValue goes into the existing fader through
 * setSliderValue instead. A linked fader writes its value back to the node, and because
 * setSliderValue sends no notification, that round trip ends there. The image lookup can itself
 * write the node, and rewritingPath keeps that write from starting another rebuild.
 */
#include "KFaderDesign.h"

#include "GUI/SafeImageReader.h"
#include "Parameters/AssetsLocation.h"
#include "Parameters/Identifiers.h"
#include "Parameters/ListenerCalls.h"

#include <cmath>

namespace
{
constexpr auto defaultFaderName = "default_vertfader";

juce::File existingFile (const juce::String& path)
{
    // juce::File expects an absolute path, so a relative one is ruled out before a File is made
    // from it.
    if (juce::File::isAbsolutePath (path) && juce::File (path).existsAsFile())
        return juce::File (path);

    return {};
}
} // namespace

// Static, because the constructor needs the result for the base class before this object's own
// members exist.
DesignWrapper::Settings KFaderDesign::makeSettings()
{
    Settings s;
    s.movingTransactionName = "Moving fader";
    s.ignoreLeftPressWhileLive = true;
    s.altCompletesPendingLink = true;
    s.selectedCompWithUndo = true;
    s.snapToGrid = false;
    s.removal = Removal::direct;
    s.menuBuiltPerPress = true;
    s.imageProperties = { IDs::faderImageName, IDs::faderImagePath };
    s.placeholderText = "Missing Fader Image";
    s.asset.nameProperty = IDs::faderImageName;
    s.asset.defaultName = defaultFaderName;
    s.asset.chooserTitle = "Select replacement fader asset...";
    s.asset.assignedProperties = { { IDs::faderImageName, IDs::faderImagePath } };
    s.asset.appliedMessage = "The new fader asset has been applied to this component.";
    s.asset.assignWithoutCanvas = true;
    return s;
}

KFaderDesign::KFaderDesign (const juce::ValueTree& faderNode)
    : DesignWrapper (faderNode, makeSettings())
{
    updateFader();
}

KFaderDesign::~KFaderDesign() = default;

bool KFaderDesign::isLinked() const
{
    // A node without the property reads as an empty string, so it counts as unlinked just like the
    // text "No Link".
    const auto link = node.getProperty (IDs::linkID).toString();
    return link.isNotEmpty() && link != "No Link";
}

juce::String KFaderDesign::getFaderImageName() const
{
    return node.getProperty (IDs::faderImageName).toString();
}

void KFaderDesign::setFaderIndex (int index) { node.setProperty (IDs::faderIndex, index, nullptr); }

//==============================================================================
juce::Image KFaderDesign::findFaderImage()
{
    // The first source that exists wins: the embedded image; for the default name, its file in the
    // images folder; otherwise the stored path, the path's file name in the images and then the
    // assets folder, and last the image name plus .png. If no file turns up the result is an
    // invalid image, and KFader then draws its vector look.
    const auto name = getFaderImageName();

    if (const auto* record = findEmbeddedImageRecord (name))
        return record->image;

    juce::File file;

    if (name == defaultFaderName)
    {
        // The default image is looked up by its fixed name alone; the stored path is not
        // consulted.
        file = findPlainNamedFile (getGuiImagesFolder(), juce::String (defaultFaderName) + ".png");
    }
    else
    {
        const auto path = node.getProperty (IDs::faderImagePath).toString();
        const auto fileName = getStoredFileName (path);

        file = resolveAssetFile (path);

        if (! file.existsAsFile())
            file = existingFile (path);

        if (! file.existsAsFile())
        {
            file = findPlainNamedFile (getGuiImagesFolder(), fileName);

            if (file.existsAsFile())
            {
                // A hit in the images folder is the one result stored back, so that the next
                // lookup can start from a path that exists. Tree listeners run inside setProperty,
                // while the flag is still set.
                const juce::ScopedValueSetter<bool> rewriting (rewritingPath, true);
                auto tree = node;
                tree.setProperty (IDs::faderImagePath, file.getFullPathName(), nullptr);
            }
        }

        if (! file.existsAsFile())
            file = findPlainNamedFile (getGuiAssetsFolder(), fileName);

        if (! file.existsAsFile() && name.isNotEmpty())
            file = resolveAssetFile (name + ".png");
    }

    if (! file.existsAsFile())
        return {};

    return SafeImageReader::loadCachedImageFile (file);
}

void KFaderDesign::updateFader()
{
    juce::Component::SafePointer<KFaderDesign> safeThis (this);
    const auto opacity = getOpacityValue();
    const auto image = findFaderImage();

    // A listener of the rewritten path may have removed this component.
    if (safeThis == nullptr)
        return;

    auto newFader = std::make_unique<KFader> (image, opacity);
    newFader->setRange (0.0, 1.0, 0.01);

    // The callback is given to a linked fader only, which is why a change of linkID needs a
    // rebuild and not just a repaint.
    if (isLinked())
    {
        auto* raw = newFader.get();
        auto tree = node;
        // The fader owns this callback, so raw is valid whenever it runs. The copied tree is a
        // handle to the same node, not a copy of its data.
        newFader->onValueChange = [raw, tree]() mutable
        { tree.setProperty (IDs::componentValue, raw->getValue(), nullptr); };
    }

    fader = installRuntimeControl (std::move (newFader));
    repaint();
}

void KFaderDesign::setSliderValue (float value)
{
    // The slider clamps and snaps to its own range: 1.7 becomes 1.0 and 0.456 becomes 0.46. NaN
    // and infinity are dropped, which leaves the old value in place.
    if (fader != nullptr && std::isfinite (value))
        fader->setValue ((double) value, juce::dontSendNotification);
}

void KFaderDesign::nodePropertyChanged (const juce::Identifier& property)
{
    if (property == IDs::opacity)
    {
        updateFader();
    }
    else if (property == IDs::faderImageName || property == IDs::faderImagePath)
    {
        if (! rewritingPath)
            updateFader();
    }
    else if (property == IDs::linkID)
    {
        updateFader();
        repaint();
    }
    else if (property == IDs::componentValue)
    {
        setSliderValue (static_cast<float> (node.getProperty (IDs::componentValue, 0.0f)));
    }
}

//==============================================================================
juce::PopupMenu KFaderDesign::createContextMenu()
{
    juce::PopupMenu menu;
    menu.addSectionHeader ("Fader Actions:");
    menu.addItem (duplicateResult, "Duplicate Fader");
    menu.addItem (disconnectResult, "Disconnect");
    menu.addItem (replaceAssetResult, "Replace Image/Asset");
    menu.addItem (removeResult, "Remove Fader");
    menu.addSeparator();
    menu.addItem (automateResult, "Automate Movement...");
    return menu;
}

void KFaderDesign::requestDuplicate()
{
    const auto compIndex = getCompIndex();
    callListeners (listeners, [compIndex] (Listener& l) { l.duplicateFader (compIndex); });
}

void KFaderDesign::componentMovedByDrag (juce::Point<int> delta, bool ctrlDown)
{
    const auto compIndex = getCompIndex();
    callListeners (listeners, [&] (Listener& l) { l.faderMoved (compIndex, delta, ctrlDown); });
}

void KFaderDesign::showAutomationDialog() { openAutomationEditor ("Automate Slider Movement"); }

//==============================================================================
void KFaderDesign::paint (juce::Graphics& g)
{
    DesignWrapper::paint (g);

    if (! isLinked())
        return;

    auto* canvas = findCanvas();

    // With no canvas to ask, the outline is drawn.
    if (canvas == nullptr || canvas->showConnectedOutlines())
    {
        // Hovering moves the 3-pixel outline further in. The jmax calls below keep a control
        // smaller than twice the inset from giving a negative size.
        const auto inset = hovering ? 4.0f : 2.0f;
        const auto bounds = getLocalBounds().toFloat();
        const auto outline = juce::Rectangle<float> (bounds.getX() + inset, bounds.getY() + inset,
                                                     juce::jmax (0.0f, bounds.getWidth() - 2.0f * inset),
                                                     juce::jmax (0.0f, bounds.getHeight() - 2.0f * inset));
        g.setColour (juce::Colour (0xffffa500).withAlpha (0.95f));
        g.drawRoundedRectangle (outline, 6.0f, 3.0f);
    }
}
