/*
 * Turns nodes of the GUI tree into the components that show them on the canvas, finds those
 * components again by node, and removes them. loadNode picks a loader by node type. The loader
 * returns at once if a design already holds that node; otherwise it creates the design, stores it
 * in the owning list of its kind and puts it on the canvas. For many kinds the node also carries
 * its position in that list, which lookup uses as a shortcut and removal renumbers. Look-and-feels
 * and keyboard state are used by the designs, so they must outlive them.
 */
#include "Canvas/CanvasDesigns.h"

#include "Canvas/GUIView.h"
#include "Common/Services/ImageEncoding.h"

#include <Parameters/EmbeddedImageNames.h>
#include <Parameters/Identifiers.h>

#include <cmath>

namespace
{
// Accepts null so that a lookup by index can be passed in directly: OwnedArray returns null for an
// index out of range, and the answer is then simply false.
template <class DesignType> bool holdsNode (const DesignType* design, const juce::ValueTree& node)
{
    // The very tree object: a copy of a node (a pasted template, a duplicate) may carry the
    // same numbers as the original and still needs a design of its own.
    return design != nullptr && design->getNode() == node;
}

// Compares nodes by identity and never consults an index property, so it still finds the design
// when the stored number is stale or duplicated. The callers rely on null meaning that the node
// has no design yet.
template <class DesignType>
DesignType* findHolder (const juce::OwnedArray<DesignType>& list, const juce::ValueTree& node)
{
    // Runs from the end, so the most recently added designs are tested first.
    for (int i = list.size(); --i >= 0;)
        if (holdsNode (list[i], node))
            return list[i];

    return nullptr;
}

/** The fullest loader: reuse check, index, design, name, set-up, listener, then on the canvas. */
template <class DesignType, class Make, class SetUp>
void loadIndexedKind (GUIView& canvas, juce::OwnedArray<DesignType>& list, juce::ValueTree& node,
                      const juce::Identifier& indexProperty, bool writesIndex, const juce::String& namePrefix,
                      Make&& make, SetUp&& setUp)
{
    // Makes a repeated load of the same node harmless: no second design, no new index, no second
    // listener registration.
    if (findHolder (list, node) != nullptr)
        return;

    // Must come before the add, while the list size still equals the position the new design will
    // take. With two knobs loaded, the third gets index 2 and is named "Knob2". The null undo
    // manager keeps this bookkeeping out of the undo history.
    if (writesIndex)
        node.setProperty (indexProperty, list.size(), nullptr);

    // The list owns the design from here on; the canvas only gets a pointer to show.
    auto* design = list.add (make());

    // Reads the number back from the node instead of the list, so kinds that do not write their
    // index are named after the one they came with. An empty prefix leaves the name unset.
    if (namePrefix.isNotEmpty())
        design->setName (namePrefix + juce::String (static_cast<int> (node.getProperty (indexProperty))));

    // Runs before the live modes are applied and before the canvas listens, so the modes act on a
    // design that is already set up and the canvas hears nothing that the set-up itself triggers.
    setUp (*design);

    // A design made while a live mode is on starts in it, whichever way it was added.
    if (canvas.isPreviewMode() || canvas.isTestMode())
        canvas.getModes().applyCurrentModesTo (*design);

    // The order and the layout are refreshed last because both have to include the component just
    // added.
    design->addListener (&canvas);
    canvas.addAndMakeVisible (design);
    canvas.refreshComponentOrder();
    canvas.resized();
}

/** Calls visit (list, index property) with the design list of the node's type and the
    property that holds a design's position in it (null for kinds without one). Returns
    false for types without a list. */
template <class Visit> bool visitKindList (CanvasDesigns& d, const juce::ValueTree& node, Visit&& visit)
{
    // An if chain rather than a table, because the lists have different element types and the
    // generic visitor is instantiated separately for each of them.
    const auto type = node.getType();
    // A default-constructed identifier is not valid; visitors test isValid() to tell that a kind
    // keeps no position in its nodes.
    const juce::Identifier none;

    // clang-format off
    if (type == IDs::KNOB)           { visit (d.knobs, IDs::knobIndex); return true; }
    if (type == IDs::FADER)          { visit (d.faders, IDs::faderIndex); return true; }
    if (type == IDs::BUTTON)         { visit (d.buttons, IDs::buttonIndex); return true; }
    if (type == IDs::DROPDOWN)       { visit (d.dropDowns, IDs::dropDownIndex); return true; }
    if (type == IDs::LABEL)          { visit (d.labels, IDs::labelIndex); return true; }
    if (type == IDs::METER)          { visit (d.meters, IDs::meterIndex); return true; }
    if (type == IDs::ASSETBROWSER)   { visit (d.assetBrowsers, none); return true; }
    if (type == IDs::VUMETER)        { visit (d.vuMeters, IDs::vuMeterIndex); return true; }
    if (type == IDs::ANALYZER)       { visit (d.analyzers, IDs::analyzerIndex); return true; }
    if (type == IDs::KEYBOARD)       { visit (d.keyboards, IDs::keyboardIndex); return true; }
    if (type == IDs::DRUMPAD)        { visit (d.drumPads, IDs::drumIndex); return true; }
    if (type == IDs::MIDIMETER)      { visit (d.midiMeters, IDs::midiMeterIndex); return true; }
    if (type == IDs::VENDORBUTTON)   { visit (d.vendorButtons, IDs::vendorButtonIndex); return true; }
    if (type == IDs::STATICIMAGE)    { visit (d.staticImages, IDs::staticImageIndex); return true; }
    if (type == IDs::GranularVisual) { visit (d.granularVisuals, none); return true; }
    // Identifiers compare case-sensitively, so each spelling a tree may contain needs its own
    // test, and the spellings share one list and one index sequence.
    if (type == IDs::TABBEDCONTAINER || type == IDs::TabbedContainer)
                                     { visit (d.tabbedContainers, IDs::tabbedContainerIndex); return true; }
    if (type == IDs::PanelContainer || type == IDs::PANELCONTAINER || type == IDs::Panel)
                                     { visit (d.panelContainers, IDs::index); return true; }
    if (type == IDs::PluginToolbar)  { visit (d.pluginToolbars, IDs::toolbarIndex); return true; }
    if (type == IDs::LED || type == IDs::Led)
                                     { visit (d.leds, IDs::ledIndex); return true; }
    if (type == IDs::StepSequencer)  { visit (d.stepSequencers, none); return true; }
    if (type == IDs::PatternGrid)    { visit (d.patternGrids, none); return true; }
    if (type == IDs::PanelSwitcher)  { visit (d.panelSwitchers, none); return true; }
    // clang-format on

    // The visual EQs are not design wrappers: the callers look them up apart.
    return false;
}
} // namespace

