/*
 * Shows the designed interface in a resizable window and turns dropped audio files into runtime
 * samples. Free functions derive the opening size, the resize limits and the menu scales from the
 * design size and the screen's user area; the constructor and the settings menu both rely on them,
 * and resized then stretches the renderer over the window. The drop handlers keep the files the
 * processor supports, ask the renderer which pad lies under the pointer and pass the files on. The
 * outcome becomes a status text that paintOverChildren draws over everything until a delayed call
 * removes it.
 */
#include "ExportedPluginEditor.h"

#include "ExportedPluginProcessor.h"
#include "GUIRenderer.h"
#include "ShellFlavour.h"

#include "Parameters/Identifiers.h"
#include "Parameters/TreeValues.h"

#include <cmath>

namespace
{
// The scale entries use their percentage as id, so these two must stay clear of the percentages on
// offer. They must also differ from 0, which a ComboBox uses for no selection.
constexpr int fitToScreenId = 1;
constexpr int pluginInfoId = 1000;

const juce::Colour accentOrange{ 0xffff9500 };
const juce::Colour errorAccent{ 0xffff5c49 };
const juce::Colour okAccent{ 0xff21e6d8 };

// These texts also act as markers: fileDragExit compares the status with them to tell a hover text
// from a drop result.
const char* const hoverTextSupported = "Drop audio sample to play it from the keyboard";
const char* const hoverTextUnsupported = "Drop a supported audio sample";

/** Dropped paths are absolute; anything else cannot name a file. */
juce::Array<juce::File> supportedFilesOf (const juce::StringArray& paths)
{
    juce::Array<juce::File> files;

    // Order is kept and unsupported paths are left out without notice, so the count can be lower
    // than the number of paths dropped.
    for (const auto& path : paths)
        if (juce::File::isAbsolutePath (path))
            if (const juce::File file (path); ExportedPluginProcessor::isSupportedAudioFile (file))
                files.add (file);

    return files;
}
} // namespace

juce::Rectangle<int> getEditorUserArea (juce::Rectangle<int> rectangle)
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();

    if (const auto* display = displays.getDisplayForRect (rectangle))
        return display->userArea;

    if (const auto* primary = displays.getPrimaryDisplay())
        return primary->userArea;

    // Both sizing functions cope with an empty area: the opening size then works with 320 x 240,
    // and fitting to the screen gives a scale of 0.2.
    return {};
}

//==============================================================================
juce::Point<int> readEditorDesignSize (const juce::ValueTree& guiRoot)
{
    const auto tree = guiRoot.createCopy();
    const auto width =
        truncateToInt ((double) tree.getProperty (IDs::guiW, tree.getProperty (IDs::width, 800)));
    const auto height =
        truncateToInt ((double) tree.getProperty (IDs::guiH, tree.getProperty (IDs::height, 600)));
    // The floor also keeps both values above zero, which computeInitialEditorSizing needs because
    // it divides by them.
    return { juce::jmax (120, width), juce::jmax (80, height) };
}

EditorSizing computeInitialEditorSizing (int designWidth, int designHeight, juce::Rectangle<int> userArea)
{
    EditorSizing sizing;

    const auto availableWidth = juce::jmax (320, roundToWhole (userArea.getWidth() * 0.82));
    const auto availableHeight = juce::jmax (240, roundToWhole (userArea.getHeight() * 0.76));
    // Exceeding either measure is enough for the lower cap, so a 1000 x 800 design gets 0.75 as
    // well.
    const auto cap = (designWidth > 1200 || designHeight > 760) ? 0.75 : 1.0;

    sizing.scale =
        juce::jmin (cap, (double) availableHeight / designHeight, (double) availableWidth / designWidth);
    sizing.scale = juce::jlimit (0.2, 1.0, sizing.scale);

    // The limits follow the design size, not the opening scale: a design 1400 wide may be resized
    // from 240 to 4200.
    sizing.minWidth = juce::jmax (240, designWidth / 8);
    sizing.minHeight = juce::jmax (160, designHeight / 8);
    sizing.maxWidth = 3 * designWidth;
    sizing.maxHeight = 3 * designHeight;

    sizing.width = juce::jmax (120, roundToWhole (designWidth * sizing.scale));
    sizing.height = juce::jmax (80, roundToWhole (designHeight * sizing.scale));
    return sizing;
}

