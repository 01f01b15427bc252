/*
 * Reads the tree that describes a designed interface: which children are placed controls, what
 * they are called, where they lie, and how layers and groups affect them. isComponentNode is the
 * gate that listing, lookup and renumbering go through, so a change there shifts compIndex numbers
 * across the layout. Layer queries walk LAYERS afresh on each call, and nothing is cached between
 * calls. Apart from the image recolouring, renumberComponentNodes is the function here that
 * writes; the rest just read. A ValueTree is a handle to a shared node, so the nodes returned are
 * the layout's own, not copies.
 */
#include "GuiLayoutTree.h"

#include "Parameters/Identifiers.h"
#include "Parameters/ParameterTables.h"
#include "Parameters/TreeValues.h"

void applyHueSaturation (juce::Image& picture, float hue, float saturation, float lightness)
{
    // An invalid image has no pixel data for BitmapData to open.
    if (! picture.isValid())
        return;

    const auto grey = juce::Colour ((juce::uint8) 128, (juce::uint8) 128, (juce::uint8) 128);
    // The hue percentage becomes JUCE's 0 to 1 hue, so 0 and 100 both give red and 50 gives cyan.
    const auto pure = juce::Colour::fromHSV (juce::jlimit (0.0f, 100.0f, hue) / 100.0f, 1.0f, 1.0f, 1.0f);
    // Saturation blends from mid grey: 0 leaves pure grey, 100 the full hue.
    const auto tint = grey.interpolatedWith (pure, juce::jlimit (0.0f, 100.0f, saturation) / 100.0f);
    const auto v = lightness / 100.0f;

    juce::Image::BitmapData data (picture, juce::Image::BitmapData::readWrite);

    for (int y = 0; y < data.height; ++y)
        for (int x = 0; x < data.width; ++x)
        {
            const auto pixel = data.getPixelColour (x, y);
            juce::Colour shaded;

            // Full lightness either way gives flat white or black whatever the pixel's brightness,
            // so the shading formula sees only values strictly between -1 and 1.
            if (v >= 1.0f)
            {
                shaded = juce::Colours::white;
            }
            else if (v <= -1.0f)
            {
                shaded = juce::Colours::black;
            }
            else
            {
                // Brightness is the strongest channel, so the source picture's own hue has no
                // influence on the result.
                const auto b =
                    (float) juce::jmax (pixel.getRed(), pixel.getGreen(), pixel.getBlue()) / 255.0f;
                // The shade runs from -1 (black) through 0 (the tint) to 1 (white). At lightness 0
                // it is 2b - 1, so b = 0.5 gives the plain tint. With b = 0.5, lightness 50 gives
                // 0.5 * 2 * -0.5 + 1 = 0.5, halfway to white, and lightness -50 gives 0.5 * 2 *
                // 0.5 - 1 = -0.5, halfway to black.
                const auto shade =
                    v >= 0.0f ? (1.0f - v) * 2.0f * (b - 1.0f) + 1.0f : (v + 1.0f) * 2.0f * b - 1.0f;

                if (shade < 0.0f)
                    shaded = juce::Colours::black.interpolatedWith (tint, shade + 1.0f);
                else if (shade > 0.0f)
                    shaded = tint.interpolatedWith (juce::Colours::white, shade);
                else
                    shaded = tint;
            }

            data.setPixelColour (x, y, shaded.withAlpha (pixel.getAlpha()));
        }
}