CanvasDesigns::CanvasDesigns (GUIView& canvasToUse)
    : canvas (canvasToUse)
{
}

// Clearing by hand fixes the order of destruction, so it does not depend on the order in which the
// members are declared. Knobs have to be gone before the look-and-feels they point to are freed.
CanvasDesigns::~CanvasDesigns()
{
    // The designs go before the look-and-feels and the keyboard state they use.
    forEachList ([] (auto& list) { list.clear(); });
    visualEQs.clear();
    knobLookAndFeels.clear();
}

// Prefers the canvas's shared state and falls back to one owned here, so the keyboard, drum pad
// and MIDI meter loaders have a state to pass even when the canvas has none. They ask once, at the
// moment a design is created.
juce::MidiKeyboardState& CanvasDesigns::getKeyboardState()
{
    if (auto* state = canvas.getMidiKeyboardState())
        return *state;

    return spareKeyboardState;
}

//==============================================================================
namespace
{
using DesignLoader = void (CanvasDesigns::*) (juce::ValueTree&);
using ImageListLoader = void (CanvasDesigns::*) (juce::ValueTree&, bool);

/** The loader of a kind that shows images (and can take them from IMAGES); null for others. */
ImageListLoader findImageListLoader (const juce::Identifier& type)
{
    // Holds addresses of the identifiers and member function pointers, built once at the first
    // call. A new kind with images must be entered here and not in the table below, since only
    // these loaders receive the image list flag.
    static const std::pair<const juce::Identifier*, ImageListLoader> loaders[] = {
        { &IDs::KNOB, &CanvasDesigns::loadKnob },
        { &IDs::FADER, &CanvasDesigns::loadFader },
        { &IDs::BUTTON, &CanvasDesigns::loadButton },
        { &IDs::METER, &CanvasDesigns::loadMeter },
        { &IDs::VUMETER, &CanvasDesigns::loadVUMeter },
        { &IDs::DRUMPAD, &CanvasDesigns::loadDrumPad },
        { &IDs::MIDIMETER, &CanvasDesigns::loadMidiMeter },
        { &IDs::STATICIMAGE, &CanvasDesigns::loadStaticImage },
    };

    for (const auto& [loaderType, loader] : loaders)
        if (*loaderType == type)
            return loader;

    return nullptr;
}

/** The loader of a node type without images, with the older spellings the canvas also reads;
    null for the kinds above and types without a design. */
DesignLoader findDesignLoader (const juce::Identifier& type)
{
    // Two spellings of one kind point to the same loader. A new type also needs its line in
    // visitKindList, or its design could be loaded but not found or removed through that function;
    // the visual EQ is handled apart there.
    static const std::pair<const juce::Identifier*, DesignLoader> loaders[] = {
        { &IDs::DROPDOWN, &CanvasDesigns::loadDropDown },
        { &IDs::LABEL, &CanvasDesigns::loadLabel },
        { &IDs::ASSETBROWSER, &CanvasDesigns::loadAssetBrowser },
        { &IDs::ANALYZER, &CanvasDesigns::loadAnalyzer },
        { &IDs::KEYBOARD, &CanvasDesigns::loadKeyboard },
        { &IDs::VENDORBUTTON, &CanvasDesigns::loadVendorButton },
        { &IDs::VisualEQ, &CanvasDesigns::loadVisualEQ },
        { &IDs::GranularVisual, &CanvasDesigns::loadGranularVisual },
        { &IDs::TABBEDCONTAINER, &CanvasDesigns::loadTabbedContainer },
        { &IDs::TabbedContainer, &CanvasDesigns::loadTabbedContainer },
        { &IDs::PanelContainer, &CanvasDesigns::loadPanelContainer },
        { &IDs::PANELCONTAINER, &CanvasDesigns::loadPanelContainer },
        { &IDs::PluginToolbar, &CanvasDesigns::loadPluginToolbar },
        { &IDs::LED, &CanvasDesigns::loadLed },
        { &IDs::Led, &CanvasDesigns::loadLed },
        { &IDs::StepSequencer, &CanvasDesigns::loadStepSequencer },
        { &IDs::PatternGrid, &CanvasDesigns::loadPatternGrid },
        { &IDs::PanelSwitcher, &CanvasDesigns::loadPanelSwitcher },
    };

    for (const auto& [loaderType, loader] : loaders)
        if (*loaderType == type)
            return loader;

    return nullptr;
}
} // namespace

