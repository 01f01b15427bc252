/*
 * Builds the ValueTree nodes that templates are made of: knobs, faders, labels, buttons, panels,
 * tabs and browsers. The createDefault functions take finished index numbers and write plain
 * properties; the template builders above them take counters by reference, use up the next numbers
 * and pass them down. Functions that receive the gui tree append their nodes to it, and since a
 * ValueTree is a handle to shared data, passing it by value still changes the caller's tree.
 * Properties are written without an undo manager, so building a template leaves no undo steps.
 */
#include "Assets/TemplateNodeBuilders.h"

#include "Assets/DefaultComponentNodes.h"
#include "Assets/DefaultGuiNodeFactories.h"
#include "Assets/ProfessionalTemplateRoots.h"
#include "Assets/TemplateArtworkPainters.h"

#include <Parameters/Identifiers.h>
#include <Parameters/ParameterTables.h>

namespace
{
// Templates are laid out on this canvas; the default factories fit their nodes into it.
constexpr int templateBuildersGuiWidth = 1180;
constexpr int templateBuildersGuiHeight = 680;

constexpr const char* templateBuildersTypeface = "Arial Regular";
constexpr const char* templateBuildersCaptionColour = "dcecf4f7";

// Returns the current number and leaves the counter at the next free one: a counter at 5 gives 5
// and becomes 6. Callers must keep passing the same variable, or indices repeat.
int takeTemplateNumber (int& counter) { return counter++; }

juce::String templateBuildersArtPath (const juce::String& fileName)
{
    // Nodes store the absolute path, so they point into the templates folder as it is located on
    // this machine.
    return getProfessionalTemplatesFolder().getChildFile (fileName).getFullPathName();
}

// A parameter's display name becomes its identifier; any other text stays as written.
juce::String templateBuildersLinkID (const juce::String& linkID)
{
    return canonicalParameterId (linkID.trim());
}

void setTemplateNodeBounds (juce::ValueTree& node, int x, int y, int w, int h)
{
    node.setProperty (IDs::x, x, nullptr);
    node.setProperty (IDs::y, y, nullptr);
    node.setProperty (IDs::w, w, nullptr);
    node.setProperty (IDs::h, h, nullptr);
}

// The names come before the paths, and on before off. All four are strings, so a swapped pair
// compiles and shows up just as wrong artwork.
void setTemplateButtonImages (juce::ValueTree& node, const juce::String& onName, const juce::String& offName,
                              const juce::String& onPath, const juce::String& offPath)
{
    node.setProperty (IDs::onImageName, onName, nullptr);
    node.setProperty (IDs::offImageName, offName, nullptr);
    node.setProperty (IDs::onImagePath, onPath, nullptr);
    node.setProperty (IDs::offImagePath, offPath, nullptr);
}

// Both states get the same size. It is stored apart from the node's w and h, which place the
// button on the canvas.
void setTemplateButtonImageSize (juce::ValueTree& node, int w, int h)
{
    node.setProperty (IDs::onButtonW, w, nullptr);
    node.setProperty (IDs::onButtonH, h, nullptr);
    node.setProperty (IDs::offButtonW, w, nullptr);
    node.setProperty (IDs::offButtonH, h, nullptr);
}

juce::ValueTree createTemplateButtonBase (int& buttonIndex, int& compIndex, int x, int y)
{
    // Two numbers are used up per button: one counts buttons, the other runs across the different
    // kinds of component. Taking the first in its own statement fixes the order in which the
    // counters advance.
    const auto button = takeTemplateNumber (buttonIndex);
    return createDefaultButtonNode (button, takeTemplateNumber (compIndex), x, y, templateBuildersGuiWidth,
                                    templateBuildersGuiHeight);
}

juce::String templateTabColourAt (const juce::StringArray& colours, int i, const char* fallback)
{
    if (colours.isEmpty())
        return fallback;

    // A list shorter than the tabs repeats its last colour: with two colours and four tabs, tab 0
    // gets the first and tabs 1, 2 and 3 the second.
    return colours[juce::jmin (i, colours.size() - 1)];
}

// A finished image is never this small: a shorter file is one that broke off while written.
void paintTemplateToggleImageWhenNeeded (const juce::File& file, const juce::String& caption,
                                         juce::Colour toggleAccent, bool on)
{
    // An existing file of 1024 bytes or more is reused whatever caption and accent are asked for
    // now. The file name is the sole key, so a different look needs a different name.
    if (! file.existsAsFile() || file.getSize() < 1024)
        paintCompactToggleImage (file, caption, toggleAccent, on);
}

juce::ValueTree createTemplateHiddenBrowser (int& browserIndex, int& compIndex, const char* mode,
                                             juce::Rectangle<int> frame)
{
    const auto browser = takeTemplateNumber (browserIndex);
    auto node =
        createDefaultExpansionBrowserNode (browser, takeTemplateNumber (compIndex), frame.getX(),
                                           frame.getY(), templateBuildersGuiWidth, templateBuildersGuiHeight);
    node.setProperty (IDs::browserMode, juce::String (mode), nullptr);

    // The factory may have moved a default-sized browser; the frame is what the template wants.
    setTemplateNodeBounds (node, frame.getX(), frame.getY(), frame.getWidth(), frame.getHeight());
    // Hidden at first, so that browsers may share one frame without covering each other.
    node.setProperty (IDs::visible, false, nullptr);
    return node;
}
} // namespace