//==============================================================================
namespace
{

/** The kinds of component and the name each shows when it has neither name nor link. */
struct ComponentKind
{
    // A reference to an Identifier declared elsewhere, which must outlive the table.
    const juce::Identifier& type;
    const char* displayName;
};

// A row does more than supply a name: isComponentNode accepts a listed type even when the node has
// neither compIndex nor x, and renumbering then gives it a number.
const ComponentKind componentKinds[] = {
    { IDs::KNOB, "Knob" },
    { IDs::FADER, "Fader" },
    { IDs::BUTTON, "Button" },
    { IDs::LABEL, "Label" },
    { IDs::DROPDOWN, "Drop-down" },
    { IDs::METER, "Meter" },
    { IDs::VUMETER, "VU Meter" },
    { IDs::KEYBOARD, "Keyboard" },
    { IDs::DRUMPAD, "Drum Pad" },
    { IDs::MIDIMETER, "MIDI Meter" },
    { IDs::VENDORBUTTON, "Vendor Button" },
    { IDs::ANALYZER, "Spectrum Analyzer" },
    { IDs::TABBEDCONTAINER, "Tabbed Container" },
    { IDs::VisualEQ, "Visual EQ" },
    { IDs::ASSETBROWSER, "Expansion Browser" },
    { IDs::PluginToolbar, "Plugin Toolbar" },
    { IDs::GranularVisual, "Granular Visual" },
    { IDs::STATICIMAGE, "Static Image" },
    { IDs::LED, "LED" },
    { IDs::PanelContainer, "Panel" },
    { IDs::PanelSwitcher, "Dropdown+" },
    { IDs::StepSequencer, "StepSequencer" },
    { IDs::PatternGrid, "PatternGrid" },
};

/** The written type of a node, with the canvas's alternative spellings mapped onto it. */
juce::Identifier canonicalComponentType (const juce::ValueTree& node)
{
    const auto type = node.getType();

    // Identifier comparison is case-sensitive, so each alternative spelling needs its own test.
    if (type == juce::Identifier ("Led"))
        return IDs::LED;
    if (type == juce::Identifier ("TabbedContainer"))
        return IDs::TABBEDCONTAINER;
    if (type == juce::Identifier ("PANELCONTAINER") || type == juce::Identifier ("Panel"))
        return IDs::PanelContainer;

    return type;
}

const ComponentKind* findKind (const juce::Identifier& type)
{
    // Expects a type already passed through canonicalComponentType; an alternative spelling may
    // otherwise find no row. The pointer leads into the static table, so callers may keep it.
    for (const auto& kind : componentKinds)
        if (kind.type == type)
            return &kind;

    return nullptr;
}

bool isLayerBookkeeping (const juce::ValueTree& node)
{
    return node.hasType (IDs::LAYERS) || node.hasType (IDs::LAYER) || node.hasType (IDs::LAYERGROUP);
}

/** A size property, falling back to the alternative when it is absent or 0. */
int readLayoutSize (const juce::ValueTree& node, const juce::Identifier& primary,
                    const juce::Identifier& fallback)
{
    // Only a primary value of exactly 0 or an absent one moves on to the fallback. With w = 0 and
    // width = 120 the size is 120; with w = -5 and width = 120 it is 1, because the -5 is taken
    // and then raised to the minimum.
    auto size = 1;

    if (node.hasProperty (primary) && readInt (node, primary) != 0)
        size = readInt (node, primary);
    else if (node.hasProperty (fallback))
        size = readInt (node, fallback);

    return size < 2 ? 1 : size;
}

// Appends to both arrays without clearing them, which lets the recursion share one pair. A group G
// holding A and B, followed by a layer C, gives the layers A, B, C.
void collectLayers (const juce::ValueTree& parent, juce::Array<juce::ValueTree>& layers,
                    juce::Array<juce::ValueTree>& groups)
{
    for (const auto& child : parent)
    {
        if (child.hasType (IDs::LAYER))
        {
            layers.add (child);
        }
        else if (child.hasType (IDs::LAYERGROUP))
        {
            // Added before the recursion, so that a parent group precedes the groups inside it.
            groups.add (child);
            collectLayers (child, layers, groups);
        }
    }
}

// Invalid when the layout has no LAYERS; iterating an invalid tree visits nothing, so the callers
// then return empty arrays.
juce::ValueTree layersOf (const juce::ValueTree& guiRoot) { return guiRoot.getChildWithName (IDs::LAYERS); }
} // namespace

