#pragma once

#include <GUI/KButtonDesign.h>
#include <GUI/KDropDownDesign.h>
#include <GUI/KDrumPadDesign.h>
#include <GUI/KFaderDesign.h>
#include <GUI/KKeyboardDesign.h>
#include <GUI/KKnobDesign.h>
#include <GUI/KLabelDesign.h>
#include <GUI/KLedDesign.h>
#include <GUI/KMeterDesign.h>
#include <GUI/KMidiMeterDesign.h>
#include <GUI/KPanelContainerDesign.h>
#include <GUI/KPanelSwitcherDesign.h>
#include <GUI/KPatternGridDesign.h>
#include <GUI/KSpectrumAnalyzerDesign.h>
#include <GUI/KStaticImageDesign.h>
#include <GUI/KStepSequencerDesign.h>
#include <GUI/KTabbedContainerDesign.h>
#include <GUI/KVUMeterDesign.h>
#include <GUI/KVendorButtonDesign.h>

#include "Canvas/KGranularVisualDesign.h"
#include "Canvas/KPluginToolbarDesign.h"
#include "Canvas/VisualEQDesign.h"
#include "Expansions/KExpansionBrowserDesign.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <vector>

class GUIView;

/**
    The canvas's designs, one list per kind, and the loaders that turn a component node into
    its design. A kind's index property is its design's position in the list.
*/
class CanvasDesigns
{
public:
    explicit CanvasDesigns (GUIView& canvas);
    ~CanvasDesigns();

    /** Calls the loader that matches the node's type; other nodes get no design. With
        useImageList the kinds that show images are given those of the GUI node's IMAGES. */
    void loadNode (juce::ValueTree& node, bool useImageList = false);

    /** True for the node types that have a loader. */
    static bool hasLoaderFor (const juce::ValueTree& node);

    // With useImageList, the new design is given the IMAGES entries named by its node's image
    // names before its first rebuild.
    void loadKnob (juce::ValueTree& node, bool useImageList = false);
    void loadFader (juce::ValueTree& node, bool useImageList = false);
    void loadButton (juce::ValueTree& node, bool useImageList = false);
    void loadDropDown (juce::ValueTree& node);
    void loadLabel (juce::ValueTree& node);
    void loadMeter (juce::ValueTree& node, bool useImageList = false);
    void loadAssetBrowser (juce::ValueTree& node);
    void loadVUMeter (juce::ValueTree& node, bool useImageList = false);
    void loadAnalyzer (juce::ValueTree& node);
    void loadKeyboard (juce::ValueTree& node);
    void loadDrumPad (juce::ValueTree& node, bool useImageList = false);
    void loadMidiMeter (juce::ValueTree& node, bool useImageList = false);
    void loadVendorButton (juce::ValueTree& node);
    void loadStaticImage (juce::ValueTree& node, bool useImageList = false);
    void loadVisualEQ (juce::ValueTree& node);
    void loadGranularVisual (juce::ValueTree& node);
    void loadTabbedContainer (juce::ValueTree& node);
    void loadPanelContainer (juce::ValueTree& node);
    void loadPluginToolbar (juce::ValueTree& node);
    void loadLed (juce::ValueTree& node);
    void loadStepSequencer (juce::ValueTree& node);
    void loadPatternGrid (juce::ValueTree& node);
    void loadPanelSwitcher (juce::ValueTree& node);

    /** The GUI node's IMAGES entry of that name (or its key) decoded, with its imageScale; an
        invalid image when there is none. While every design is loaded, each name is decoded
        once, until forgetListedImages. */
    DesignWrapper::EmbeddedImage findListedImage (const juce::String& name);
    void forgetListedImages() { listedImages.clear(); }

    /** The design that shows this very node (searched in its type's list), or nullptr. */
    DesignWrapper* findDesignForNode (const juce::ValueTree& node) const;

    /** The component of any kind that shows this very node: a design wrapper or one of the
        canvas's own designs (the visual EQs); nullptr when there is none. */
    juce::Component* findComponentForNode (const juce::ValueTree& node) const;

