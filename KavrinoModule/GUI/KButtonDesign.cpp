#include "KButtonDesign.h"

#include "ControlImages.h"
#include "GUI/SafeImageReader.h"
#include "Parameters/Identifiers.h"
#include "Parameters/KUndoManager.h"
#include "Parameters/ListenerCalls.h"

#include <cmath>

namespace
{
// A size as the bounds read it: w, else the older width.
int buttonDesignSize (const juce::ValueTree& node, const juce::Identifier& current,
                      const juce::Identifier& older)
{
    // Unlike the layout's own size reading, a current value of 0 is kept and does not fall back to
    // the older property; createCaptionPlate raises it to 1.
    return static_cast<int> (node.getProperty (current, node.getProperty (older, 0)));
}
} // namespace

DesignWrapper::Settings KButtonDesign::makeSettings()
{
    // Runs as an argument to the base constructor, before this object's members exist, so it must
    // stay static and use no node data.
    Settings s;
    s.movingTransactionName = "Moving button";
    s.selectedCompWithUndo = false;
    s.snapToGrid = false;
    s.removal = Removal::direct;
    s.menuBuiltPerPress = false;
    s.imageProperties = { IDs::onImageName, IDs::onImagePath, IDs::offImageName, IDs::offImagePath };
    s.placeholderText = "Missing Button Images";
    s.asset.nameProperty = IDs::onImageName;
    s.asset.defaultName = defaultOnButtonImageName;
    s.asset.assignedProperties = { { IDs::onImageName, IDs::onImagePath },
                                   { IDs::offImageName, IDs::offImagePath } };
    s.asset.appliedMessage = "The new asset has been applied to both button states.";
    return s;
}

KButtonDesign::KButtonDesign (const juce::ValueTree& buttonNode)
    : DesignWrapper (buttonNode, makeSettings())
{
    // Built here because the base constructor cannot reach this class's createContextMenu: virtual
    // calls made there stop at the base.
    contextMenu = createContextMenu();
    updateButton();
}

KButtonDesign::~KButtonDesign() = default;

juce::String KButtonDesign::getOnImageName() const { return node.getProperty (IDs::onImageName).toString(); }
juce::String KButtonDesign::getOffImageName() const
{
    return node.getProperty (IDs::offImageName).toString();
}

void KButtonDesign::setButtonIndex (int index) { node.setProperty (IDs::buttonIndex, index, nullptr); }

//==============================================================================
juce::Image KButtonDesign::createTextPlate (juce::Colour colour, const juce::String& text)
{
    // The image starts out transparent, so the area outside the rounded plate stays clear. The
    // plate spans 18 to 238, the same two corners the gradient runs between.
    juce::Image image (juce::Image::ARGB, 256, 256, true);
    juce::Graphics g (image);
    g.setGradientFill (juce::ColourGradient (colour.brighter (0.25f), 18.0f, 18.0f, colour.darker (0.4f),
                                             238.0f, 238.0f, false));
    g.fillRoundedRectangle (18.0f, 18.0f, 220.0f, 220.0f, 34.0f);
    g.setColour (juce::Colours::white.withAlpha (0.42f));
    g.drawRoundedRectangle (20.0f, 20.0f, 216.0f, 216.0f, 32.0f, 5.0f);
    g.setColour (juce::Colours::white.withAlpha (0.9f));
    g.setFont (juce::Font (42.0f, juce::Font::bold));
    g.drawText (text, image.getBounds(), juce::Justification::centred, false);
    return image;
}