//==============================================================================
juce::ValueTree createDefaultKnobNode (int knobIndex, int compIndex, int x, int y, int w, int h,
                                       const juce::String& stripImagePath, const juce::String& stripImageName,
                                       int imageWidth, int frameHeight, const juce::String& linkID,
                                       bool useLayerLinkID)
{
    // The path of the strip image comes before its name here, the reverse of
    // createDefaultFaderNode. imageWidth and frameHeight describe one frame of the strip and are
    // independent of w and h, the size on the canvas.
    juce::ValueTree node (IDs::KNOB);
    node.setProperty (IDs::guiType, 1, nullptr);
    node.setProperty (IDs::compIndex, compIndex, nullptr);
    node.setProperty (IDs::knobIndex, knobIndex, nullptr);
    setTemplateNodeBounds (node, x, y, w, h);
    node.setProperty (IDs::stripImagePath, stripImagePath, nullptr);
    node.setProperty (IDs::stripImageName, stripImageName, nullptr);
    node.setProperty (IDs::opacity, 1.0, nullptr);
    node.setProperty (IDs::imageWidth, imageWidth, nullptr);
    node.setProperty (IDs::frameHeight, frameHeight, nullptr);
    // The sweep runs from -135 to -135 + 270 = 135, so the middle of the range points to 0.
    // Changing one of the two values alone tilts the knob's travel.
    node.setProperty (IDs::rotaryStartAngle, -135.0, nullptr);
    node.setProperty (IDs::rotarySweepAngle, 270.0, nullptr);
    node.setProperty (IDs::knobHardStops, true, nullptr);
    node.setProperty (IDs::knobHardStart, 0.0, nullptr);
    node.setProperty (IDs::knobHardStop, 1.0, nullptr);
    node.setProperty (IDs::knobMotionMode, "filmstrip", nullptr);
    node.setProperty (IDs::linkID, linkID, nullptr);
    node.setProperty (IDs::useLayerLinkID, useLayerLinkID, nullptr);
    node.appendChild (createLayerLinkIdsNode(), nullptr);
    return node;
}

// The image name comes before its path, the reverse of createDefaultKnobNode. Both are strings, so
// the compiler does not notice a swap.
juce::ValueTree createDefaultFaderNode (int faderIndex, int compIndex, int x, int y, int w, int h,
                                        const juce::String& imageName, const juce::String& imagePath,
                                        const juce::String& linkID, bool useLayerLinkID)
{
    juce::ValueTree node (IDs::FADER);
    node.setProperty (IDs::guiType, 2, nullptr);
    node.setProperty (IDs::compIndex, compIndex, nullptr);
    node.setProperty (IDs::faderIndex, faderIndex, nullptr);
    setTemplateNodeBounds (node, x, y, w, h);
    node.setProperty (IDs::faderImageName, imageName, nullptr);
    node.setProperty (IDs::faderImagePath, imagePath, nullptr);
    node.setProperty (IDs::opacity, 1.0, nullptr);
    node.setProperty (IDs::linkID, linkID, nullptr);
    node.setProperty (IDs::useLayerLinkID, useLayerLinkID, nullptr);
    node.appendChild (createLayerLinkIdsNode(), nullptr);
    return node;
}

