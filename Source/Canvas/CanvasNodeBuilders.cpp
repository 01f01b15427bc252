/*
 * Builds ready-to-add layout nodes for the canvas's component kinds, one function per kind. Most
 * follow one path: the wanted point and a default size go through fitDefaultBoundsToCanvas,
 * makeComponentNode makes the node with its kind index and compIndex, and the kind's own defaults
 * are set on top. Keyboards adjust the fitted bounds, drop-downs start from a shared factory, and
 * static images skip the fitting. Properties are written here with a null undo manager, so
 * building a node records no undo step, and the node stays detached until the caller adds it.
 */
#include "Canvas/CanvasNodeBuilders.h"

#include "Assets/DefaultComponentNodes.h"
#include "Assets/DefaultGuiNodeFactories.h"
#include "Assets/TemplateNodeBuilders.h"

#include <Parameters/AssetsLocation.h>
#include <Parameters/CreativeControlRanges.h>
#include <Parameters/Identifiers.h>

// Both indices matter later: CanvasSelection::setComponentLinkID finds a node by compIndex and
// then the design to refresh by knobIndex.
juce::ValueTree createKnobNode (int knobIndex, int compIndex, int x, int y, int canvasWidth, int canvasHeight)
{
    auto node = makeComponentNode (IDs::KNOB, 1, IDs::knobIndex, knobIndex, compIndex,
                                   fitDefaultBoundsToCanvas (x, y, 54, 54, canvasWidth, canvasHeight));
    // Stored without the extension, because CanvasModes::replaceAssetReferences compares this name
    // with the asset's old name and writes new names in the same form.
    node.setProperty (IDs::stripImageName, "default_knob", nullptr);
    node.setProperty (IDs::stripImagePath, getDefaultAssetPath ("default_knob.png"), nullptr);
    node.setProperty (IDs::imageWidth, 256, nullptr);
    node.setProperty (IDs::frameHeight, 256, nullptr);
    // The sweep is relative to the start: -135 + 270 ends at 135, so the travel is symmetrical
    // around 0.
    node.setProperty (IDs::rotaryStartAngle, -135.0, nullptr);
    node.setProperty (IDs::rotarySweepAngle, 270.0, nullptr);
    node.setProperty (IDs::knobHardStops, true, nullptr);
    node.setProperty (IDs::knobHardStart, 0.0, nullptr);
    node.setProperty (IDs::knobHardStop, 1.0, nullptr);
    node.setProperty (IDs::knobMotionMode, "filmstrip", nullptr);
    node.setProperty (IDs::linkID, juce::String(), nullptr);
    node.setProperty (IDs::useLayerLinkID, false, nullptr);
    node.appendChild (createLayerLinkIdsNode(), nullptr);
    return node;
}

juce::ValueTree createFaderNode (int faderIndex, int compIndex, int x, int y, int canvasWidth,
                                 int canvasHeight)
{
    // Taller than wide, to suit the vertical fader image. As with knobs, setComponentLinkID
    // matches faderIndex to find the fader to refresh.
    auto node = makeComponentNode (IDs::FADER, 2, IDs::faderIndex, faderIndex, compIndex,
                                   fitDefaultBoundsToCanvas (x, y, 28, 156, canvasWidth, canvasHeight));
    node.setProperty (IDs::faderImageName, "default_vertfader", nullptr);
    node.setProperty (IDs::faderImagePath, getDefaultAssetPath ("default_vertfader.png"), nullptr);
    node.setProperty (IDs::linkID, juce::String(), nullptr);
    node.setProperty (IDs::useLayerLinkID, false, nullptr);
    node.appendChild (createLayerLinkIdsNode(), nullptr);
    return node;
}

juce::ValueTree createDropDownNode (int dropDownIndex, int compIndex, int x, int y, int canvasWidth,
                                    int canvasHeight)
{
    const auto bounds = fitDefaultBoundsToCanvas (x, y, 90, 25, canvasWidth, canvasHeight);
    // The colours are positional strings, so swapping two of them still compiles. The popup
    // colours and opacity are set after this call and therefore replace whatever the factory
    // stored for them.
    auto node = createDefaultDropDownNode (dropDownIndex, compIndex, bounds.getX(), bounds.getY(),
                                           bounds.getWidth(), bounds.getHeight(), "ffffffff", "ff263238",
                                           "ff8e989b", "ffffffff", "Preset Select", "<Sans-Serif>", false);

    // A new drop-down's opened list has colours of its own rather than the box's.
    node.setProperty (IDs::popupBackgroundColor, "ff151a1d", nullptr);
    node.setProperty (IDs::popupHighlightColor, "55ff9500", nullptr);
    node.setProperty (IDs::opacity, 1.0, nullptr);
    return node;
}

juce::ValueTree createAnalyzerNode (int analyzerIndex, int compIndex, int x, int y, int canvasWidth,
                                    int canvasHeight)
{
    auto node = makeComponentNode (IDs::ANALYZER, 12, IDs::analyzerIndex, analyzerIndex, compIndex,
                                   fitDefaultBoundsToCanvas (x, y, 400, 200, canvasWidth, canvasHeight));
    node.setProperty (IDs::bgColor, "ff263238", nullptr);
    node.setProperty (IDs::freqColor, "ffffffff", nullptr);
    return node;
}