juce::Image KButtonDesign::createCaptionPlate (juce::Colour colour, const juce::String& caption,
                                               int buttonWidth, int buttonHeight)
{
    constexpr float longSide = 256.0f;
    const auto w = (float) juce::jmax (1, buttonWidth);
    const auto h = (float) juce::jmax (1, buttonHeight);
    // The longer side always becomes 256, whether that shrinks or enlarges: 400 x 100 gives a
    // scale of 0.64 and a 256 x 64 plate, 50 x 25 gives 256 x 128. Keeping the proportions means
    // that the caption is not distorted when KButton stretches the image.
    const auto scale = longSide / juce::jmax (w, h);
    // The floor of 16 leaves room to draw on very flat buttons: 1000 x 20 would scale to a height
    // of 5. Such a plate no longer has the button's exact proportions.
    const auto width = juce::jmax (16, juce::roundToInt (w * scale));
    const auto height = juce::jmax (16, juce::roundToInt (h * scale));

    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    const auto plate = image.getBounds().toFloat().reduced (2.0f);
    const auto corner = juce::jmin (plate.getWidth(), plate.getHeight()) * 0.22f;
    g.setGradientFill (juce::ColourGradient (colour.brighter (0.25f), plate.getX(), plate.getY(),
                                             colour.darker (0.4f), plate.getRight(), plate.getBottom(),
                                             false));
    g.fillRoundedRectangle (plate, corner);
    g.setColour (juce::Colours::white.withAlpha (0.42f));
    g.drawRoundedRectangle (plate.reduced (1.0f), corner, 2.0f);
    g.setColour (juce::Colours::white.withAlpha (0.9f));
    // Half the plate's height, capped at 42. For the 256 x 64 image the plate is 60 high after the
    // inset, so the text is 30.
    g.setFont (juce::Font (juce::jmin (plate.getHeight() * 0.5f, 42.0f), juce::Font::bold));
    // One line only; a long caption is squeezed to as little as half its width before it is
    // shortened.
    g.drawFittedText (caption, plate.reduced (plate.getHeight() * 0.12f).toNearestInt(),
                      juce::Justification::centred, 1, 0.5f);
    return image;
}

juce::String KButtonDesign::getCaption (const juce::ValueTree& buttonNode)
{
    // A name of only spaces is trimmed to nothing and gives way to the text.
    const auto name = buttonNode[IDs::name].toString().trim();
    return name.isNotEmpty() ? name : buttonNode[IDs::text].toString().trim();
}