juce::ValueTree createDefaultKeyboardNode (int keyboardIndex, int compIndex, int x, int y, int w, int h,
                                           double keyWidth, double firstKey, double lastKey,
                                           const juce::String& whiteKeyColour,
                                           const juce::String& blackKeyColour, const juce::String& lineColour,
                                           const juce::String& keyOverColour,
                                           const juce::String& keyDownColour)
{
    // The key width arrives before the two range ends although it is written last; all three are
    // doubles, so their order at the call matters. Unlike knobs and faders, a keyboard node gets
    // no linkID and no layer link list.
    juce::ValueTree node (IDs::KEYBOARD);
    node.setProperty (IDs::guiType, 8, nullptr);
    node.setProperty (IDs::keyboardIndex, keyboardIndex, nullptr);
    node.setProperty (IDs::compIndex, compIndex, nullptr);
    setTemplateNodeBounds (node, x, y, w, h);
    node.setProperty (IDs::keyRangeStart, firstKey, nullptr);
    node.setProperty (IDs::keyRangeEnd, lastKey, nullptr);
    node.setProperty (IDs::whiteNoteColor, whiteKeyColour, nullptr);
    node.setProperty (IDs::blackNoteColor, blackKeyColour, nullptr);
    node.setProperty (IDs::lineColor, lineColour, nullptr);
    node.setProperty (IDs::keyOverColor, keyOverColour, nullptr);
    node.setProperty (IDs::keyDownColor, keyDownColour, nullptr);
    node.setProperty (IDs::keyWidth, keyWidth, nullptr);
    return node;
}

// The colour comes before the text, whereas createTemplateLabelNode takes the text first and the
// colour after the font height. No linkID is written here; a caller that needs one adds it
// afterwards.
juce::ValueTree createDefaultLabelNode (int labelIndex, int compIndex, int x, int y, int w, int h,
                                        const juce::String& textColor, const juce::String& text,
                                        double fontHeight, const juce::String& typeface)
{
    juce::ValueTree node (IDs::LABEL);
    node.setProperty (IDs::guiType, 4, nullptr);
    node.setProperty (IDs::compIndex, compIndex, nullptr);
    node.setProperty (IDs::labelIndex, labelIndex, nullptr);
    setTemplateNodeBounds (node, x, y, w, h);
    node.setProperty (IDs::textColor, textColor, nullptr);
    node.setProperty (IDs::text, text, nullptr);
    node.setProperty (IDs::fontHeight, fontHeight, nullptr);
    node.setProperty (IDs::labelTypeface, typeface, nullptr);
    // Dynamic text starts switched off, with "On" and "Off" already in place as the words for the
    // two states.
    node.setProperty (IDs::dynamicTextEnabled, false, nullptr);
    node.setProperty (IDs::dynamicTextOn, "On", nullptr);
    node.setProperty (IDs::dynamicTextOff, "Off", nullptr);
    node.setProperty (IDs::panelId, juce::String(), nullptr);
    node.setProperty (IDs::toggleState, false, nullptr);
    return node;
}

juce::ValueTree createLayerLinkIdsNode()
{
    // Always a fresh node: two controls must never share their layer links.
    juce::ValueTree node (IDs::LAYERLINKIDS);
    // The list starts with one entry whose linkID is empty, rather than with no entries.
    node.appendChild (createEmptyLinkIdNode(), nullptr);
    return node;
}

juce::ValueTree createEmptyLinkIdNode()
{
    juce::ValueTree node (IDs::LINKID);
    node.setProperty (IDs::linkID, juce::String(), nullptr);
    return node;
}

