/*
 * Rebuilds the LAYERS list of a GUI tree with one layer for each direct child except LAYERS and
 * IMAGES. Every such child gets a rank from its kind, the sorted entries become layers numbered
 * from 0, and a shared layerID ties each layer to its component. The old layers are discarded
 * first, so names, opacity, locks and visibility set on them do not survive. The changes are made
 * without an undo manager.
 */
#include "Assets/TemplateLayers.h"

#include <Parameters/Identifiers.h>
#include <Parameters/LinkIDs.h>

#include <algorithm>
#include <vector>

namespace
{
// Gives the stacking rank, where a lower number lies nearer the top. The toggle test has to come
// before the fallback, or browser toggles would sink to 2 among the ordinary controls. Containers
// at 4 and static images at 5 stay behind the controls they might otherwise cover.
int templateLayerRank (const juce::ValueTree& component)
{
    if (component.hasType (IDs::ASSETBROWSER))
        return 0;

    if (isBrowserToggleControl (component))
        return 1;

    if (component.hasType (IDs::VisualEQ) || component.hasType (IDs::GranularVisual) ||
        component.hasType (IDs::ANALYZER))
        return 3;

    if (isContainerNode (component))
        return 4;

    if (component.hasType (IDs::STATICIMAGE))
        return 5;

    return 2;
}

juce::String shortenTemplateLayerName (const juce::String& name)
{
    auto trimmed = name.trim();

    // The limit includes the dots: 42 characters stay as they are, while 43 become 39 plus "...",
    // again 42.
    if (trimmed.length() > 42)
        trimmed = trimmed.substring (0, 39) + "...";

    // Only a blank name becomes "Asset"; a prefixed one with an empty link, such as "Knob - ", is
    // trimmed to "Knob -" instead.
    return trimmed.isEmpty() ? juce::String ("Asset") : trimmed;
}

juce::String templateLayerLink (const juce::ValueTree& component)
{
    return component.getProperty (IDs::linkID).toString();
}

struct TemplateLayerEntry
{
    // A handle to the node in the GUI, not a copy, so a property set through it changes the GUI.
    juce::ValueTree component;
    int childIndex;
    int rank;
};
} // namespace

juce::String makeTemplateLayerName (const juce::ValueTree& component)
{
    // A missing mode counts as "expansion", and so does any value other than exactly "preset".
    if (component.hasType (IDs::ASSETBROWSER))
        return component.getProperty (IDs::browserMode, "expansion").toString() == "preset"
                   ? "Preset Browser"
                   : "Expansion Browser";

    // Tested ahead of the control types below, so a toggle that is also a BUTTON gets the browser
    // name rather than its link.
    if (isBrowserToggleControl (component))
        // Without regard to case, so that the group's own "toggleExpansionBrowser" counts.
        return templateLayerLink (component).containsIgnoreCase ("expansion") ? "Expansion Browser Control"
                                                                              : "Preset Browser Control";

    if (component.hasType (IDs::VisualEQ))
        return "Visual EQ";

    if (component.hasType (IDs::GranularVisual))
        return "Granular Visual";

    if (component.hasType (IDs::METER) || component.hasType (IDs::VUMETER) ||
        component.hasType (IDs::MIDIMETER))
        return "Meter";

    if (component.hasType (IDs::KNOB))
        return shortenTemplateLayerName ("Knob - " + templateLayerLink (component));

    if (component.hasType (IDs::FADER))
        return shortenTemplateLayerName ("Fader - " + templateLayerLink (component));

    if (component.hasType (IDs::BUTTON))
    {
        // An empty link still wins over the caption; only a button without the property shows its text.
        const auto shown = component.hasProperty (IDs::linkID) ? templateLayerLink (component)
                                                               : component.getProperty (IDs::text).toString();
        return shortenTemplateLayerName ("Button - " + shown);
    }

    if (component.hasType (IDs::DROPDOWN))
        return shortenTemplateLayerName ("Dropdown - " + templateLayerLink (component));

    if (component.hasType (IDs::LABEL))
        return shortenTemplateLayerName ("Label - " + component.getProperty (IDs::text).toString());

    if (isContainerNode (component))
    {
        // As with buttons, the property's presence decides: an empty title still hides the panelId
        // and gives "Panel -".
        const auto shown = component.hasProperty (IDs::title)
                               ? component.getProperty (IDs::title).toString()
                               : component.getProperty (IDs::panelId).toString();
        return shortenTemplateLayerName ("Panel - " + shown);
    }

    return shortenTemplateLayerName (component.getType().toString());
}

void buildTemplateLayers (juce::ValueTree gui)
{
    if (! gui.isValid())
        return;

    auto layers = gui.getChildWithName (IDs::LAYERS);

    if (! layers.isValid())
    {
        layers = juce::ValueTree (IDs::LAYERS);
        gui.appendChild (layers, nullptr);
    }

    // Emptying the list keeps a second run from adding every layer twice, while a LAYERS node
    // already there keeps its place among the GUI's children.
    layers.removeAllChildren (nullptr);

    std::vector<TemplateLayerEntry> entries;

    for (int i = 0; i < gui.getNumChildren(); ++i)
    {
        const auto child = gui.getChild (i);

        if (! child.hasType (IDs::LAYERS) && ! child.hasType (IDs::IMAGES))
            entries.push_back ({ child, i, templateLayerRank (child) });
    }

    // Lower ranks first; of one rank the component added last lies on top.
    std::sort (entries.begin(), entries.end(),
               [] (const TemplateLayerEntry& a, const TemplateLayerEntry& b)
               { return a.rank != b.rank ? a.rank < b.rank : a.childIndex > b.childIndex; });

    // With children knob, static image, knob at 0, 1 and 2, the sorted order is child 2, child 0,
    // child 1, which get layerIndex 0, 1 and 2.
    for (int k = 0; k < (int) entries.size(); ++k)
    {
        auto component = entries[(size_t) k].component;
        // The id follows compIndex where there is one, so it does not depend on the stacking
        // order; without it the position counts from 1, giving "template_layer_1" for k = 0.
        const auto id = "template_layer_" + component.getProperty (IDs::compIndex, k + 1).toString();

        juce::ValueTree layer (IDs::LAYER);
        layer.setProperty (IDs::layerName, makeTemplateLayerName (component), nullptr);
        layer.setProperty (IDs::layerIndex, k, nullptr);
        layer.setProperty (IDs::layerVisible, true, nullptr);
        layer.setProperty (IDs::layerLocked, false, nullptr);
        layer.setProperty (IDs::opacity, 1.0, nullptr);
        layer.setProperty (IDs::layerID, id, nullptr);
        layers.appendChild (layer, nullptr);

        component.setProperty (IDs::layerID, id, nullptr);
    }

    // Starts on the second layer from the top when there are at least two, otherwise on index 0,
    // even for an empty list.
    gui.setProperty (IDs::activeLayerIndex, layers.getNumChildren() > 1 ? 1 : 0, nullptr);
}
