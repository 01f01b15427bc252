/*
 * Builds detached ValueTree nodes for six kinds of control, filled with starting values and fitted
 * to the canvas. A factory has fitDefaultBoundsToCanvas settle its bounds, hands them to
 * makeComponentNode for the properties shared by the kinds, then adds what is peculiar to its own
 * kind. Images go in as a bare name plus a full path from getDefaultAssetPath. No state is kept
 * between calls, so the numbering is up to the caller. The sets pass a null undo manager, so
 * creating a node leaves no undo step.
 */
#include "Assets/DefaultComponentNodes.h"

#include <Parameters/AssetsLocation.h>
#include <Parameters/Identifiers.h>

namespace
{
// The name is stored without its extension and the path with it: "default_onButton" gives that
// name and a path ending in default_onButton.png. Deriving both from one argument keeps them in
// step.
void setDefaultNodesTwoImages (juce::ValueTree& node, const char* onName, const char* offName)
{
    node.setProperty (IDs::onImageName, juce::String (onName), nullptr);
    node.setProperty (IDs::onImagePath, getDefaultAssetPath (juce::String (onName) + ".png"), nullptr);
    node.setProperty (IDs::offImageName, juce::String (offName), nullptr);
    node.setProperty (IDs::offImagePath, getDefaultAssetPath (juce::String (offName) + ".png"), nullptr);
}
} // namespace

juce::String getDefaultAssetPath (const juce::String& fileName)
{
    // The name and path are stored whether or not the file is there.
    return getGuiAssetsFolder().getChildFile (fileName).getFullPathName();
}

// A property keeps the place of its first set, and setting it again changes only the value. A
// caller may therefore override w, h or midiNote on the returned node without disturbing the saved
// order.
juce::ValueTree makeComponentNode (const juce::Identifier& type, int guiType,
                                   const juce::Identifier& indexProperty, int kindIndex, int compIndex,
                                   juce::Rectangle<int> bounds,
                                   const std::function<void (juce::ValueTree&)>& beforePosition)
{
    juce::ValueTree node (type);

    if (guiType > 0)
        node.setProperty (IDs::guiType, guiType, nullptr);

    node.setProperty (IDs::compIndex, compIndex, nullptr);
    node.setProperty (indexProperty, kindIndex, nullptr);

    // Calling an empty std::function would throw, so the default argument has to be tested for.
    // The callback gets the node after its indices are in and before x, which is the only chance
    // to place a property between them.
    if (beforePosition)
        beforePosition (node);

    node.setProperty (IDs::x, bounds.getX(), nullptr);
    node.setProperty (IDs::y, bounds.getY(), nullptr);
    node.setProperty (IDs::w, bounds.getWidth(), nullptr);
    node.setProperty (IDs::h, bounds.getHeight(), nullptr);
    node.setProperty (IDs::opacity, 1.0, nullptr);
    return node;
}

juce::Rectangle<int> fitDefaultBoundsToCanvas (int x, int y, int defaultWidth, int defaultHeight,
                                               int canvasWidth, int canvasHeight)
{
    // The size comes first because the position limits below depend on the shrunk size, not on the
    // default one.
    const auto w = juce::jmin (canvasWidth, defaultWidth);
    const auto h = juce::jmin (canvasHeight, defaultHeight);

    // The limits never drop below 50, so on a tiny canvas a node may stick out.
    const auto maxX = juce::jmax (50, canvasWidth - w);
    const auto maxY = juce::jmax (50, canvasHeight - h);

    // On a canvas of 1180 by 680, a 44 by 44 node wanted at (1170, -5) lands at (1136, 0). On a
    // canvas 60 wide the limit is max(50, 60 - 44) = 50, so a wanted x of 55 becomes 50 and the
    // node reaches to 94.
    return { juce::jlimit (0, maxX, x), juce::jlimit (0, maxY, y), w, h };
}

juce::ValueTree createDefaultButtonNode (int buttonIndex, int compIndex, int x, int y, int canvasWidth,
                                         int canvasHeight)
{
    auto node = makeComponentNode (IDs::BUTTON, 3, IDs::buttonIndex, buttonIndex, compIndex,
                                   fitDefaultBoundsToCanvas (x, y, 44, 44, canvasWidth, canvasHeight));
    node.setProperty (IDs::toggle, true, nullptr);
    setDefaultNodesTwoImages (node, "default_onButton", "default_offButton");
    node.setProperty (IDs::numFrames, 0, nullptr);
    node.setProperty (IDs::onButtonW, 256, nullptr);
    node.setProperty (IDs::onButtonH, 256, nullptr);
    node.setProperty (IDs::offButtonW, 256, nullptr);
    node.setProperty (IDs::offButtonH, 256, nullptr);
    // Empty links are written rather than left out, so a new button carries both properties, in
    // this place in the order, before anything is linked.
    node.setProperty (IDs::linkID, juce::String(), nullptr);
    node.setProperty (IDs::panelId, juce::String(), nullptr);
    node.setProperty (IDs::toggleState, false, nullptr);
    node.setProperty (IDs::componentValue, 0.0, nullptr);
    return node;
}