//==============================================================================
juce::ValueTree createTemplateLabelNode (int& labelIndex, int& compIndex, int x, int y, int w, int h,
                                         const juce::String& text, double fontHeight,
                                         const juce::String& textColor, const juce::String& linkID)
{
    const auto label = takeTemplateNumber (labelIndex);
    auto node = createDefaultLabelNode (label, takeTemplateNumber (compIndex), x, y, w, h, textColor, text,
                                        fontHeight, templateBuildersTypeface);

    // Without a link the property is left out altogether, so a plain label has no linkID property
    // instead of an empty one.
    if (linkID.isNotEmpty())
        node.setProperty (IDs::linkID, linkID, nullptr);

    return node;
}

juce::ValueTree createCaptionLabelNode (int& labelIndex, int& compIndex, int controlX, int controlY,
                                        int controlSize, const juce::String& text, double fontHeight,
                                        const juce::String& colour, int gap)
{
    // A rough text width: 0.62 of the font height per character.
    const auto textWidth = juce::roundToInt ((float) text.length() * (float) fontHeight * 0.62f);
    // The 14 pixels are spare room around the estimated text. "Cutoff" at font height 9 gives 6 *
    // 9 * 0.62 = 33.48, rounded to 33, and a candidate of 47.
    const auto candidate = textWidth + 14;
    // The width stays between controlSize + 14 and controlSize + 30. For a control of 58 the
    // candidate 47 is raised to 72. For a control of 64, sixteen characters at height 11 give 109
    // + 14 = 123, which is cut to 94 so that captions of neighbouring controls stay apart.
    const auto width =
        candidate < controlSize + 14 ? controlSize + 14 : juce::jmin (candidate, controlSize + 30);
    // Font height 9 gives 17 and 13 gives 21; the minimum of 16 takes effect for fonts below 8.
    const auto height = juce::jmax (16, juce::roundToInt (fontHeight + 8.0));

    // Centres the label under the control: with controlX 100, size 58 and width 72, x is 100 + 29
    // - 36 = 93. The label may therefore begin left of its control.
    return createTemplateLabelNode (labelIndex, compIndex, controlX + controlSize / 2 - width / 2,
                                    controlY + controlSize + gap, width, height, text, fontHeight, colour,
                                    {});
}

juce::ValueTree createProfessionalKnobNode (int& knobIndex, int& compIndex, int x, int y, int size,
                                            const juce::String& linkID, bool isFx)
{
    // isFx picks the artwork. The name doubles as the file name without its extension, and nothing
    // here paints the file: the node merely refers to it.
    const juce::String name (isFx ? "kavrino_professional_fx_knob" : "kavrino_professional_synth_knob");
    const auto knob = takeTemplateNumber (knobIndex);
    // A strip frame is 128 by 128 whatever size the knob has on the canvas, so these two numbers
    // belong to the artwork and must change together with it.
    return createDefaultKnobNode (knob, takeTemplateNumber (compIndex), x, y, size, size,
                                  templateBuildersArtPath (name + ".png"), name, 128, 128,
                                  templateBuildersLinkID (linkID), false);
}

juce::ValueTree createProfessionalFaderNode (int& faderIndex, int& compIndex, int x, int y,
                                             const juce::String& linkID, bool isFx)
{
    const juce::String name (isFx ? "kavrino_professional_fx_fader" : "kavrino_professional_synth_fader");
    const auto fader = takeTemplateNumber (faderIndex);
    // Faders have a fixed size of 42 by 176, so the callers choose nothing but the position.
    return createDefaultFaderNode (fader, takeTemplateNumber (compIndex), x, y, 42, 176, name,
                                   templateBuildersArtPath (name + ".png"), templateBuildersLinkID (linkID),
                                   false);
}

// Returns the button without appending it to a tree; the caller has to do that. The linkID is
// stored exactly as given, whereas the other toggle builders first turn a parameter's display name
// into its identifier.
juce::ValueTree addTemplateImageButton (int& buttonIndex, int& compIndex, int x, int y, int w, int h,
                                        const juce::String& linkID, const juce::String& text,
                                        bool initialState)
{
    auto node = createTemplateButtonBase (buttonIndex, compIndex, x, y);
    setTemplateNodeBounds (node, x, y, w, h);
    node.setProperty (IDs::linkID, linkID, nullptr);
    node.setProperty (IDs::text, text, nullptr);
    node.setProperty (IDs::name, text, nullptr);
    node.setProperty (IDs::toggle, true, nullptr);
    node.setProperty (IDs::toggleState, initialState, nullptr);
    // The same state is held twice, as a flag and as 1.0 or 0.0. The two must agree, so both come
    // from initialState.
    node.setProperty (IDs::componentValue, initialState ? 1.0 : 0.0, nullptr);
    // Empty names and paths leave the button without artwork of its own.
    setTemplateButtonImages (node, {}, {}, {}, {});
    return node;
}