// Asks the same two tables as loadNode, so the answer matches what loadNode would dispatch. It
// says nothing about whether the node already has a design.
bool CanvasDesigns::hasLoaderFor (const juce::ValueTree& node)
{
    return findImageListLoader (node.getType()) != nullptr || findDesignLoader (node.getType()) != nullptr;
}

// The image table is asked first; for the other kinds useImageList has no effect. A type found in
// neither table is ignored without an error.
void CanvasDesigns::loadNode (juce::ValueTree& node, bool useImageList)
{
    if (const auto imageLoader = findImageListLoader (node.getType()))
        (this->*imageLoader) (node, useImageList);
    else if (const auto loader = findDesignLoader (node.getType()))
        (this->*loader) (node);
}

//==============================================================================
DesignWrapper::EmbeddedImage CanvasDesigns::findListedImage (const juce::String& name)
{
    // A name decoded earlier in a full load is answered from the map, which saves decoding an
    // image again when several nodes share it.
    if (const auto found = listedImages.find (name); found != listedImages.end())
        return found->second;

    // A missing scale property counts as 1. A scale that is zero, negative or not finite is
    // replaced by 1 as well, so a stored 0 or -2 gives 1 while a stored 2 stays 2.
    const auto entry = findEmbeddedImage (canvas.getGuiNode().getChildWithName (IDs::IMAGES), name);
    const auto scale = static_cast<float> (static_cast<double> (entry.getProperty (IDs::imageScale, 1.0)));
    DesignWrapper::EmbeddedImage record{ name, decodeEmbeddedImage (entry),
                                         std::isfinite (scale) && scale > 0.0f ? scale : 1.0f };

    // Records are kept only while the mirror loads everything. A single load decodes its image
    // without storing it, so it adds no entry that could go stale when the list changes later.
    if (canvas.getMirror().isLoadingAll())
        listedImages[name] = record;

    return record;
}