juce::ValueTree createDefaultMidiMeterNode (int midiMeterIndex, int compIndex, int x, int y, int canvasWidth,
                                            int canvasHeight)
{
    auto node = makeComponentNode (IDs::MIDIMETER, 10, IDs::midiMeterIndex, midiMeterIndex, compIndex,
                                   fitDefaultBoundsToCanvas (x, y, 44, 44, canvasWidth, canvasHeight));
    setDefaultNodesTwoImages (node, "default_onButton", "default_offButton");
    node.setProperty (IDs::numFrames, 0, nullptr);
    node.setProperty (IDs::toggleState, false, nullptr);
    return node;
}

juce::ValueTree createDefaultDrumPadNode (int drumIndex, int compIndex, int x, int y, int canvasWidth,
                                          int canvasHeight)
{
    // drumIndex also decides the note below: 0 gives 36 and 15 gives 51. Keep it within 0..91 for
    // the note to stay inside MIDI's 0..127.
    auto node = makeComponentNode (IDs::DRUMPAD, 9, IDs::drumIndex, drumIndex, compIndex,
                                   fitDefaultBoundsToCanvas (x, y, 102, 102, canvasWidth, canvasHeight));
    node.setProperty (IDs::drumImageName, "default_drumpad_bw", nullptr);
    node.setProperty (IDs::colorizeDrumPad, true, nullptr);
    node.setProperty (IDs::drumImagePath, getDefaultAssetPath ("default_drumpad_bw.png"), nullptr);
    // Pads count up from the General MIDI bass drum.
    node.setProperty (IDs::midiNote, drumIndex + 36, nullptr);
    node.setProperty (IDs::drumPadOffColor, "ffff0000", nullptr);
    node.setProperty (IDs::drumPadOnColor, "ffffff00", nullptr);
    node.setProperty (IDs::toggleState, false, nullptr);
    return node;
}

juce::ValueTree createDefaultExpansionBrowserNode (int browserIndex, int compIndex, int x, int y,
                                                   int canvasWidth, int canvasHeight)
{
    // browserMode goes in through the callback because a set after makemakeComponentNode returns
    // would put it behind opacity in the saved order.
    auto node = makeComponentNode (IDs::ASSETBROWSER, 15, IDs::browserIndex, browserIndex, compIndex,
                                   fitDefaultBoundsToCanvas (x, y, 400, 300, canvasWidth, canvasHeight),
                                   [] (juce::ValueTree& n)
                                   { n.setProperty (IDs::browserMode, "expansion", nullptr); });
    node.setProperty (IDs::linkID, juce::String(), nullptr);
    node.setProperty (IDs::panelId, juce::String(), nullptr);
    return node;
}

juce::ValueTree createDefaultMeterNode (int meterIndex, int compIndex, int x, int y, int canvasWidth,
                                        int canvasHeight)
{
    auto node = makeComponentNode (IDs::METER, 6, IDs::meterIndex, meterIndex, compIndex,
                                   fitDefaultBoundsToCanvas (x, y, 24, 96, canvasWidth, canvasHeight));
    setDefaultNodesTwoImages (node, "default_onmeter", "default_offmeter");
    node.setProperty (IDs::minReading, -60.0, nullptr);
    node.setProperty (IDs::maxReading, 12.0, nullptr);
    node.setProperty (IDs::linkID, "L Out", nullptr);
    return node;
}

juce::ValueTree createDefaultVUMeterNode (int vuMeterIndex, int compIndex, int x, int y, int canvasWidth,
                                          int canvasHeight)
{
    auto node = makeComponentNode (IDs::VUMETER, 7, IDs::vuMeterIndex, vuMeterIndex, compIndex,
                                   fitDefaultBoundsToCanvas (x, y, 128, 72, canvasWidth, canvasHeight));
    node.setProperty (IDs::stripImageName, "default_vumeter", nullptr);
    node.setProperty (IDs::stripImagePath, getDefaultAssetPath ("default_vumeter.png"), nullptr);
    // These describe the strip image, not the 128 by 72 bounds of the node. A caller that swaps
    // the image has to set them again, as the drum lab's mixer page does.
    node.setProperty (IDs::imageWidth, 256, nullptr);
    node.setProperty (IDs::frameHeight, 256, nullptr);
    node.setProperty (IDs::minReading, -60.0, nullptr);
    node.setProperty (IDs::maxReading, 12.0, nullptr);
    node.setProperty (IDs::linkID, "L Out", nullptr);
    return node;
}