// Uses the same screen shares as the opening size but without the 0.75 cap, so it can give a
// larger window: 1400 x 900 on a 1920 x 1040 area yields about 0.88.
float computeFitToScreenScale (int designWidth, int designHeight, juce::Rectangle<int> userArea)
{
    const auto scale =
        juce::jmin ((float) userArea.getHeight() * 0.76f / (float) juce::jmax (1, designHeight),
                    (float) userArea.getWidth() * 0.82f / (float) juce::jmax (1, designWidth));
    return juce::jlimit (0.2f, 1.0f, scale);
}

juce::Point<int> computeScaledEditorSize (int designWidth, int designHeight, float scale)
{
    // Each side is raised to its minimum separately, so a small design can change its proportions:
    // 300 x 200 at 0.75 would be 225 x 150 and becomes 240 x 160.
    const auto s = juce::jlimit (0.2f, 3.0f, scale);
    return { juce::jmax (240, (int) std::round ((float) designWidth * s)),
             juce::jmax (160, (int) std::round ((float) designHeight * s)) };
}

//==============================================================================
ExportedPluginEditor::ExportedPluginEditor (ExportedPluginProcessor& owner)
    : AudioProcessorEditor (owner)
    , processor (owner)
{
    // Created before setSize below, which calls resized straight away and lays the renderer out.
    renderer = std::make_unique<GUIRenderer> (processor, processor.getGuiState());
    addAndMakeVisible (*renderer);

    populatePluginSettingsMenu();
    addAndMakeVisible (settingsMenu);

    const auto designSize = readEditorDesignSize (processor.getGuiState());
    designWidth = designSize.x;
    designHeight = designSize.y;

    // The window has no place on a screen yet, so a rectangle of the design size at the origin
    // picks the display.
    const auto sizing = computeInitialEditorSizing (designWidth, designHeight,
                                                    getEditorUserArea ({ 0, 0, designWidth, designHeight }));

    setResizeLimits (sizing.minWidth, sizing.minHeight, sizing.maxWidth, sizing.maxHeight);
    setResizable (true, true);
    setSize (sizing.width, sizing.height);

    renderer->setVisible (true);
    settingsMenu.setVisible (true);
    // The menu goes above the renderer without taking keyboard focus, and then the renderer
    // arranges its browsers. resized repeats this order.
    settingsMenu.toFront (false);
    renderer->keepBrowsersOnTop();
}

// Takes the renderer down while the other members are still alive; left to member order it would
// go after settingsMenu.
ExportedPluginEditor::~ExportedPluginEditor() { renderer.reset(); }

//==============================================================================
void ExportedPluginEditor::paint (juce::Graphics& g) { g.fillAll (juce::Colours::black); }

void ExportedPluginEditor::paintOverChildren (juce::Graphics& g)
{
    // The overlay is needed while files hover and also afterwards, as long as a drop result is
    // pending.
    if (! fileDragActive && dropStatusText.isEmpty())
        return;

    const auto accent = dropStatusIsError ? errorAccent : okAccent;
    const auto text = dropStatusText.isNotEmpty() ? dropStatusText : juce::String (hoverTextSupported);

    const auto bounds = getLocalBounds().toFloat();
    // In a 1000 x 600 window the margins are 40 and 48, the inner area is 920 x 504, and the card
    // is 150 high with its top at 225.
    const auto marginX = juce::jmax (12.0f, bounds.getWidth() * 0.04f);
    const auto marginY = juce::jmax (12.0f, bounds.getHeight() * 0.08f);
    const auto innerWidth = juce::jmax (0.0f, bounds.getWidth() - 2.0f * marginX);
    const auto innerHeight = juce::jmax (0.0f, bounds.getHeight() - 2.0f * marginY);

    // Centred on the inner area, so on a low editor the card reaches past it.
    const auto cardHeight = juce::jlimit (82.0f, 150.0f, innerHeight * 0.34f);
    const juce::Rectangle<float> card (marginX, marginY + (innerHeight - cardHeight) * 0.5f, innerWidth,
                                       cardHeight);

    // Only a drag dims the window; a result shown after the drop leaves the interface readable
    // behind the card.
    if (fileDragActive)
        g.fillAll (juce::Colours::black.withAlpha (0.42f));

    g.setColour (juce::Colour (0xee07131a));
    g.fillRoundedRectangle (card, 12.0f);

    g.setColour (accent.withAlpha (0.92f));
    g.drawRoundedRectangle (card, 12.0f, 2.0f);

    const juce::Rectangle<float> glow (card.getX() + 4.0f, card.getY() + 4.0f,
                                       juce::jmax (0.0f, card.getWidth() - 8.0f),
                                       juce::jmax (0.0f, card.getHeight() - 8.0f));
    g.setColour (accent.withAlpha (0.1f));
    g.fillRoundedRectangle (glow, 10.0f);

    g.setColour (juce::Colours::white.withAlpha (0.96f));
    // The card is 82 to 150 high, so the title runs from 16.4 up to the limit of 24.
    g.setFont (juce::Font (juce::jlimit (15.0f, 24.0f, card.getHeight() * 0.2f), juce::Font::bold));
    g.drawFittedText (text,
                      juce::Rectangle<float> (card.getX() + 18.0f, card.getY() + 16.0f,
                                              juce::jmax (0.0f, card.getWidth() - 36.0f),
                                              juce::jmax (0.0f, card.getHeight() - 32.0f))
                          .toNearestInt(),
                      juce::Justification::centred, 2);

    const auto bandHeight = juce::jmin (card.getHeight(), 30.0f);
    g.setColour (juce::Colours::white.withAlpha (0.62f));
    g.setFont (juce::Font (juce::jlimit (10.0f, 14.0f, card.getHeight() * 0.12f)));
    g.drawFittedText (
        "Supported: WAV, AIFF, FLAC, OGG, MP3",
        juce::Rectangle<float> (card.getX(), card.getBottom() - bandHeight, card.getWidth(), bandHeight)
            .toNearestInt(),
        juce::Justification::centred, 1);
}