// Collects the images that the given properties of the node name, in the order of those
// properties. Names that cannot be resolved are dropped, or, with allOrNone, empty the whole
// result.
std::vector<DesignWrapper::EmbeddedImage>
CanvasDesigns::findListedImages (const juce::ValueTree& node, bool useImageList,
                                 std::initializer_list<juce::Identifier> names, bool allOrNone)
{
    std::vector<DesignWrapper::EmbeddedImage> found;

    // Without the image list the result is empty, and the loaders still pass that empty vector on
    // to the design.
    if (! useImageList)
        return found;

    for (const auto& property : names)
    {
        const auto name = node[property].toString();

        // With allOrNone an empty name is not skipped but goes on to the lookup, so an incomplete
        // set is rejected there instead of being returned short.
        if (name.isEmpty() && ! allOrNone)
            continue;

        // If the first of two images decodes and the second does not, the plain mode returns one
        // record and the allOrNone mode returns none. In the plain mode a record's position
        // therefore does not tell which property it came from; its name does.
        if (auto record = findListedImage (name); record.image.isValid())
            found.push_back (std::move (record));
        else if (allOrNone)
            return {};
    }

    return found;
}

//==============================================================================
void CanvasDesigns::loadKnob (juce::ValueTree& node, bool useImageList)
{
    // setLookAndFeel does not take ownership, so each knob's look-and-feel is kept in a map under
    // the design's address. Moving the unique_ptr into the map leaves the object where it is, and
    // the pointer given to the knob stays valid.
    loadIndexedKind (
        canvas, knobs, node, IDs::knobIndex, true, "Knob", [&node] { return new KKnobDesign (node); },
        [this, &node, useImageList] (KKnobDesign& design)
        {
            design.setEmbeddedImages (findListedImages (node, useImageList, { IDs::stripImageName }));
            auto lookAndFeel = std::make_unique<juce::LookAndFeel_V4>();
            design.setLookAndFeel (lookAndFeel.get());
            knobLookAndFeels[&design] = std::move (lookAndFeel);
            design.updateKnob();
        });
}

void CanvasDesigns::loadFader (juce::ValueTree& node, bool useImageList)
{
    loadIndexedKind (
        canvas, faders, node, IDs::faderIndex, true, "Fader", [&node] { return new KFaderDesign (node); },
        [this, &node, useImageList] (KFaderDesign& design)
        {
            design.setEmbeddedImages (findListedImages (node, useImageList, { IDs::faderImageName }));
            design.updateFader();
        });
}

void CanvasDesigns::loadButton (juce::ValueTree& node, bool useImageList)
{
    // A button shows both states from one source: its images come as a pair or not at all.
    loadIndexedKind (
        canvas, buttons, node, IDs::buttonIndex, true, "Button", [&node] { return new KButtonDesign (node); },
        [this, &node, useImageList] (KButtonDesign& design)
        {
            // The final true asks for all or nothing: with an on image but no usable off image,
            // the button receives an empty set.
            design.setEmbeddedImages (
                findListedImages (node, useImageList, { IDs::onImageName, IDs::offImageName }, true));
            design.updateButton();
        });
}