//==============================================================================
bool isComponentNode (const juce::ValueTree& node)
{
    // These exclusions must come before the property test below, which would accept a bookkeeping
    // node that happens to carry an x or a compIndex.
    if (! node.isValid() || isGuiBookkeepingNode (node) || isLayerBookkeeping (node))
        return false;

    // One of the three is enough, so a node of an unknown type still counts once it has a position
    // or a number.
    return node.hasProperty (IDs::compIndex) || node.hasProperty (IDs::x) ||
           findKind (canonicalComponentType (node)) != nullptr;
}

juce::Array<juce::ValueTree> getComponentNodes (const juce::ValueTree& guiRoot)
{
    juce::Array<juce::ValueTree> nodes;

    for (const auto& child : guiRoot)
        if (isComponentNode (child))
            nodes.add (child);

    return nodes;
}

juce::ValueTree findComponentNode (const juce::ValueTree& guiRoot, int compIndex)
{
    // renumberComponentNodes stores 0 in selectedComp for no selection, so 0 must not match a
    // node.
    if (compIndex <= 0 || ! guiRoot.isValid())
        return {};

    for (const auto& child : guiRoot)
        if (isComponentNode (child) && child.hasProperty (IDs::compIndex) &&
            readInt (child, IDs::compIndex) == compIndex)
            return child;

    return {};
}

std::map<int, int> renumberComponentNodes (juce::ValueTree& guiRoot, juce::UndoManager* undoManager)
{
    std::map<int, int> newIndexOf;

    if (! guiRoot.isValid())
        return newIndexOf;

    // The selection is resolved to a node before numbers change. With old numbers 2 and 3 and
    // selectedComp 2, the nodes become 1 and 2; looking up 2 afterwards would pick the wrong one.
    const auto selectedNode = findComponentNode (guiRoot, readInt (guiRoot, IDs::selectedComp));
    auto selectedIndex = 0;
    auto next = 1;

    for (int i = 0; i < guiRoot.getNumChildren(); ++i)
    {
        auto child = guiRoot.getChild (i);

        if (! isComponentNode (child))
        {
            child.removeProperty (IDs::compIndex, undoManager);
            child.removeProperty (IDs::layerID, undoManager);
            continue;
        }

        const auto old = child.hasProperty (IDs::compIndex) ? readInt (child, IDs::compIndex) : 0;

        // emplace keeps the first entry for a repeated number. Old numbers 2, 5, 5 become 1, 2, 3
        // and the map holds 2 to 1 and 5 to 2; the third node's change is not in it.
        if (old > 0)
            newIndexOf.emplace (old, next);

        if (child == selectedNode)
            selectedIndex = next;

        // Written only when the number differs, so a second call on an unchanged layout leaves
        // compIndex alone.
        if (! child.hasProperty (IDs::compIndex) || old != next)
            child.setProperty (IDs::compIndex, next, undoManager);

        ++next;
    }

    // Stays 0 when selectedComp matched no component, which clears a stale selection. An absent
    // property is created, so a valid GUI node has selectedComp after this call.
    if (! guiRoot.hasProperty (IDs::selectedComp) || readInt (guiRoot, IDs::selectedComp) != selectedIndex)
        guiRoot.setProperty (IDs::selectedComp, selectedIndex, undoManager);

    return newIndexOf;
}

juce::Rectangle<int> getNodeBounds (const juce::ValueTree& node)
{
    // The position passes through unchecked and may be negative; only the size has a lower limit.
    return { readInt (node, IDs::x), readInt (node, IDs::y), readLayoutSize (node, IDs::w, IDs::width),
             readLayoutSize (node, IDs::h, IDs::height) };
}

juce::String makeLinkIdReadable (const juce::String& linkId)
{
    juce::String result;
    juce::juce_wchar previous = 0;

    for (auto p = linkId.getCharPointer(); ! p.isEmpty(); ++p)
    {
        auto c = *p;

        // Needs a lower-case letter just before, so "filterCutoff_2" becomes "filter Cutoff 2"
        // while "LFORate" stays whole. Neighbouring separators each give a space and are not
        // merged.
        if (juce::CharacterFunctions::isUpperCase (c) && juce::CharacterFunctions::isLowerCase (previous))
            result << ' ';

        previous = c;
        result << (c == '_' || c == ':' || c == '-' ? juce::juce_wchar (' ') : c);
    }

    return result.trim();
}