void ExportedPluginEditor::resized()
{
    if (renderer != nullptr)
        renderer->setBounds (getLocalBounds());

    const auto strip = juce::jmin (30, getHeight());
    const auto column = juce::jmin (132, getWidth());
    // In a window 1000 wide the menu starts at 872 and is 124 wide, which leaves 4 pixels to the
    // right edge. The outer jmax calls keep a tiny window from producing negative sizes.
    settingsMenu.setBounds (getWidth() - column + 4, 3, juce::jmax (0, column - 8),
                            juce::jmax (0, strip - 6));
    settingsMenu.toFront (false);

    if (renderer != nullptr)
        renderer->keepBrowsersOnTop();
}

//==============================================================================
void ExportedPluginEditor::populatePluginSettingsMenu()
{
    settingsMenu.setTextWhenNothingSelected ("Settings");
    settingsMenu.addItem ("Fit to Screen", fitToScreenId);
    settingsMenu.addSeparator();
    // A further size needs no new branch in the handler, just an entry whose id is its percentage.
    settingsMenu.addItem ("Small (75%)", 75);
    settingsMenu.addItem ("Normal (100%)", 100);
    settingsMenu.addItem ("Large (125%)", 125);
    settingsMenu.addItem ("XL (150%)", 150);
    settingsMenu.addSeparator();
    settingsMenu.addItem ("Plugin Info", pluginInfoId);

    settingsMenu.setColour (juce::ComboBox::backgroundColourId, juce::Colour (0xee11171d));
    settingsMenu.setColour (juce::ComboBox::textColourId, juce::Colours::white.withAlpha (0.92f));
    settingsMenu.setColour (juce::ComboBox::outlineColourId, accentOrange.withAlpha (0.85f));
    settingsMenu.setColour (juce::ComboBox::arrowColourId, accentOrange);
    settingsMenu.setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xff11171d));
    settingsMenu.setColour (juce::PopupMenu::textColourId, juce::Colours::white.withAlpha (0.92f));
    settingsMenu.setColour (juce::PopupMenu::highlightedBackgroundColourId, accentOrange.withAlpha (0.26f));
    settingsMenu.setColour (juce::PopupMenu::highlightedTextColourId, juce::Colours::white);

    settingsMenu.onChange = [this] { handleSettingsMenuChange(); };
}

void ExportedPluginEditor::handleSettingsMenuChange()
{
    const auto id = settingsMenu.getSelectedId();
    // Clearing the selection brings the "Settings" text back and lets the same entry be picked
    // twice in a row, since a ComboBox reports only changes. Without dontSendNotification this
    // would call the handler again.
    settingsMenu.setSelectedId (0, juce::dontSendNotification);

    if (id == 0)
        return;

    if (id == fitToScreenId)
    {
        applyScale (getFitToScreenScale());
    }
    else if (id == pluginInfoId)
    {
        // Shown asynchronously with no callback and no associated component, so the box does not
        // refer back to an editor that may close first.
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon, "Plugin Info",
                                                juce::String (isEffectShell() ? "KavrinoFX" : "Kavrino") +
                                                    "\n" + "Quenlark",
                                                "OK", nullptr, nullptr);
    }
    else
    {
        applyScale ((float) id / 100.0f);
    }
}