void CanvasDesigns::loadDropDown (juce::ValueTree& node)
{
    loadIndexedKind (
        canvas, dropDowns, node, IDs::dropDownIndex, true, "DropDown",
        [&node] { return new KDropDownDesign (node); },
        [] (KDropDownDesign& design) { design.updateDropDown(); });
}

void CanvasDesigns::loadLabel (juce::ValueTree& node)
{
    loadIndexedKind (
        canvas, labels, node, IDs::labelIndex, true, "Label", [&node] { return new KLabelDesign (node); },
        [] (KLabelDesign& design) { design.updateLabel(); });
}

void CanvasDesigns::loadMeter (juce::ValueTree& node, bool useImageList)
{
    loadIndexedKind (
        canvas, meters, node, IDs::meterIndex, true, "Meter", [&node] { return new KMeterDesign (node); },
        [this, &node, useImageList] (KMeterDesign& design)
        {
            // Unlike the button's pair, these two are looked up independently, so the meter may
            // receive just one of them.
            design.setEmbeddedImages (
                findListedImages (node, useImageList, { IDs::onImageName, IDs::offImageName }));
            design.updateMeter();
        });
}

// Does not use the shared loader: browsers have no index property, take their name from the node's
// title, and get the live state through setInteractive.
void CanvasDesigns::loadAssetBrowser (juce::ValueTree& node)
{
    if (findHolder (assetBrowsers, node) != nullptr)
        return;

    auto* design = assetBrowsers.add (new KExpansionBrowserDesign (node));
    design->setName (KExpansionBrowserDesign::getBrowserTitle (node));
    design->setInteractive (canvas.isPreviewMode() || canvas.isTestMode());
    design->addListener (&canvas);
    canvas.addAndMakeVisible (design);
    canvas.refreshComponentOrder();
    canvas.resized();
}

void CanvasDesigns::loadVUMeter (juce::ValueTree& node, bool useImageList)
{
    loadIndexedKind (
        canvas, vuMeters, node, IDs::vuMeterIndex, true, "VU Meter",
        [&node] { return new KVUMeterDesign (node); },
        [this, &node, useImageList] (KVUMeterDesign& design)
        {
            design.setEmbeddedImages (findListedImages (node, useImageList, { IDs::stripImageName }));
            design.updateMeter();
        });
}

// Since the index is not written, the name follows the node: an analyzerIndex of 1 gives "Spectrum
// Analyzer1" even if this is the first analyzer in the list.
void CanvasDesigns::loadAnalyzer (juce::ValueTree& node)
{
    // The analyzer keeps the index it came with; the adds and the removal keep it right.
    loadIndexedKind (
        canvas, analyzers, node, IDs::analyzerIndex, false, "Spectrum Analyzer",
        [&node] { return new KSpectrumAnalyzerDesign (node); },
        [] (KSpectrumAnalyzerDesign& design) { design.updateAnalyzer(); });
}

void CanvasDesigns::loadKeyboard (juce::ValueTree& node)
{
    loadIndexedKind (
        canvas, keyboards, node, IDs::keyboardIndex, true, "Keyboard",
        [this, &node] { return new KKeyboardDesign (node, getKeyboardState()); },
        [] (KKeyboardDesign& design) { design.updateKeyboard(); });
}

void CanvasDesigns::loadDrumPad (juce::ValueTree& node, bool useImageList)
{
    loadIndexedKind (
        canvas, drumPads, node, IDs::drumIndex, true, "Drum Pad",
        [this, &node] { return new KDrumPadDesign (node, getKeyboardState()); },
        [this, &node, useImageList] (KDrumPadDesign& design)
        {
            design.setEmbeddedImages (findListedImages (node, useImageList, { IDs::drumImageName }));
            design.updateDrumPad();
        });
}