    /** Destroys the design of a node that left the GUI tree, takes it out of its list and
        writes the new kind index into each remaining design's node of that kind (without
        undo; kinds without an index property are left as they are). */
    void removeDesignForNode (const juce::ValueTree& node);

    /** Every design wrapper of every list, in declaration order of the lists (the visual EQs,
        which are no design wrappers, are left out). */
    void forEachDesign (const std::function<void (DesignWrapper&)>& visit) const;

    /** Deletes every design but the visual EQs and panel switchers (clearCanvas). */
    void clearAllButVisualEQsAndPanelSwitchers();

    /** Hands the engine's effects processor to every visual EQ design that has none, once the
        canvas sits inside the main component (a canvas is built before it is placed there). */
    void attachEngineToVisualEQs();

    // In declaration order; an entry may be empty.
    juce::OwnedArray<KKnobDesign> knobs;
    juce::OwnedArray<KFaderDesign> faders;
    juce::OwnedArray<KButtonDesign> buttons;
    juce::OwnedArray<KDropDownDesign> dropDowns;
    juce::OwnedArray<KLabelDesign> labels;
    juce::OwnedArray<KMeterDesign> meters;
    juce::OwnedArray<KExpansionBrowserDesign> assetBrowsers;
    juce::OwnedArray<KVUMeterDesign> vuMeters;
    juce::OwnedArray<KSpectrumAnalyzerDesign> analyzers;
    juce::OwnedArray<KKeyboardDesign> keyboards;
    juce::OwnedArray<KDrumPadDesign> drumPads;
    juce::OwnedArray<KMidiMeterDesign> midiMeters;
    juce::OwnedArray<KVendorButtonDesign> vendorButtons;
    juce::OwnedArray<KStaticImageDesign> staticImages;
    juce::OwnedArray<VisualEQDesign> visualEQs; // not design wrappers: outside forEachDesign
    juce::OwnedArray<KGranularVisualDesign> granularVisuals;
    juce::OwnedArray<KTabbedContainerDesign> tabbedContainers;
    juce::OwnedArray<KPanelContainerDesign> panelContainers;
    juce::OwnedArray<KPluginToolbarDesign> pluginToolbars;
    juce::OwnedArray<KLedDesign> leds;
    juce::OwnedArray<KStepSequencerDesign> stepSequencers;
    juce::OwnedArray<KPatternGridDesign> patternGrids;
    juce::OwnedArray<KPanelSwitcherDesign> panelSwitchers;

private:
    void attachEngineTo (VisualEQDesign& design);

    /** The keyboard state the keyboard, drum pad and MIDI meter designs play into: the
        canvas's, or a spare one when the canvas was given none. */
    juce::MidiKeyboardState& getKeyboardState();

    /** Calls visit with every design list, in declaration order. */
    template <class Visit> void forEachList (Visit&& visit)
    {
        visit (knobs);
        visit (faders);
        visit (buttons);
        visit (dropDowns);
        visit (labels);
        visit (meters);
        visit (assetBrowsers);
        visit (vuMeters);
        visit (analyzers);
        visit (keyboards);
        visit (drumPads);
        visit (midiMeters);
        visit (vendorButtons);
        visit (staticImages);
        visit (granularVisuals);
        visit (tabbedContainers);
        visit (panelContainers);
        visit (pluginToolbars);
        visit (leds);
        visit (stepSequencers);
        visit (patternGrids);
        visit (panelSwitchers);
    }

    GUIView& canvas;

    // Each knob design's own look-and-feel; the lists are emptied before these go.
    std::map<const KKnobDesign*, std::unique_ptr<juce::LookAndFeel_V4>> knobLookAndFeels;
    juce::MidiKeyboardState spareKeyboardState;

    /** The listed images named by the node's properties; with allOrNone, none unless every
        named one is there. Nothing without useImageList. */
    std::vector<DesignWrapper::EmbeddedImage> findListedImages (const juce::ValueTree& node,
                                                                bool useImageList,
                                                                std::initializer_list<juce::Identifier> names,
                                                                bool allOrNone = false);

    // The images decoded while every design is loaded, by name: designs sharing a strip
    // share its pixels.
    std::map<juce::String, DesignWrapper::EmbeddedImage> listedImages;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CanvasDesigns)
};