float ExportedPluginEditor::getFitToScreenScale() const
{
    // Uses the display the window is on now, whereas the constructor had to go by the design
    // rectangle.
    return computeFitToScreenScale (designWidth, designHeight, getEditorUserArea (getScreenBounds()));
}

void ExportedPluginEditor::applyScale (float scale)
{
    // The scale applies to the design size, not the present window, so choosing 125% twice does
    // not compound.
    const auto size = computeScaledEditorSize (designWidth, designHeight, scale);
    setSize (size.x, size.y);
}

//==============================================================================
bool ExportedPluginEditor::isInterestedInFileDrag (const juce::StringArray& files)
{
    // One supported file among several is enough.
    return ! supportedFilesOf (files).isEmpty();
}

void ExportedPluginEditor::fileDragEnter (const juce::StringArray& files, int, int)
{
    fileDragActive = true;
    const auto interested = isInterestedInFileDrag (files);
    // The hover status is written directly, without a timer. The timer of an earlier drop result
    // may still be running, but it finds a different text and leaves this one alone.
    dropStatusIsError = ! interested;
    dropStatusText = interested ? hoverTextSupported : hoverTextUnsupported;
    repaint();
}

void ExportedPluginEditor::fileDragExit (const juce::StringArray&)
{
    fileDragActive = false;

    // The hover text is not timed, so a drag that leaves takes it away.
    if (dropStatusText == hoverTextSupported || dropStatusText == hoverTextUnsupported)
    {
        dropStatusText.clear();
        dropStatusIsError = false;
    }

    repaint();
}

void ExportedPluginEditor::filesDropped (const juce::StringArray& files, int x, int y)
{
    fileDragActive = false;

    // The drop point is in editor coordinates and has to be converted for the renderer. A negative
    // note stands for no pad.
    const auto note =
        renderer != nullptr
            ? renderer->getDrumPadNoteAt (renderer->getLocalPoint (this, juce::Point<int> (x, y)))
            : -1;
    const auto supported = supportedFilesOf (files);
    // Only a single supported file over a pad goes to that pad. Two files dropped on a pad, or one
    // file elsewhere, take the keyboard mapping. Unsupported files do not count here.
    const auto count = supported.size();

    if (count == 0)
    {
        setRuntimeDropStatus ("Drop a WAV, AIFF, FLAC, OGG, or MP3 sample", true);
    }
    else if (note >= 0 && count == 1)
    {
        // The status names the note with middle C as C3, so note 36 reads C1.
        if (processor.loadRuntimeSampleFileForMidiNote (supported.getFirst(), note))
            setRuntimeDropStatus ("Loaded pad " + juce::MidiMessage::getMidiNoteName (note, true, true, 3) +
                                      ": " + supported.getFirst().getFileName(),
                                  false);
        else
            setRuntimeDropStatus ("Could not load pad sample", true);
    }
    else
    {
        if (processor.loadRuntimeSampleFiles (supported))
            setRuntimeDropStatus ("Mapped " + juce::String (count) + " samples across the keyboard", false);
        else
            setRuntimeDropStatus ("Could not map dropped samples", true);
    }
}

void ExportedPluginEditor::setRuntimeDropStatus (const juce::String& text, bool isError)
{
    dropStatusText = text;
    dropStatusIsError = isError;
    // If the same text is set again after one second, the first timer fires at 2.6 s, finds a
    // newer serial and returns; the second clears the text at 3.6 s.
    const auto serial = ++dropStatusSerial;
    repaint();

    // Only the call of the latest status may remove it, even when an earlier drop gave the same text.
    juce::Timer::callAfterDelay (
        dropStatusMilliseconds,
        [safeThis = juce::Component::SafePointer<ExportedPluginEditor> (this), text, serial]
        {
            // The pointer is null when the editor was closed during the delay, and the text
            // differs when a hover message has replaced the result.
            if (safeThis == nullptr || safeThis->dropStatusText != text ||
                safeThis->dropStatusSerial != serial)
                return;

            safeThis->dropStatusText.clear();
            safeThis->dropStatusIsError = false;
            safeThis->repaint();
        });
}