void CanvasDesigns::loadMidiMeter (juce::ValueTree& node, bool useImageList)
{
    loadIndexedKind (
        canvas, midiMeters, node, IDs::midiMeterIndex, true, "MidiMeter",
        [this, &node] { return new KMidiMeterDesign (node, getKeyboardState()); },
        [this, &node, useImageList] (KMidiMeterDesign& design)
        {
            design.setEmbeddedImages (
                findListedImages (node, useImageList, { IDs::onImageName, IDs::offImageName }));
            design.updateMidiMeter();
        });
}

// The index is written as for the other indexed kinds, but the empty prefix means the shared
// loader gives the design no name.
void CanvasDesigns::loadVendorButton (juce::ValueTree& node)
{
    loadIndexedKind (
        canvas, vendorButtons, node, IDs::vendorButtonIndex, true, {},
        [&node] { return new KVendorButtonDesign (node); },
        [] (KVendorButtonDesign& design) { design.updateVendorButton(); });
}

void CanvasDesigns::loadStaticImage (juce::ValueTree& node, bool useImageList)
{
    loadIndexedKind (
        canvas, staticImages, node, IDs::staticImageIndex, true, {},
        [&node] { return new KStaticImageDesign (node); },
        [this, &node, useImageList] (KStaticImageDesign& design)
        {
            design.setEmbeddedImages (findListedImages (node, useImageList, { IDs::staticImageName }));
            design.updateStaticImage();
        });
}

// Repeats the steps of the shared loader by hand, because a visual EQ is not a DesignWrapper and
// takes its live state through setLocked.
void CanvasDesigns::loadVisualEQ (juce::ValueTree& node)
{
    if (findHolder (visualEQs, node) != nullptr)
        return;

    auto* design = visualEQs.add (new VisualEQDesign (node));

    // Live, its display takes the clicks so bands can be edited.
    design->setLocked (canvas.isPreviewMode() || canvas.isTestMode());
    design->updateVisualEQ();
    design->addListener (&canvas);
    canvas.addAndMakeVisible (design);

    // May attach nothing if the effects are not available yet; attachEngineToVisualEQs can then
    // supply them later.
    attachEngineTo (*design);
    canvas.refreshComponentOrder();
    canvas.resized();
}

// Two things can be absent: the callback itself, and the effects it returns. In either case the
// design stays on the canvas without a processor.
void CanvasDesigns::attachEngineTo (VisualEQDesign& design)
{
    if (canvas.effectsSource != nullptr)
        if (auto* effects = canvas.effectsSource())
            design.attachProcessorSource (effects);
}

// Designs that already have a processor are left as they are, so this can be called repeatedly,
// for instance once the effects have become available.
void CanvasDesigns::attachEngineToVisualEQs()
{
    for (auto* design : visualEQs)
        if (design != nullptr && design->getProcessor() == nullptr)
            attachEngineTo (*design);
}

void CanvasDesigns::loadGranularVisual (juce::ValueTree& node)
{
    loadIndexedKind (
        canvas, granularVisuals, node, IDs::granularVisualIndex, false, {},
        [&node] { return new KGranularVisualDesign (node); },
        [this] (KGranularVisualDesign& design)
        {
            design.setLiveMode (canvas.isPreviewMode() || canvas.isTestMode());

            // The callbacks are read at every call: the program may set them after the load.
            auto& view = canvas;
            // Reports the louder of the two output channels: -12 on one side and -18 on the other
            // gives -12. Without a provider both sides read -60. The lambdas hold the canvas by
            // reference, so it must outlive the design.
            design.setLevelSource (
                [&view]
                {
                    const auto level = [&view] (const char* name)
                    { return view.meterLevelProvider ? view.meterLevelProvider (name) : -60.0f; };
                    return juce::jmax (level ("R Out"), level ("L Out"));
                });
            // Without an installed reader, the design gets back the fallback it passed in.
            design.setValueReader (
                [&view] (const juce::String& name, float fallback)
                { return view.linkValueReader ? view.linkValueReader (name, fallback) : fallback; });
        });
}