juce::ValueTree createProfessionalToggleButton (int& buttonIndex, int& compIndex, int x, int y, int w, int h,
                                                const juce::String& linkID, const juce::String& imageKey,
                                                bool isFx)
{
    // The key is lowered to match the file names: "Preset" with isFx set gives
    // kavrino_professional_fx_preset, to which _on and _off are added.
    const auto base =
        juce::String ("kavrino_professional_") + (isFx ? "fx_" : "synth_") + imageKey.toLowerCase();

    auto node = createTemplateButtonBase (buttonIndex, compIndex, x, y);
    // The factory is given no size and may shift the position to fit the canvas, so the bounds are
    // written again once it has run.
    setTemplateNodeBounds (node, x, y, w, h);
    setTemplateButtonImages (node, base + "_on", base + "_off", templateBuildersArtPath (base + "_on.png"),
                             templateBuildersArtPath (base + "_off.png"));
    setTemplateButtonImageSize (node, 260, 68);
    node.setProperty (IDs::linkID, templateBuildersLinkID (linkID), nullptr);
    node.setProperty (IDs::toggle, true, nullptr);
    // This kind always starts off, and no componentValue or text is written for it.
    node.setProperty (IDs::toggleState, false, nullptr);
    return node;
}

juce::ValueTree createPaintedToggleButton (int& buttonIndex, int& compIndex, int x, int y, int w, int h,
                                           const juce::String& linkID, const juce::String& caption,
                                           const juce::String& imageBaseName,
                                           const juce::String& accentColour, bool initialState)
{
    // The base name is used for the files as well as for the image names in the node: "mute" leads
    // to mute_off.png and mute_on.png.
    const auto offFile = getProfessionalTemplatesFolder().getChildFile (imageBaseName + "_off.png");
    const auto onFile = getProfessionalTemplatesFolder().getChildFile (imageBaseName + "_on.png");
    const auto accent = juce::Colour::fromString (accentColour);

    // Painting happens before the node is built, so the images are in place by the time something
    // loads the paths. The node is built whether or not the painting succeeded.
    paintTemplateToggleImageWhenNeeded (offFile, caption, accent, false);
    paintTemplateToggleImageWhenNeeded (onFile, caption, accent, true);

    auto node = createTemplateButtonBase (buttonIndex, compIndex, x, y);
    setTemplateNodeBounds (node, x, y, w, h);
    setTemplateButtonImages (node, imageBaseName + "_on", imageBaseName + "_off", onFile.getFullPathName(),
                             offFile.getFullPathName());
    // The size recorded for these painted images, which differs from the 260 by 68 of the
    // ready-made toggles.
    setTemplateButtonImageSize (node, 176, 46);
    node.setProperty (IDs::linkID, templateBuildersLinkID (linkID), nullptr);
    node.setProperty (IDs::text, caption, nullptr);
    node.setProperty (IDs::toggle, true, nullptr);
    node.setProperty (IDs::toggleState, initialState, nullptr);
    node.setProperty (IDs::componentValue, initialState ? 1.0 : 0.0, nullptr);
    return node;
}