juce::ValueTree createKeyboardNode (int keyboardIndex, int compIndex, int x, int y, int canvasWidth,
                                    int canvasHeight)
{
    // A keyboard keeps its 50 px height however low the canvas is.
    auto bounds = fitDefaultBoundsToCanvas (x, y, 316, 50, canvasWidth, canvasHeight);
    // Undoes any change the fit made to the height; x and width keep their fitted values.
    bounds.setHeight (50);
    // y is clamped afresh from the requested value, not from the fitted one. On a canvas 400 high
    // the limit is 350, so a y of 390 becomes 350 and the keys end at the bottom edge, while -10
    // becomes 0. On a canvas 30 high, H - 50 would be -20; jmax prevents that, as jlimit needs an
    // upper limit no smaller than the lower.
    bounds.setY (juce::jlimit (0, juce::jmax (50, canvasHeight - 50), y));

    auto node = makeComponentNode (IDs::KEYBOARD, 8, IDs::keyboardIndex, keyboardIndex, compIndex, bounds);
    node.setProperty (IDs::whiteNoteColor, "ffffffff", nullptr);
    node.setProperty (IDs::blackNoteColor, "ff000000", nullptr);
    node.setProperty (IDs::lineColor, "66000000", nullptr);
    node.setProperty (IDs::keyOverColor, "80ffff00", nullptr);
    node.setProperty (IDs::keyDownColor, "ffb6b600", nullptr);
    node.setProperty (IDs::keyWidth, 0.25, nullptr);
    // 0 and 127 are the lowest and highest MIDI note numbers, so a new keyboard starts with the
    // whole range.
    node.setProperty (IDs::keyRangeStart, 0.0, nullptr);
    node.setProperty (IDs::keyRangeEnd, 127.0, nullptr);
    return node;
}

juce::ValueTree createVendorButtonNode (int vendorButtonIndex, int compIndex, int x, int y, int canvasWidth,
                                        int canvasHeight)
{
    auto node =
        makeComponentNode (IDs::VENDORBUTTON, 11, IDs::vendorButtonIndex, vendorButtonIndex, compIndex,
                           fitDefaultBoundsToCanvas (x, y, 90, 25, canvasWidth, canvasHeight));
    node.setProperty (IDs::buttonOffColor, "ff263238", nullptr);
    node.setProperty (IDs::buttonOnColor, "ff181f22", nullptr);
    node.setProperty (IDs::textOffColor, "ffffffff", nullptr);
    node.setProperty (IDs::textOnColor, "ffffffff", nullptr);
    node.setProperty (IDs::borderColor, "ffffffff", nullptr);
    node.setProperty (IDs::vendorName, juce::String(), nullptr);
    node.setProperty (IDs::vendorUrl, juce::String(), nullptr);
    node.setProperty (IDs::toggleState, false, nullptr);
    return node;
}

// The canvas size is ignored but keeps the parameter list in line with the other builders. A point
// at x 900 on a canvas 800 wide is therefore kept, with the image reaching to x 1200.
juce::ValueTree createStaticImageNode (int staticImageIndex, int compIndex, int x, int y, int, int)
{
    // Images are placed exactly where asked, at their full default size.
    return createStaticImageNodeForFile (getGuiAssetsFolder().getChildFile ("default_static.png"),
                                         staticImageIndex, compIndex, x, y, 300, 300);
}

juce::ValueTree createVisualEQNode (int visualEQIndex, int compIndex, int x, int y, int canvasWidth,
                                    int canvasHeight)
{
    auto node = makeComponentNode (IDs::VisualEQ, 14, IDs::visualEQIndex, visualEQIndex, compIndex,
                                   fitDefaultBoundsToCanvas (x, y, 400, 200, canvasWidth, canvasHeight));
    node.setProperty (IDs::enabled, true, nullptr);
    node.setProperty (IDs::displayMode, 0, nullptr);
    node.setProperty (IDs::useOpenGL, false, nullptr);
    node.setProperty (IDs::showSpectrum, true, nullptr);
    node.setProperty (IDs::showPreEQ, false, nullptr);
    node.setProperty (IDs::showPostEQ, true, nullptr);
    node.setProperty (IDs::spectrumOpacity, 0.5, nullptr);
    // Opacities are stored beside their switches even when the switch is off: the spectrogram
    // starts hidden but already has 0.3 for when it is shown.
    node.setProperty (IDs::showSpectrogram, false, nullptr);
    node.setProperty (IDs::spectrogramOpacity, 0.3, nullptr);
    node.setProperty (IDs::enableGlow, true, nullptr);
    node.setProperty (IDs::glowIntensity, 0.6, nullptr);
    node.setProperty (IDs::enableGradient, true, nullptr);
    node.setProperty (IDs::gradientOpacity, 0.3, nullptr);
    node.setProperty (IDs::enableAnimations, true, nullptr);
    node.setProperty (IDs::animationSpeed, 1.0, nullptr);
    // A new display is linked from the start, where knobs and faders begin with an empty linkID.
    node.setProperty (IDs::linkID, "visualEQEnabled", nullptr);
    // The colours stay absent so that the display keeps its own until the author picks some, and
    // the band list is created by the design when the first band is added.
    return node;
}