// The index is left as the node brought it. Live mode follows preview alone here; in test mode the
// shared loader then applies the current modes after this set-up.
void CanvasDesigns::loadTabbedContainer (juce::ValueTree& node)
{
    loadIndexedKind (
        canvas, tabbedContainers, node, IDs::tabbedContainerIndex, false, {},
        [&node] { return new KTabbedContainerDesign (node); },
        [this] (KTabbedContainerDesign& design)
        {
            design.updateTabbedContainer();
            design.setLiveMode (canvas.isPreviewMode());
        });
}

// Mouse clicks are enabled for the container itself and for its children, so components inside it
// stay reachable. The index property is not written on load, though removal renumbers it.
void CanvasDesigns::loadPanelContainer (juce::ValueTree& node)
{
    loadIndexedKind (
        canvas, panelContainers, node, IDs::index, false, {},
        [&node] { return new KPanelContainerDesign (node); },
        [] (KPanelContainerDesign& design)
        {
            design.applyExpandedState();
            design.setInterceptsMouseClicks (true, true);
        });
}

void CanvasDesigns::loadPluginToolbar (juce::ValueTree& node)
{
    if (findHolder (pluginToolbars, node) != nullptr)
        return;

    // Written before the add below, while the list size is still the new toolbar's position.
    node.setProperty (IDs::toolbarIndex, pluginToolbars.size(), nullptr);

    // The toolbar has no listener and keeps its behaviour in every mode.
    canvas.addAndMakeVisible (pluginToolbars.add (new KPluginToolbarDesign (node)));
    canvas.refreshComponentOrder();
    canvas.resized();
}

// Written out apart from the shared loader because the name comes from a different number than the
// list position, and because the current modes are applied even when neither live mode is on.
void CanvasDesigns::loadLed (juce::ValueTree& node)
{
    if (findHolder (leds, node) != nullptr)
        return;

    node.setProperty (IDs::ledIndex, leds.size(), nullptr);

    auto* design = leds.add (new KLedDesign (node));
    // Uses compIndex, not ledIndex: the first LED in the list with compIndex 7 is called "LED7". A
    // node without compIndex gives "LED0".
    design->setName ("LED" + juce::String (static_cast<int> (node.getProperty (IDs::compIndex, 0))));
    canvas.getModes().applyCurrentModesTo (*design);
    design->addListener (&canvas);
    canvas.addAndMakeVisible (design);
    canvas.refreshComponentOrder();
    canvas.resized();
}

// Calls neither refreshComponentOrder nor resized, so whoever loads a sequencer has to do both
// once the nodes are in place.
void CanvasDesigns::loadStepSequencer (juce::ValueTree& node)
{
    if (findHolder (stepSequencers, node) != nullptr)
        return;

    // Their add actions refresh the order themselves.
    auto design = std::make_unique<KStepSequencerDesign> (node);
    design->addListener (&canvas);
    canvas.getModes().applyCurrentModesTo (*design);
    // Ownership passes from the unique_ptr to the list here; until then an exception during set-up
    // would still free the design.
    canvas.addAndMakeVisible (stepSequencers.add (design.release()));
}

// Follows the same pattern as the step sequencer, including leaving order and layout to the
// caller.
void CanvasDesigns::loadPatternGrid (juce::ValueTree& node)
{
    if (findHolder (patternGrids, node) != nullptr)
        return;

    auto design = std::make_unique<KPatternGridDesign> (node);
    design->addListener (&canvas);
    canvas.getModes().applyCurrentModesTo (*design);
    canvas.addAndMakeVisible (patternGrids.add (design.release()));
}

// Registers no listener and applies no live mode; it lays the canvas out but does not refresh the
// component order.
void CanvasDesigns::loadPanelSwitcher (juce::ValueTree& node)
{
    if (findHolder (panelSwitchers, node) != nullptr)
        return;

    canvas.addAndMakeVisible (panelSwitchers.add (new KPanelSwitcherDesign (node)));
    canvas.resized();
}

