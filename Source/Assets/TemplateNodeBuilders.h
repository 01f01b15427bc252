#pragma once

#include <juce_data_structures/juce_data_structures.h>

/*
    The template builders' shared steps. They build detached nodes with the values they are
    given, or append them to the GUI tree they are given, and never touch the undo manager.

    A step that takes a counter by reference uses its value as the new node's number and then
    counts it up, so the numbers of one template follow the order of building.
*/

//==============================================================================
// Node factories with every number given

/** A KNOB of a filmstrip, in the saved order, with its own fresh LAYERLINKIDS child. */
juce::ValueTree createDefaultKnobNode (int knobIndex, int compIndex, int x, int y, int w, int h,
                                       const juce::String& stripImagePath, const juce::String& stripImageName,
                                       int imageWidth, int frameHeight, const juce::String& linkID,
                                       bool useLayerLinkID);

/** A FADER of a thumb image, in the saved order, with its own fresh LAYERLINKIDS child. */
juce::ValueTree createDefaultFaderNode (int faderIndex, int compIndex, int x, int y, int w, int h,
                                        const juce::String& imageName, const juce::String& imagePath,
                                        const juce::String& linkID, bool useLayerLinkID);

/** A KEYBOARD over the key range (MIDI note numbers) with these five colours. */
juce::ValueTree createDefaultKeyboardNode (int keyboardIndex, int compIndex, int x, int y, int w, int h,
                                           double keyWidth, double firstKey, double lastKey,
                                           const juce::String& whiteKeyColour,
                                           const juce::String& blackKeyColour, const juce::String& lineColour,
                                           const juce::String& keyOverColour,
                                           const juce::String& keyDownColour);

/** A LABEL node with exactly these values (no fitting). */
juce::ValueTree createDefaultLabelNode (int labelIndex, int compIndex, int x, int y, int w, int h,
                                        const juce::String& textColor, const juce::String& text,
                                        double fontHeight, const juce::String& typeface);

/** A new LAYERLINKIDS node holding one LINKID child with an empty linkID. */
juce::ValueTree createLayerLinkIdsNode();

/** A LINKID node whose linkID is empty. */
juce::ValueTree createEmptyLinkIdNode();

//==============================================================================
// Factories that take their numbers from the counters

/** A label in "Arial Regular"; linkID is written only when it is not empty. */
juce::ValueTree createTemplateLabelNode (int& labelIndex, int& compIndex, int x, int y, int w, int h,
                                         const juce::String& text, double fontHeight,
                                         const juce::String& textColor, const juce::String& linkID);

/** A caption centred under a square control of the given size, gap pixels below it; between
    size + 14 and size + 30 wide, as wide as the text needs. */
juce::ValueTree createCaptionLabelNode (int& labelIndex, int& compIndex, int controlX, int controlY,
                                        int controlSize, const juce::String& text, double fontHeight,
                                        const juce::String& colour, int gap);

/** A size x size knob of the professional 128-pixel filmstrip; a parameter's display name in
    linkID is stored as its identifier. */
juce::ValueTree createProfessionalKnobNode (int& knobIndex, int& compIndex, int x, int y, int size,
                                            const juce::String& linkID, bool isFx);

/** A 42 x 176 fader of the professional thumb; linkID stored as for the knob. */
juce::ValueTree createProfessionalFaderNode (int& faderIndex, int& compIndex, int x, int y,
                                             const juce::String& linkID, bool isFx);

/** A text toggle BUTTON without images; its linkID is stored as given. */
juce::ValueTree addTemplateImageButton (int& buttonIndex, int& compIndex, int x, int y, int w, int h,
                                        const juce::String& linkID, const juce::String& text,
                                        bool initialState);

/** A toggle BUTTON showing the generated 260 x 68 professional images of the key. */
juce::ValueTree createProfessionalToggleButton (int& buttonIndex, int& compIndex, int x, int y, int w, int h,
                                                const juce::String& linkID, const juce::String& imageKey,
                                                bool isFx);

/** A toggle BUTTON of 176 x 46 images named after imageBaseName, painted with the caption and
    accent first when a file is missing or too small to be a finished image. */
juce::ValueTree createPaintedToggleButton (int& buttonIndex, int& compIndex, int x, int y, int w, int h,
                                           const juce::String& linkID, const juce::String& caption,
                                           const juce::String& imageBaseName,
                                           const juce::String& accentColour, bool initialState);

/** A "PanelContainer" node; its three colours are stored as 32-bit integers. */
juce::ValueTree createPanelContainerNode (int& panelIndex, int& compIndex, int x, int y, int width,
                                          int height, const juce::String& title, const juce::String& panelId,
                                          juce::uint32 bgColour, juce::uint32 headerColour,
                                          juce::uint32 borderColour);

/** A TABBEDCONTAINER with one TAB per name, "container_<n>_tab_<i>", where n is the
    tabbed-container counter (counted up once the node is made). A colour list shorter than the
    names lends its last entry to the rest. */
juce::ValueTree createTabbedContainerWithTabs (int& tabbedContainerIndex, int& compIndex, int x, int y, int w,
                                               int h, const juce::StringArray& tabNames,
                                               const juce::StringArray& tabColours,
                                               const juce::StringArray& contentColours);

//==============================================================================
// Composite steps that append to a GUI tree

/** Sets the node's parentTabId when tabId is not empty, then appends it. */
void appendChildWithParentTab (juce::ValueTree gui, juce::ValueTree node, const juce::String& tabId);

/** Appends a synth knob at opacity 0.97 and its 9-point caption, both on the tab. */
void addTemplateKnob (juce::ValueTree gui, int& knobIndex, int& compIndex, int& labelIndex,
                      const juce::String& tabId, int x, int y, int size, const juce::String& linkID,
                      const juce::String& caption, const juce::String& captionColour);

/** Appends a knob of the given size and its 11-point caption. */
void addCaptionedKnob (juce::ValueTree gui, int& knobIndex, int& labelIndex, int& compIndex, int x, int y,
                       int size, const juce::String& linkID, const juce::String& caption, bool isFx);

/** Appends a 78 x 78 knob and its 13-point caption. */
void addLargeCaptionedKnob (juce::ValueTree gui, int& knobIndex, int& labelIndex, int& compIndex, int x,
                            int y, const juce::String& linkID, const juce::String& caption, bool isFx);

/** Appends the two browser toggles, the preset drop-down and the hidden preset and expansion
    browsers, placed for the synth or the effect layout. */
void addBrowserToggleControls (juce::ValueTree gui, int& compIndex, int& browserIndex, int& dropDownIndex,
                               int& buttonIndex, bool isFx);