juce::ValueTree createGranularVisualNode (int granularVisualIndex, int compIndex, int x, int y,
                                          int canvasWidth, int canvasHeight)
{
    auto node =
        makeComponentNode (IDs::GranularVisual, 0, IDs::granularVisualIndex, granularVisualIndex, compIndex,
                           fitDefaultBoundsToCanvas (x, y, 420, 210, canvasWidth, canvasHeight));
    node.setProperty (IDs::name, "Granular Visual", nullptr);
    node.setProperty (IDs::linkID, "granularMix", nullptr);
    node.setProperty (IDs::visible, true, nullptr);
    node.setProperty (IDs::defaultVisible, true, nullptr);

    // The table is filled once, on the first call, and holds pointers to the identifiers, so these
    // must exist for as long as it does. Every value is a double: granularFreeze is stored as 0.0,
    // not as a bool. The size default comes from a shared constant and follows changes made there.
    // A further default needs just another row, since the loop below writes them all.
    static const std::pair<const juce::Identifier*, double> parameters[] = {
        { &IDs::granularMix, 54.0 },        { &IDs::granularSizeMs, defaultGranularSizeMs },
        { &IDs::granularTexture, 62.0 },    { &IDs::granularFreeze, 0.0 },
        { &IDs::granularDensity, 42.0 },    { &IDs::granularSpray, 18.0 },
        { &IDs::granularDirection, 0.0 },   { &IDs::granularPitch, 0.0 },
        { &IDs::granularSpread, 58.0 },     { &IDs::granularFeedback, 12.0 },
        { &IDs::granularMotionRate, 0.35 }, { &IDs::granularMotionDepth, 24.0 },
    };

    for (const auto& [property, value] : parameters)
        node.setProperty (*property, value, nullptr);

    node.setProperty (IDs::primaryColour, "ff24d9ff", nullptr);
    node.setProperty (IDs::secondaryColour, "ffff4dff", nullptr);
    return node;
}

juce::ValueTree createPluginToolbarNode (int toolbarIndex, int compIndex, int x, int y, int canvasWidth,
                                         int canvasHeight)
{
    auto node = makeComponentNode (IDs::PluginToolbar, 16, IDs::toolbarIndex, toolbarIndex, compIndex,
                                   fitDefaultBoundsToCanvas (x, y, 300, 32, canvasWidth, canvasHeight));
    node.setProperty (IDs::toolbarBgColor, "cc151a1d", nullptr);
    node.setProperty (IDs::toolbarTextColor, "ffffffff", nullptr);
    node.setProperty (IDs::toolbarAccentColor, "ffff9500", nullptr);
    // One string holds the four values, separated by commas, so a reader has to split it.
    node.setProperty (IDs::toolbarScales, "75,100,125,150", nullptr);
    node.setProperty (IDs::toolbarShowReset, true, nullptr);
    node.setProperty (IDs::visible, true, nullptr);
    return node;
}

// Sets up the whole node itself instead of going through makeComponentNode, so position, size,
// both indices, panelId and toggleState have to be written here. A property added to that helper
// does not reach static images by itself.
juce::ValueTree createStaticImageNodeForFile (const juce::File& imageFile, int staticImageIndex,
                                              int compIndex, int x, int y, int w, int h)
{
    juce::ValueTree node (IDs::STATICIMAGE);
    // Only the last extension is cut: photo.final.png is stored as photo.final, the form
    // replaceAssetReferences matches against.
    node.setProperty (IDs::staticImageName, imageFile.getFileNameWithoutExtension(), nullptr);
    node.setProperty (IDs::staticImagePath, imageFile.getFullPathName(), nullptr);
    node.setProperty (IDs::x, x, nullptr);
    node.setProperty (IDs::y, y, nullptr);
    node.setProperty (IDs::w, w, nullptr);
    node.setProperty (IDs::h, h, nullptr);
    node.setProperty (IDs::lockAspectRatio, false, nullptr);
    node.setProperty (IDs::hueSaturationOn, false, nullptr);
    // Stored although hueSaturationOn is false, so the values are already there when the
    // adjustment is switched on.
    node.setProperty (IDs::hue, 50.0, nullptr);
    node.setProperty (IDs::saturation, 50.0, nullptr);
    node.setProperty (IDs::lightness, 0.0, nullptr);
    node.setProperty (IDs::staticImageIndex, staticImageIndex, nullptr);
    node.setProperty (IDs::compIndex, compIndex, nullptr);
    node.setProperty (IDs::panelId, juce::String(), nullptr);
    node.setProperty (IDs::toggleState, false, nullptr);
    return node;
}