juce::String getComponentDisplayName (const juce::ValueTree& node)
{
    // Trimming first means that a name of only spaces counts as missing and the link is tried
    // next.
    if (const auto name = node[IDs::name].toString().trim(); name.isNotEmpty())
        return name;

    if (const auto link = node[IDs::linkID].toString().trim(); link.isNotEmpty())
    {
        // A link that is already a parameter's display name is returned untouched; making it
        // readable could remove a hyphen or split a word in it.
        for (int i = 0; i < kParameterCount; ++i)
            if (getParameterDisplayName (i) == link)
                return link;

        return makeLinkIdReadable (link);
    }

    const auto type = canonicalComponentType (node);

    if (type == IDs::LABEL)
    {
        // The text is not trimmed here, unlike the name and the link, so a label holding only
        // spaces shows as spaces.
        const auto text = node[IDs::text].toString();
        return text.isNotEmpty() ? text : juce::String ("Label");
    }

    if (type == IDs::STATICIMAGE)
    {
        for (const auto* property : { &IDs::staticImageName, &IDs::assetName })
            if (const auto value = node[*property].toString().trim(); value.isNotEmpty())
                return value;

        return "Static Image";
    }

    // A missing or unrecognised mode counts as the expansion browser.
    if (type == IDs::ASSETBROWSER)
        return node[IDs::browserMode].toString() == "preset" ? "Preset Browser" : "Expansion Browser";

    if (type == IDs::PanelContainer)
    {
        const auto title = node[IDs::title].toString();
        return title.isNotEmpty() ? title : juce::String ("Panel");
    }

    if (const auto* kind = findKind (type))
        return kind->displayName;

    // Reached by a node that is a component through its x or compIndex but whose type has no row
    // in the table.
    return node.getType().toString();
}

//==============================================================================
juce::Array<juce::ValueTree> getFlattenedLayers (const juce::ValueTree& guiRoot)
{
    juce::Array<juce::ValueTree> layers, groups;
    // The walk fills both lists in one pass; this caller drops the groups, getLayerGroups the
    // layers.
    collectLayers (layersOf (guiRoot), layers, groups);
    return layers;
}

juce::Array<juce::ValueTree> getLayerGroups (const juce::ValueTree& guiRoot)
{
    juce::Array<juce::ValueTree> layers, groups;
    collectLayers (layersOf (guiRoot), layers, groups);
    return groups;
}

juce::String getLayerId (const juce::ValueTree& layer)
{
    // An empty layerID counts as absent, so layerUuid is used then too.
    const auto id = layer[IDs::layerID].toString();
    return id.isNotEmpty() ? id : layer[IDs::layerUuid].toString();
}

juce::ValueTree findLayerById (const juce::ValueTree& guiRoot, const juce::String& layerId)
{
    // Without this test, a component assigned to no layer would match a layer that has neither id.
    if (layerId.isEmpty())
        return {};

    // When two layers share an id, the first in document order wins.
    for (const auto& layer : getFlattenedLayers (guiRoot))
        if (getLayerId (layer) == layerId)
            return layer;

    return {};
}

EffectiveLayerState getEffectiveLayerState (const juce::ValueTree& layer)
{
    EffectiveLayerState state;

    // Climbs from the layer through its groups and stops at the first node of another type,
    // normally LAYERS, or at an invalid node. Missing properties count as visible, unlocked and
    // fully opaque. A layer at 0.5 inside a group at 0.5 comes to 0.25.
    for (auto node = layer; node.hasType (IDs::LAYER) || node.hasType (IDs::LAYERGROUP);
         node = node.getParent())
    {
        state.visible = state.visible && (bool) node.getProperty (IDs::layerVisible, true);
        state.locked = state.locked || (bool) node.getProperty (IDs::layerLocked, false);
        state.opacity *= (double) node.getProperty (IDs::opacity, 1.0);
    }

    // The product is clamped, not each factor.
    state.opacity = juce::jlimit (0.0, 1.0, state.opacity);
    return state;
}