// Uses up one panel number and one component number. The panelId given here is what identifies the
// container, so it should be unique within a template.
juce::ValueTree createPanelContainerNode (int& panelIndex, int& compIndex, int x, int y, int width,
                                          int height, const juce::String& title, const juce::String& panelId,
                                          juce::uint32 bgColour, juce::uint32 headerColour,
                                          juce::uint32 borderColour)
{
    juce::ValueTree node (IDs::PanelContainer);
    node.setProperty (IDs::index, takeTemplateNumber (panelIndex), nullptr);
    node.setProperty (IDs::compIndex, takeTemplateNumber (compIndex), nullptr);
    node.setProperty (IDs::x, x, nullptr);
    node.setProperty (IDs::y, y, nullptr);
    // The size is stored under two pairs of names, width and height as well as w and h. Code that
    // resizes a panel has to keep both pairs equal.
    node.setProperty (IDs::width, width, nullptr);
    node.setProperty (IDs::height, height, nullptr);
    node.setProperty (IDs::w, width, nullptr);
    node.setProperty (IDs::h, height, nullptr);
    node.setProperty (IDs::title, title, nullptr);
    node.setProperty (IDs::expanded, true, nullptr);
    node.setProperty (IDs::visible, true, nullptr);
    node.setProperty (IDs::panelId, panelId, nullptr);
    node.setProperty (IDs::panelToggleGroup, juce::String(), nullptr);

    // Panel colours are numbers, as the container editor reads and writes them.
    node.setProperty (IDs::bgColor, static_cast<juce::int64> (bgColour), nullptr);
    // An opaque colour does not fit a signed 32-bit integer: 0xff000000 is 4278190080, above the
    // limit of 2147483647. The wider type keeps it positive instead of letting it wrap to a
    // negative number.
    node.setProperty (IDs::headerColor, static_cast<juce::int64> (headerColour), nullptr);
    node.setProperty (IDs::borderColor, static_cast<juce::int64> (borderColour), nullptr);
    return node;
}

juce::ValueTree createTabbedContainerWithTabs (int& tabbedContainerIndex, int& compIndex, int x, int y, int w,
                                               int h, const juce::StringArray& tabNames,
                                               const juce::StringArray& tabColours,
                                               const juce::StringArray& contentColours)
{
    // The number is kept in a local because it goes into the node and into each tab id; the
    // counter itself moves on at the end of the function.
    const auto container = tabbedContainerIndex;
    auto node = createDefaultTabbedContainerNode (container, takeTemplateNumber (compIndex), x, y, w, h);
    // This handle shares its data with the node's own TABS child, so the changes below reach the
    // node without being written back. The tabs that came from the factory are dropped, which
    // leaves exactly those in tabNames.
    auto tabs = node.getChildWithName (IDs::TABS);
    tabs.removeAllChildren (nullptr);

    for (int i = 0; i < tabNames.size(); ++i)
    {
        // The template's components name their page by this id in parentTabId.
        juce::ValueTree tab (IDs::TAB);
        // Container 2 with two tabs yields container_2_tab_0 and container_2_tab_1. The ids follow
        // position, not name: reordering tabNames moves the components that refer to them onto
        // other pages.
        tab.setProperty (IDs::tabId, "container_" + juce::String (container) + "_tab_" + juce::String (i),
                         nullptr);
        tab.setProperty (IDs::tabName, tabNames[i], nullptr);
        // The two colour lists are looked up independently, so they may differ in length from each
        // other and from tabNames. An empty list gives the fallback.
        tab.setProperty (IDs::tabColor, templateTabColourAt (tabColours, i, "ff263238"), nullptr);
        tab.setProperty (IDs::tabContentColor, templateTabColourAt (contentColours, i, "cc10151b"), nullptr);
        tabs.appendChild (tab, nullptr);
    }

    tabbedContainerIndex = container + 1;
    return node;
}

//==============================================================================
void appendChildWithParentTab (juce::ValueTree gui, juce::ValueTree node, const juce::String& tabId)
{
    // An empty id means the component sits outside the tabs, and parentTabId is then not written.
    // Setting it before the append means that listeners on the tree see the child arrive complete.
    if (tabId.isNotEmpty())
        node.setProperty (IDs::parentTabId, tabId, nullptr);

    gui.appendChild (node, nullptr);
}

