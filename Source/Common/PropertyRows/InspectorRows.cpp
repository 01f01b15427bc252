/*
 * Implements the rows that pick a colour or an image, together with the XML name and layer link
 * helpers. A click opens a call-out or a file chooser that answers later, so the rows hold safe
 * pointers instead of assuming that either side still exists. Each result is written through the
 * bound Values after an undo transaction with the row's name has begun, which groups the writes
 * into one step. Image names pass through the XML name helpers before they are stored.
 */
#include "Common/PropertyRows/InspectorRows.h"

#include <GUI/SafeImageReader.h>
#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>

namespace
{
bool inspectorRowsIsNameStartChar (juce::juce_wchar c) noexcept
{
    // The gaps between the ranges matter: 0xD7 and 0xF7, the multiplication and division signs,
    // are left out, as are the surrogates from 0xD800 to 0xDFFF.
    return c == ':' || (c >= 'A' && c <= 'Z') || c == '_' || (c >= 'a' && c <= 'z') ||
           (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
           (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) ||
           (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) ||
           (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

// Digits, '-' and '.' are accepted here but not as a first character, so "knob2" is a name and
// "2knob" is not.
bool inspectorRowsIsNameChar (juce::juce_wchar c) noexcept
{
    return inspectorRowsIsNameStartChar (c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
           (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

const char* const inspectorRowsImagePatterns = "*.png;*.jpg;*.jpeg";

// The "Layer <n>" number of a preset's LAYER child: its stored layerIndex, else its place
// among the LAYER children, as the plug-in shell counts them.
int inspectorRowsLayerNumber (const juce::ValueTree& layer, int counter)
{
    // A stored layerIndex wins over the position. The caller's counter starts at 0, so a second
    // LAYER child without an index gets 1.
    return layer.hasProperty (IDs::layerIndex) ? (int) layer.getProperty (IDs::layerIndex) : counter;
}
} // namespace

//==============================================================================
bool isValidXmlNameText (const juce::String& text)
{
    auto p = text.getCharPointer();

    // The emptiness test must come first, because getAndAdvance would otherwise step past the
    // terminator of an empty text.
    if (p.isEmpty() || ! inspectorRowsIsNameStartChar (p.getAndAdvance()))
        return false;

    while (! p.isEmpty())
        if (! inspectorRowsIsNameChar (p.getAndAdvance()))
            return false;

    return true;
}

juce::String makeValidXmlName (const juce::String& text)
{
    juce::String result;
    // The source size is enough, since '_' takes one byte in UTF-8 and so never needs more room
    // than the character it replaces.
    result.preallocateBytes (text.getNumBytesAsUTF8());
    bool first = true;

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        // The first character has the stricter rule: "2 knobs" becomes "__knobs", while "knob 2"
        // becomes "knob_2". An empty text skips the loop and stays empty.
        const bool keep = first ? inspectorRowsIsNameStartChar (c) : inspectorRowsIsNameChar (c);
        result << juce::String::charToString (keep ? c : (juce::juce_wchar) '_');
        first = false;
    }

    return result;
}

juce::String imageNameForFile (const juce::File& file)
{
    const auto name = file.getFileNameWithoutExtension();
    // Different files can end up with one name: "Knob 1.png" and "Knob_1.png" both give "Knob_1".
    return isValidXmlNameText (name) ? name : makeValidXmlName (name);
}

void buildLayerControlLinkChoices (juce::StringArray& itemTexts, juce::Array<juce::var>& itemValues,
                                   const juce::ValueTree& preset)
{
    if (! preset.isValid())
        return;

    // These words go into the stored values as well as the visible texts, so rewording one leaves
    // links saved earlier without a matching choice.
    static const char* const words[] = { "Gain",        "Pan",         "Attack Pct", "Decay Pct",
                                         "Sustain Pct", "Release Pct", "Pitch Shift" };

    itemTexts.add ("No Link");
    itemValues.add (juce::String());

    // Only the LAYER children: other children (a visual EQ state, say) name no layer.
    int counter = 0;

    for (const auto& child : preset)
    {
        if (! child.getType().toString().equalsIgnoreCase (IDs::LAYER.toString()))
            continue;

        // The counter advances for each LAYER child, even one that has its own layerIndex, so
        // later positions stay right.
        const auto number = inspectorRowsLayerNumber (child, counter++);
        const auto name = child.getProperty (IDs::layerName).toString();

        for (auto* word : words)
        {
            // The text shows the layer's name but the value holds its number: a layer named "Pad"
            // with number 1 gives "Pad: Gain" and stores "Layer 1 Gain". Renaming a layer
            // therefore keeps its links. Two layers make 15 items, counting "No Link".
            itemTexts.add (name + ": " + word);
            itemValues.add ("Layer " + juce::String (number) + " " + word);
        }
    }
}

//==============================================================================
ColorSelectButton::ColorSelectButton (const juce::Value& colourValue, const juce::String& label)
    : juce::ButtonPropertyComponent (label, true)
    , value (colourValue)
{
}

ColorSelectButton::~ColorSelectButton()
{
    // The listener goes first because dismiss() only posts a message; the selector can outlive
    // this row for a moment and must not call back into it.
    if (auto* s = selector.getComponent())
        s->removeChangeListener (this);

    if (auto* box = callOut.getComponent())
        box->dismiss();
}

juce::Colour ColorSelectButton::parseColour (const juce::String& text)
{
    // The text is read as one number, so dropped leading zeros do no harm: "f336699" is alpha
    // 0x0f. Six digits such as "336699" leave alpha at 0, which is fully transparent.
    return juce::Colour ((juce::uint32) text.getHexValue32());
}

void ColorSelectButton::buttonClicked()
{
    auto colourSelector = std::make_unique<juce::ColourSelector> (
        juce::ColourSelector::showAlphaChannel | juce::ColourSelector::showColourAtTop |
            juce::ColourSelector::showSliders | juce::ColourSelector::showColourspace |
            juce::ColourSelector::editableColour,
        4, 7);
    colourSelector->setName ("Text Color");
    // The starting colour is set before the listener is added, so opening the call-out is not
    // taken for a choice and writes nothing.
    colourSelector->setCurrentColour (parseColour (value.toString()), juce::sendNotification);
    colourSelector->addChangeListener (this);
    colourSelector->setColour (juce::ColourSelector::backgroundColourId, juce::Colours::transparentBlack);
    colourSelector->setSize (500, 600);

    // An earlier selector may still be open; once detached, it can no longer write to the value.
    if (auto* old = selector.getComponent())
        old->removeChangeListener (this);

    // The safe pointer is taken before std::move passes ownership to the call-out, and becomes
    // null when the selector is deleted.
    selector = colourSelector.get();
    beginUndoTransaction (getName()); // the call-out's many changes are one step
    // With no parent component, the call-out opens on the desktop, which is why the target area is
    // in screen coordinates.
    callOut =
        &juce::CallOutBox::launchAsynchronously (std::move (colourSelector), getScreenBounds(), nullptr);
}

void ColorSelectButton::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    auto* s = dynamic_cast<juce::ColourSelector*> (source);

    if (s == nullptr)
        return;

    // An edit elsewhere while the call-out is open began its own step; the colour starts anew.
    if (auto* undo = KUndoManager::getInstance();
        undo != nullptr && undo->getCurrentTransactionName() != getName())
        beginUndoTransaction (getName());

    value = s->getCurrentColour().toString();
}

//==============================================================================
LoadImageButton::LoadImageButton (const juce::Value& imageName, const juce::Value& imagePath,
                                  const juce::Value& frameHeight, const juce::Value& frameWidth,
                                  const juce::Value& width, const juce::Value& height,
                                  const juce::String& label, bool isFilmstrip,
                                  const juce::String& dialogTitle, const juce::Value& frameCount)
    : juce::ButtonPropertyComponent (label, true)
    , imageNameValue (imageName)
    , imagePathValue (imagePath)
    , frameHeightValue (frameHeight)
    , frameWidthValue (frameWidth)
    , widthValue (width)
    , heightValue (height)
    , filmstrip (isFilmstrip)
    , chooserTitle (dialogTitle)
    , frameCountValue (frameCount)
{
    imageNameValue.addListener (this);
}

LoadImageButton::~LoadImageButton() { imageNameValue.removeListener (this); }

void LoadImageButton::buttonClicked()
{
    // Dialogs supplied through setDialogs are kept; otherwise the native ones are made on the
    // first click and reused.
    if (dialogs == nullptr)
        dialogs = AppDialogs::createNative();

    AppDialogs::FileRequest request;
    request.title = chooserTitle;
    request.patterns = inspectorRowsImagePatterns;

    // The row may be deleted while the chooser is open, for instance when the page is rebuilt; the
    // callback then finds null and does nothing.
    juce::Component::SafePointer<LoadImageButton> safeThis (this);
    dialogs->chooseFile (request,
                         [safeThis] (const juce::File& file)
                         {
                             if (auto* row = safeThis.getComponent())
                                 row->applyChosenFile (file);
                         });
}

void LoadImageButton::applyChosenFile (const juce::File& file)
{
    if (file == juce::File() || file.getFullPathName().isEmpty())
        return;

    // Loading comes before the transaction, so an unreadable file leaves no undo step behind.
    const auto image = SafeImageReader::loadCachedImageFile (file);

    if (! image.isValid())
        return;

    beginUndoTransaction (getName()); // the row's several writes are one step
    int w = image.getWidth(), h = image.getHeight();

    if (filmstrip)
    {
        // The shorter side is taken as the frame's edge, whichever way the strip runs. 64 x 1920
        // gives 30 frames of 64 x 64; 100 x 250 does not divide evenly, so it counts as one frame,
        // still sized 100 x 100.
        const int m = juce::jmin (w, h);
        int frames = 1;

        if (m > 0)
        {
            const int longer = juce::jmax (w, h);

            if (longer % m == 0 && longer / m > 1)
                frames = longer / m;

            frameHeightValue = m;
            frameWidthValue = m;
            w = h = m;
        }

        frameCountValue = frames;
    }

    // For a film strip w and h now hold the frame's edge, so the component takes the size of one
    // frame, not of the whole strip.
    widthValue = w;
    heightValue = h;
    imagePathValue = file.getFullPathName();
    imageNameValue = imageNameForFile (file);
    // Updates the button text right away, without waiting for valueChanged.
    refresh();
}

//==============================================================================
LoadBGButton::LoadBGButton (const juce::Value& bgImageName, const juce::Value& bgImagePath,
                            const juce::Value& guiWidth, const juce::Value& guiHeight,
                            const juce::String& label)
    : juce::ButtonPropertyComponent (label, true)
    , nameValue (bgImageName)
    , pathValue (bgImagePath)
    , guiWidthValue (guiWidth)
    , guiHeightValue (guiHeight)
{
}

void LoadBGButton::buttonClicked()
{
    if (dialogs == nullptr)
        dialogs = AppDialogs::createNative();

    AppDialogs::FileRequest request;
    request.title = "Select background image";
    request.startFile = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    request.patterns = inspectorRowsImagePatterns;

    juce::Component::SafePointer<LoadBGButton> safeThis (this);
    dialogs->chooseFile (request,
                         [safeThis] (const juce::File& file)
                         {
                             if (auto* row = safeThis.getComponent())
                                 row->applyChosenFile (file);
                         });
}

void LoadBGButton::applyChosenFile (const juce::File& file)
{
    if (file == juce::File() || file.getFullPathName().isEmpty())
        return;

    // Begun before the image is loaded, because name and path are written either way; the size, if
    // it follows, joins the same step.
    beginUndoTransaction (getName());
    nameValue = imageNameForFile (file);
    pathValue = file.getFullPathName();

    const auto image = SafeImageReader::loadImageFile (file);

    if (image.isValid())
    {
        guiWidthValue = image.getWidth();
        guiHeightValue = image.getHeight();
    }
}