EffectiveLayerState getComponentLayerState (const juce::ValueTree& guiRoot, const juce::ValueTree& component)
{
    // A component with no layerID, or one naming a layer that is gone, ends up with an invalid
    // layer and so the defaults: shown, unlocked, opaque.
    return getEffectiveLayerState (findLayerById (guiRoot, component[IDs::layerID].toString()));
}

//==============================================================================
juce::String getLinkCategory (const juce::String& linkId)
{
    struct PrefixRule
    {
        std::initializer_list<const char*> prefixes;
        const char* category;
    };

    // Prefixes must be lower case, since the id is lowered before the comparison. The first match
    // wins, but no prefix here is the start of another rule's prefix, so the order of rows has no
    // effect yet. A new longer prefix that begins with an existing one must go above it.
    static const PrefixRule prefixRules[] = {
        { { "chorus" }, "Chorus" },
        { { "flanger" }, "Flanger" },
        { { "phaser" }, "Phaser" },
        { { "tremolo" }, "Tremolo" },
        { { "autopan" }, "Auto-Pan" },
        { { "delay" }, "Delay" },
        { { "reverb" }, "Reverb" },
        { { "convreverb" }, "Convolution Reverb" },
        { { "filter", "highpass", "lowpass", "bandpass", "notch", "allpass" }, "Filter" },
        { { "eq", "parametriceq", "graphiceq", "shelvingfilters", "veq" }, "EQ" },
        { { "compressor" }, "Compressor" },
        { { "expander" }, "Expander" },
        { { "noisegate" }, "Noise Gate" },
        { { "deesser" }, "De-Esser" },
        { { "multibandcompressor" }, "Multiband Compressor" },
        { { "drive", "dist" }, "Drive" },
        { { "bitcrusher" }, "Bit Crusher" },
        { { "ringmod" }, "Ring Modulator" },
        { { "granular" }, "Granular" },
        { { "shimmer" }, "Shimmer" },
        { { "stereo", "monobass" }, "Stereo" },
        { { "synth", "fm" }, "Synth" },
        { { "lfo" }, "LFO" },
        { { "arp" }, "Arpeggiator" },
    };

    // Lower-casing comes last, so canonicalParameterId receives the id in its original case.
    const auto id = canonicalParameterId (linkId.trim()).toLowerCase();

    for (const auto& rule : prefixRules)
        for (const auto* prefix : rule.prefixes)
            if (id.startsWith (prefix))
                return rule.category;

    // Whole ids, not prefixes: "attack" belongs here, while "attacktime" falls through to no
    // category.
    for (const auto* envelope : { "attack", "decay", "sustain", "release" })
        if (id == envelope)
            return "Envelope";

    if (id == "gain" || id == "limiteronoff")
        return "Output";

    // The colon is part of the test, so "macro1" is not a macro link.
    if (id.startsWith ("macro:"))
        return "Macros";

    return {};
}

juce::Colour readColourProperty (const juce::ValueTree& node, const juce::Identifier& property,
                                 juce::Colour defaultColour)
{
    const auto text = node.getProperty (property).toString();
    // Text without alpha digits is not completed: "ff8800" parses as 00ff8800, which is fully
    // transparent.
    return text.isEmpty() ? defaultColour : juce::Colour::fromString (text);
}

juce::StringArray getTabIds (const juce::ValueTree& container)
{
    juce::StringArray ids;

    // Pages without a tabId are skipped, so a position in the result can differ from the page's
    // position under TABS.
    for (const auto& tab : container.getChildWithName (IDs::TABS))
        if (const auto id = tab[IDs::tabId].toString(); id.isNotEmpty())
            ids.add (id);

    return ids;
}