// The counters come as knob, component, label, while addCaptionedKnob and addLargeCaptionedKnob
// take knob, label, component. All are int references, so a mix-up compiles and silently numbers
// the nodes wrongly.
void addTemplateKnob (juce::ValueTree gui, int& knobIndex, int& compIndex, int& labelIndex,
                      const juce::String& tabId, int x, int y, int size, const juce::String& linkID,
                      const juce::String& caption, const juce::String& colour)
{
    auto knob = createProfessionalKnobNode (knobIndex, compIndex, x, y, size, linkID, false);
    // The cast happens after rounding to float, so the stored value is about 0.97000003 and does
    // not compare equal to the double 0.97.
    knob.setProperty (IDs::opacity, (double) 0.97f, nullptr);
    appendChildWithParentTab (gui, knob, tabId);
    // The caption goes to the same tab as its knob, otherwise it would stay visible on the other
    // pages. It takes the component number after the knob's: a counter at 10 gives the knob 10 and
    // the caption 11.
    appendChildWithParentTab (
        gui, createCaptionLabelNode (labelIndex, compIndex, x, y, size, caption, 9.0, colour, 3), tabId);
}

// Appends straight to the gui tree, without a tab id, and differs from addTemplateKnob in its
// caption size, its fixed caption colour and its choice of artwork.
void addCaptionedKnob (juce::ValueTree gui, int& knobIndex, int& labelIndex, int& compIndex, int x, int y,
                       int size, const juce::String& linkID, const juce::String& caption, bool isFx)
{
    gui.appendChild (createProfessionalKnobNode (knobIndex, compIndex, x, y, size, linkID, isFx), nullptr);
    gui.appendChild (createCaptionLabelNode (labelIndex, compIndex, x, y, size, caption, 11.0,
                                             templateBuildersCaptionColour, 4),
                     nullptr);
}

void addLargeCaptionedKnob (juce::ValueTree gui, int& knobIndex, int& labelIndex, int& compIndex, int x,
                            int y, const juce::String& linkID, const juce::String& caption, bool isFx)
{
    gui.appendChild (createProfessionalKnobNode (knobIndex, compIndex, x, y, 78, linkID, isFx), nullptr);
    // The size 78 must match the knob above, because the caption is placed from it: it starts 78 +
    // 5 = 83 below the knob's top and is between 92 and 108 wide.
    gui.appendChild (createCaptionLabelNode (labelIndex, compIndex, x, y, 78, caption, 13.0,
                                             templateBuildersCaptionColour, 5),
                     nullptr);
}

// Appends two toggles, a preset drop-down and two browsers, using five component numbers in that
// order: a counter at 20 gives 20 to 24 and ends at 25. The button and browser counters move by
// two, the drop-down counter by one.
void addBrowserToggleControls (juce::ValueTree gui, int& compIndex, int& browserIndex, int& dropDownIndex,
                               int& buttonIndex, bool isFx)
{
    const juce::String accent (isFx ? "88ff8a3d" : "882ee8c7");
    // Position and size of both browsers. The fx frame spans x 750 to 1112 and the synth frame 962
    // to 1120, so each stays inside the 1180 wide canvas.
    const auto frame =
        isFx ? juce::Rectangle<int> (750, 196, 362, 132) : juce::Rectangle<int> (962, 276, 158, 132);

    // The header row runs left to right without overlap: this toggle ends at 788, the next spans
    // 796 to 944, and the drop-down 958 to 1122. Widening one means moving those after it.
    gui.appendChild (createProfessionalToggleButton (buttonIndex, compIndex, 658, 38, 130, 34,
                                                     "togglePresetBrowser", "preset", isFx),
                     nullptr);
    gui.appendChild (createProfessionalToggleButton (buttonIndex, compIndex, 796, 38, 148, 34,
                                                     "toggleExpansionBrowser", "expansion", isFx),
                     nullptr);

    const auto dropDown = takeTemplateNumber (dropDownIndex);
    gui.appendChild (createDefaultDropDownNode (dropDown, takeTemplateNumber (compIndex), 958, 36, 164, 36,
                                                "ffffffff", "cc0d1116", accent, "ffffffff", "Preset Select",
                                                templateBuildersTypeface, false),
                     nullptr);

    // Both browsers start hidden; the toggles above open them when the plug-in runs.
    gui.appendChild (createTemplateHiddenBrowser (browserIndex, compIndex, "preset", frame), nullptr);
    // Takes the same frame as the preset browser, so the two lie exactly on top of each other when
    // both are shown.
    gui.appendChild (createTemplateHiddenBrowser (browserIndex, compIndex, "expansion", frame), nullptr);
}
