#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>

/** Reading helpers of the GUI layout tree, shared by the designer and the plug-in's renderer. */

/** Recolours the image in place: a tint of the hue (0-100) and saturation (0-100)
    shaded by each pixel's brightness and the lightness (-100-100); alpha is kept. */
void applyHueSaturation (juce::Image& image, float hue, float saturation, float lightness);

/** The property's text as ARGB hexadecimal (the last eight digits give alpha, red, green and
    blue), or the default when the text is empty. */
juce::Colour readColourProperty (const juce::ValueTree& node, const juce::Identifier& property,
                                 juce::Colour defaultColour = {});

//==============================================================================
// Component nodes

/** True for a child of the GUI node that is a placed control: not one of the bookkeeping
    types (images, layers, layer groups, fonts), and with a compIndex, with an x, or of one
    of the known component types (the canvas's alternative spellings included). */
bool isComponentNode (const juce::ValueTree& node);

/** The component children of the GUI node, in child order. */
juce::Array<juce::ValueTree> getComponentNodes (const juce::ValueTree& guiRoot);

/** The first component child of the GUI node whose compIndex equals the argument;
    invalid for an index of 0 or less, an invalid GUI node, or when none matches. */
juce::ValueTree findComponentNode (const juce::ValueTree& guiRoot, int compIndex);

/** Numbers the component children 1, 2, 3 ... in child order and takes compIndex and
    layerID off the other children. selectedComp follows its node (0 when it is gone).
    Returns, for each old compIndex above 0 (its first holder), the node's new compIndex,
    so a selection can follow; old numbers that are missing name nodes that are gone. */
std::map<int, int> renumberComponentNodes (juce::ValueTree& guiRoot, juce::UndoManager* undoManager);

/** x and y (0 when absent); width w, else "width", else 1; height h, else "height",
    else 1; a width or height below 2 becomes 1. */
juce::Rectangle<int> getNodeBounds (const juce::ValueTree& node);

/** The name shown for a component: its trimmed name; else its link id, as the parameter
    display name it equals or made readable; else the display name of its kind. */
juce::String getComponentDisplayName (const juce::ValueTree& node);

/** The link id made readable: "_", ":" and "-" become spaces, a space goes before an
    upper-case letter that follows a lower-case one, and the ends are trimmed. */
juce::String makeLinkIdReadable (const juce::String& linkId);

//==============================================================================
// Designer layers

/** The LAYER nodes under LAYERS in document order, a group giving its layers in place
    (depth first). Position 0 is the front. */
juce::Array<juce::ValueTree> getFlattenedLayers (const juce::ValueTree& guiRoot);

/** Every LAYERGROUP under LAYERS, parents before their children. */
juce::Array<juce::ValueTree> getLayerGroups (const juce::ValueTree& guiRoot);

/** A layer's id: layerID, or layerUuid in older layouts that have no layerID. */
juce::String getLayerId (const juce::ValueTree& layer);

/** The LAYER with that id anywhere under LAYERS; invalid for an empty id or none. */
juce::ValueTree findLayerById (const juce::ValueTree& guiRoot, const juce::String& layerId);

/** What a layer amounts to once the groups around it are taken into account. */
struct EffectiveLayerState
{
    bool visible = true;
    bool locked = false;
    double opacity = 1.0;
};

/** Shown only when the layer and every enclosing group are visible; locked when any of
    them is locked; the opacity is the product of theirs, clamped to 0..1. An invalid layer
    gives the defaults. */
EffectiveLayerState getEffectiveLayerState (const juce::ValueTree& layer);

/** The effective state of the layer the component's layerID names (defaults when none). */
EffectiveLayerState getComponentLayerState (const juce::ValueTree& guiRoot, const juce::ValueTree& component);

//==============================================================================

/** The category of a link id that names the automatic layer group of its controls
    ("Filter", "Reverb", "Macros" ...); empty when the id belongs to none. */
juce::String getLinkCategory (const juce::String& linkId);

/** The non-empty tabIds of a tabbed container's pages (the TAB children of its TABS), in order. */
juce::StringArray getTabIds (const juce::ValueTree& container);