//==============================================================================
DesignWrapper* CanvasDesigns::findDesignForNode (const juce::ValueTree& node) const
{
    // Stays null both for a type without a list and for a node whose design has not been loaded.
    DesignWrapper* found = nullptr;

    // The const_cast is needed because visitKindList takes a non-const object; this visitor only
    // reads the lists.
    visitKindList (const_cast<CanvasDesigns&> (*this), node,
                   [&] (auto& list, const juce::Identifier& indexProperty)
                   {
                       // The kind's index is where the design should be; a design is only
                       // ever the one that holds this very node.
                       if (indexProperty.isValid())
                       {
                           // A missing index becomes -1, for which the list returns null, and the
                           // search below takes over. The same happens when a copied node carries
                           // the original's number: the slot holds another node, so the identity
                           // test fails.
                           const auto index = static_cast<int> (node.getProperty (indexProperty, -1));

                           if (holdsNode (list[index], node))
                           {
                               found = list[index];
                               return;
                           }
                       }

                       found = findHolder (list, node);
                   });

    return found;
}

// Widens findDesignForNode to visual EQs, which have no common design base and can only be
// returned as plain components.
juce::Component* CanvasDesigns::findComponentForNode (const juce::ValueTree& node) const
{
    if (node.hasType (IDs::VisualEQ))
        return findHolder (visualEQs, node);

    return findDesignForNode (node);
}

void CanvasDesigns::removeDesignForNode (const juce::ValueTree& node)
{
    if (node.hasType (IDs::VisualEQ))
    {
        // For a node without a design the search gives null, which is not in the list, so nothing
        // is removed.
        visualEQs.removeObject (findHolder (visualEQs, node));
        return;
    }

    visitKindList (*this, node,
                   [&] (auto& list, const juce::Identifier& indexProperty)
                   {
                       auto* design = findHolder (list, node);

                       if (design == nullptr)
                           return;

                       // The cast has to happen while the design still exists. For the other kinds
                       // it gives null, and the look-and-feel map is left alone.
                       const auto* knob = dynamic_cast<const KKnobDesign*> (design);
                       // Deletes the design, and the component's destructor takes it off the
                       // canvas. The knob's look-and-feel is freed only afterwards, since the knob
                       // points to it until then.
                       list.removeObject (design);

                       if (knob != nullptr)
                           knobLookAndFeels.erase (knob);

                       if (! indexProperty.isValid())
                           return;

                       // Closes the gap so index and position agree again: after removing position
                       // 1 of four, the designs with indices 0, 2 and 3 get 0, 1 and 2. Again no
                       // undo manager is involved.
                       for (int i = 0; i < list.size(); ++i)
                       {
                           if (auto* remaining = list[i])
                           {
                               // A ValueTree is a handle to shared data, so writing through this
                               // local copy changes the design's own node.
                               auto remainingNode = remaining->getNode();
                               remainingNode.setProperty (indexProperty, i, nullptr);
                           }
                       }
                   });
}

// Visits the lists in place, so the visitor must not add or remove designs while it runs. Visual
// EQs are not reached, as they are not DesignWrappers.
void CanvasDesigns::forEachDesign (const std::function<void (DesignWrapper&)>& visit) const
{
    const_cast<CanvasDesigns&> (*this).forEachList (
        [&visit] (auto& list)
        {
            for (auto* design : list)
                if (design != nullptr)
                    visit (*design);
        });
}

void CanvasDesigns::clearAllButVisualEQsAndPanelSwitchers()
{
    forEachList (
        [this] (auto& list)
        {
            // The generic lambda sees lists of different types, whose addresses cannot be compared
            // directly; as void pointers they can.
            if (static_cast<void*> (&list) != static_cast<void*> (&panelSwitchers))
                list.clear();
        });

    // Comes after the lists are cleared, so no knob is left pointing to a freed look-and-feel.
    knobLookAndFeels.clear();
}