juce::Image KButtonDesign::createCheckBox (juce::Colour colour, bool checked)
{
    juce::Image image (juce::Image::ARGB, 256, 256, true);
    juce::Graphics g (image);
    g.setColour (juce::Colour (0xff111820));
    g.fillRoundedRectangle (34.0f, 34.0f, 188.0f, 188.0f, 22.0f);
    g.setColour (colour.withAlpha (0.85f));
    g.drawRoundedRectangle (34.0f, 34.0f, 188.0f, 188.0f, 22.0f, 8.0f);

    // The fill lies inside the border and the tick goes on last, on top of it; unchecked leaves
    // just the dark box and its outline.
    if (checked)
    {
        g.setColour (colour);
        g.fillRoundedRectangle (48.0f, 48.0f, 160.0f, 160.0f, 16.0f);
        juce::Path tick;
        tick.startNewSubPath (88.0f, 132.0f);
        tick.lineTo (120.0f, 168.0f);
        tick.lineTo (174.0f, 88.0f);
        g.setColour (juce::Colours::white);
        g.strokePath (
            tick, juce::PathStrokeType (14.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    return image;
}

juce::Image KButtonDesign::findButtonImage (const juce::Identifier& nameProperty,
                                            const juce::Identifier& pathProperty,
                                            const juce::String& defaultName) const
{
    const auto name = node.getProperty (nameProperty).toString();

    // An embedded image wins over a file, so the path property matters only when no record has
    // this name.
    if (const auto* record = findEmbeddedImageRecord (name))
        return record->image;

    const auto file = findImageFile (name, node.getProperty (pathProperty).toString(), defaultName);
    return file.existsAsFile() ? SafeImageReader::loadCachedImageFile (file) : juce::Image();
}

void KButtonDesign::updateButton()
{
    auto onImage = findButtonImage (IDs::onImageName, IDs::onImagePath, defaultOnButtonImageName);
    auto offImage = findButtonImage (IDs::offImageName, IDs::offImagePath, defaultOffButtonImageName);
    const auto isToggle = (bool) node.getProperty (IDs::toggle, false);

    // Each state is checked separately further down, so a button with one image found keeps it and
    // only the other is drawn.
    if (! onImage.isValid() || ! offImage.isValid())
    {
        const auto checkBox = getOnImageName().containsIgnoreCase ("checkbox") ||
                              getOffImageName().containsIgnoreCase ("checkbox") ||
                              node.getProperty (IDs::controlRole).toString() == "checkbox";

        // A button with a caption shows it, as the exported plug-in's text button does, rather
        // than ON and OFF.
        const auto caption = getCaption (node);
        const auto plate = [this, &caption] (juce::Colour colour, const juce::String& stateText)
        {
            if (caption.isEmpty())
                return createTextPlate (colour, stateText);

            // With a caption, both states show the same words and differ only in plate colour.
            return createCaptionPlate (colour, caption, buttonDesignSize (node, IDs::w, IDs::width),
                                       buttonDesignSize (node, IDs::h, IDs::height));
        };

        if (! onImage.isValid())
            onImage = checkBox ? createCheckBox (juce::Colour (0xff35f4cf), true)
                               : plate (juce::Colour (0xff2f80ed), "ON");

        if (! offImage.isValid())
            offImage = checkBox ? createCheckBox (juce::Colour (0xff93a3b8), false)
                                : plate (juce::Colour (0xff3d4655), "OFF");
    }

    // The click handler is attached before ownership moves to installRuntimeControl. What stays in
    // button is a plain pointer, which each rebuild must replace because the previous control is
    // superseded.
    auto newButton = std::make_unique<KButton> (onImage, offImage, isToggle, getOpacityValue());
    newButton->onClick = [this] { buttonClicked(); };
    button = installRuntimeControl (std::move (newButton));
    // A new KButton starts in the off state, so the node's state has to be copied in after the
    // pointer is set.
    showNodeState();
    repaint();
    finishRebuild();
}

void KButtonDesign::showNodeState()
{
    if (button != nullptr)
        button->setToggleState ((bool) node.getProperty (IDs::toggleState, false),
                                juce::dontSendNotification);
}

void KButtonDesign::setComponentValue (float value)
{
    // NaN and infinity become 0, since jlimit alone would not turn NaN into a usable number.
    const auto v = std::isfinite (value) ? juce::jlimit (0.0f, 1.0f, value) : 0.0f;
    auto tree = node;
    tree.setProperty (IDs::componentValue, v, nullptr);
    // Exactly 0.5 counts as off; 0.51 is on.
    tree.setProperty (IDs::toggleState, v > 0.5f, nullptr);
    // Called directly because a ValueTree sends no change message when the value written equals
    // the old one.
    showNodeState();
}

void KButtonDesign::buttonClicked()
{
    // Outside live mode a click must not change the design's stored state.
    if (! liveMode || button == nullptr)
        return;

    // JUCE flips a toggle before it calls onClick, so this is already the new state.
    const auto isOn = button->getToggleState();
    auto tree = node;
    tree.setProperty (IDs::toggleState, isOn, KUndoManager::getInstance());
    tree.setProperty (IDs::componentValue, isOn ? 1.0f : 0.0f, nullptr);
    const auto compIndex = getCompIndex();
    // Index and state are captured by value, so the callback itself reads nothing from this
    // wrapper.
    callListeners (listeners, [compIndex, isOn] (Listener& l) { l.buttonToggled (compIndex, isOn); });
}

void KButtonDesign::nodePropertyChanged (const juce::Identifier& property)
{
    if (property == IDs::opacity || property == IDs::onImageName || property == IDs::onImagePath ||
        property == IDs::offImageName || property == IDs::offImagePath || property == IDs::name ||
        property == IDs::text)
    {
        updateButton();
    }
    else if (property == IDs::toggleState)
    {
        showNodeState();
    }
    else if (property == IDs::componentValue)
    {
        // Keeps toggleState in line with a value set elsewhere, using the same 0.5 threshold as
        // setComponentValue. The write may re-enter this method, but the toggleState branch only
        // updates the display, so it cannot loop.
        auto tree = node;
        tree.setProperty (IDs::toggleState, (float) node.getProperty (IDs::componentValue, 0.0f) > 0.5f,
                          nullptr);
        showNodeState();
    }
}

//==============================================================================
juce::PopupMenu KButtonDesign::createContextMenu()
{
    juce::PopupMenu menu;
    menu.addSectionHeader ("Button Actions:");
    menu.addItem (duplicateResult, "Duplicate Button");
    menu.addItem (disconnectResult, "Disconnect");
    menu.addItem (removeResult, "Remove Button");
    menu.addItem (replaceAssetResult, "Replace Image/Asset");
    return menu;
}

void KButtonDesign::requestDuplicate()
{
    // The wrapper creates nothing itself; it passes its index on and leaves the copying to the
    // listeners.
    const auto compIndex = getCompIndex();
    callListeners (listeners, [compIndex] (Listener& l) { l.duplicateButton (compIndex); });
}
