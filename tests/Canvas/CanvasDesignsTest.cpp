/*
 * Checks how a canvas turns component nodes of the project's value tree into design components,
 * and how those designs follow later changes. A table of kinds drives the general tests: nodes go
 * under the GUI node, CanvasDesigns loads them into per-type lists, and the tests compare names,
 * indices, node lookup, modes and removal. A second group exercises the expansion browser, partly
 * on a bare node without a canvas and partly with real folders on disk. The tests share the global
 * undo manager, so the fixtures clear it around their work, and a canvas has to be destroyed
 * before the project and keyboard state it was given.
 */
#include "Canvas/GUIView.h"
#include "Expansions/KExpansionBrowserDesign.h"

#include <GUI/GuiLayoutTree.h>
#include <Parameters/DefaultTrees.h>
#include <Parameters/ExpansionFolders.h>
#include <Parameters/ExpansionManager.h>
#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>

#include "../GUI/ControlTestHelpers.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <typeinfo>
#include <vector>

namespace
{
/** A component node of the type at (x, y), with its compIndex and the given properties. */
juce::ValueTree
designsTestNode (const juce::Identifier& type, int compIndex,
                 std::initializer_list<std::pair<juce::Identifier, juce::var>> properties = {})
{
    juce::ValueTree node (type);
    node.setProperty (IDs::compIndex, compIndex, nullptr);
    // Spreads nodes sideways by number: compIndex 3 lands at x 30.
    node.setProperty (IDs::x, 10 * compIndex, nullptr);
    node.setProperty (IDs::y, 10, nullptr);
    node.setProperty (IDs::w, 60, nullptr);
    node.setProperty (IDs::h, 40, nullptr);

    // Applied after the defaults, so a caller can override the geometry: { IDs::w, 300 } replaces
    // the width of 60.
    for (const auto& [name, value] : properties)
        node.setProperty (name, value, nullptr);

    return node;
}

/** How a kind shows in the canvas's lists. */
struct DesignsKind
{
    juce::Identifier type;
    juce::Identifier indexProperty; // null: the kind has none
    // True when loading overwrites the node's index with the design's position in its list. It
    // describes loading alone: after a removal, kinds with false here are renumbered too.
    bool writesIndex;
    // The lists hold different element types, so these two functions hide the type and let one
    // loop cover the kinds.
    std::function<int (const CanvasDesigns&)> count;
    std::function<DesignWrapper*(const CanvasDesigns&, int)> at;
};

// Keeps a pointer to the list member rather than a list, so the entry works on whichever
// CanvasDesigns it is given and survives the canvas being replaced.
template <class DesignType>
DesignsKind designsKind (const juce::Identifier& type, const juce::Identifier& indexProperty,
                         bool writesIndex, juce::OwnedArray<DesignType> CanvasDesigns::*list)
{
    // OwnedArray's operator[] gives null for an index out of range, so the second function returns
    // null there rather than reading past the end.
    return { type, indexProperty, writesIndex, [list] (const CanvasDesigns& d) { return (d.*list).size(); },
             [list] (const CanvasDesigns& d, int i) -> DesignWrapper* { return (d.*list)[i]; } };
}

/** Every kind that has a design in this build, in the lists' order. */
const std::vector<DesignsKind>& designsKinds()
{
    // Built on first use and kept until the program ends, so the references that designsKindOf
    // hands out stay valid.
    static const std::vector<DesignsKind> kinds{
        designsKind (IDs::KNOB, IDs::knobIndex, true, &CanvasDesigns::knobs),
        designsKind (IDs::FADER, IDs::faderIndex, true, &CanvasDesigns::faders),
        designsKind (IDs::BUTTON, IDs::buttonIndex, true, &CanvasDesigns::buttons),
        designsKind (IDs::DROPDOWN, IDs::dropDownIndex, true, &CanvasDesigns::dropDowns),
        designsKind (IDs::LABEL, IDs::labelIndex, true, &CanvasDesigns::labels),
        designsKind (IDs::METER, IDs::meterIndex, true, &CanvasDesigns::meters),
        designsKind (IDs::ASSETBROWSER, {}, false, &CanvasDesigns::assetBrowsers),
        designsKind (IDs::VUMETER, IDs::vuMeterIndex, true, &CanvasDesigns::vuMeters),
        designsKind (IDs::ANALYZER, IDs::analyzerIndex, false, &CanvasDesigns::analyzers),
        designsKind (IDs::KEYBOARD, IDs::keyboardIndex, true, &CanvasDesigns::keyboards),
        designsKind (IDs::DRUMPAD, IDs::drumIndex, true, &CanvasDesigns::drumPads),
        designsKind (IDs::MIDIMETER, IDs::midiMeterIndex, true, &CanvasDesigns::midiMeters),
        designsKind (IDs::VENDORBUTTON, IDs::vendorButtonIndex, true, &CanvasDesigns::vendorButtons),
        designsKind (IDs::STATICIMAGE, IDs::staticImageIndex, true, &CanvasDesigns::staticImages),
        designsKind (IDs::GranularVisual, {}, false, &CanvasDesigns::granularVisuals),
        designsKind (IDs::TABBEDCONTAINER, IDs::tabbedContainerIndex, false,
                     &CanvasDesigns::tabbedContainers),
        designsKind (IDs::PanelContainer, IDs::index, false, &CanvasDesigns::panelContainers),
        designsKind (IDs::PluginToolbar, IDs::toolbarIndex, true, &CanvasDesigns::pluginToolbars),
        designsKind (IDs::LED, IDs::ledIndex, true, &CanvasDesigns::leds),
        designsKind (IDs::StepSequencer, {}, false, &CanvasDesigns::stepSequencers),
        designsKind (IDs::PatternGrid, {}, false, &CanvasDesigns::patternGrids),
        designsKind (IDs::PanelSwitcher, {}, false, &CanvasDesigns::panelSwitchers),
    };
    return kinds;
}

// Finds the table entry by exact type name. An unknown type throws instead of returning null,
// because callers use the reference at once; alternative spellings such as IDs::Led are not in the
// table and would throw.
const DesignsKind& designsKindOf (const juce::Identifier& type)
{
    for (const auto& kind : designsKinds())
        if (kind.type == type)
            return kind;

    throw std::logic_error ("no such kind");
}

/** The name the loader gives the fixture's node of that kind (compIndex c, kind index 0). */
juce::String designsExpectedName (const juce::Identifier& type, int c)
{
    // The trailing 0 is the kind index that the fixture's nodes end up with. The asset browser has
    // no index, so its name carries none.
    static const std::map<juce::String, juce::String> names{
        { "KNOB", "Knob0" },
        { "FADER", "Fader0" },
        { "BUTTON", "Button0" },
        { "DROPDOWN", "DropDown0" },
        { "LABEL", "Label0" },
        { "METER", "Meter0" },
        { "ASSETBROWSER", "Expansion Browser" },
        { "VUMETER", "VU Meter0" },
        { "ANALYZER", "Spectrum Analyzer0" },
        { "KEYBOARD", "Keyboard0" },
        { "DRUMPAD", "Drum Pad0" },
        { "MIDIMETER", "MidiMeter0" },
    };

    // LEDs stay out of the map because their name follows compIndex, not the kind index: c = 7
    // gives "LED7".
    if (type == IDs::LED)
        return "LED" + juce::String (c);

    // A kind missing from the map, such as a static image, is expected to have an empty component
    // name.
    const auto it = names.find (type.toString());
    return it != names.end() ? it->second : juce::String();
}

// Holds one blank project and at most one canvas on it. Tests create the canvas themselves with
// makeCanvas, since some need nodes in the tree beforehand or a canvas without a keyboard state.
class CanvasDesignsTest : public ::testing::Test
{
protected:
    void SetUp() override { freshProject(); }

    // Also called in the middle of a test, where a loop needs empty design lists for its next
    // case.
    void freshProject()
    {
        // The canvas goes first because its designs refer to nodes of the project that is replaced
        // below.
        canvas.reset();
        KUndoManager::getInstance()->clearUndoHistory();
        project = createBlankProjectRoot();
        // A ValueTree is a handle to shared data, so changes made through gui are changes to the
        // project itself.
        gui = project.getChildWithName (IDs::GUI);
    }

    void TearDown() override
    {
        canvas.reset();
        // The undo manager is shared by the whole process, so steps left here would show up in the
        // next test's canUndo.
        KUndoManager::getInstance()->clearUndoHistory();
    }

    void makeCanvas (bool withKeyboardState = true)
    {
        // The canvas gets a plain pointer to the keyboard state and does not own it, so the state
        // must outlive the canvas.
        canvas = std::make_unique<GUIView> (project, withKeyboardState ? &keyboardState : nullptr);
        canvas->setSize (800, 600);
    }

    CanvasDesigns& designs() { return canvas->getDesigns(); }

    /** Appends the node to the GUI node and loads it. */
    juce::ValueTree addAndLoad (juce::ValueTree node)
    {
        // The node must be in the tree before it is loaded. No undo manager is passed, so adding
        // it leaves no undo step. The returned handle shares its data with the caller's, which
        // lets a test read back what the loader wrote.
        gui.appendChild (node, nullptr);
        designs().loadNode (node);
        return node;
    }

    // Takes the number of component nodes plus one, so three nodes give 4. The result is unused as
    // long as the existing nodes are numbered from 1 without gaps.
    int nextCompIndex() const
    {
        int count = 0;

        for (const auto& child : gui)
            if (GUIView::isComponentNode (child))
                ++count;

        return count + 1;
    }

    bool isOnCanvas (const DesignWrapper* design) const
    {
        // isVisible reads the design's own flag, so the check works although the canvas has no
        // window; isShowing would need one.
        return design != nullptr && design->getParentComponent() == canvas.get() && design->isVisible();
    }

    /** One node of every kind (kind index 0) in the tree, the canvas made and each node loaded. */
    void loadOneOfEveryKind()
    {
        for (const auto& kind : designsKinds())
        {
            auto node = designsTestNode (kind.type, nextCompIndex());

            // Kinds without an index carry a null Identifier, which is not a valid property name
            // for setProperty.
            if (kind.indexProperty.isValid())
                node.setProperty (kind.indexProperty, 0, nullptr);

            gui.appendChild (node, nullptr);
        }

        makeCanvas();

        for (auto child : gui)
            designs().loadNode (child);
    }

    // Members are destroyed in reverse order, so the canvas, declared last, goes before the
    // keyboard state and the trees it uses.
    juce::MidiKeyboardState keyboardState;
    juce::ValueTree project, gui;
    std::unique_ptr<GUIView> canvas;
};
} // namespace

//==============================================================================
TEST_F (CanvasDesignsTest, OneDesignPerKindWithItsNameAndIndexAndLoadingAgainKeepsIt)
{
    // One node of every kind in the tree before the canvas is made; its kind index is 0.
    for (const auto& kind : designsKinds())
    {
        const auto c = nextCompIndex();
        auto node = designsTestNode (kind.type, c);

        // Kinds whose index is written on loading start with a wrong 9 that must turn into 0. The
        // others start with 0, since loading leaves their value alone. Both therefore end at 0 in
        // the check below.
        if (kind.indexProperty.isValid())
            node.setProperty (kind.indexProperty, kind.writesIndex ? 9 : 0, nullptr);

        gui.appendChild (node, nullptr);
    }

    makeCanvas();

    // The second pass loads nodes that already have designs. It has to find those designs, so the
    // counts below stay at 1 instead of reaching 2.
    for (int pass = 0; pass < 2; ++pass)
        for (auto child : gui)
            designs().loadNode (child);

    for (const auto& kind : designsKinds())
    {
        SCOPED_TRACE (kind.type.toString());
        const auto node = gui.getChildWithName (kind.type);

        ASSERT_EQ (kind.count (designs()), 1);
        auto* design = kind.at (designs(), 0);
        // Comparing ValueTrees tests whether both handles share the same data, not whether the
        // contents are equal, so a design built on a copy would fail here.
        EXPECT_TRUE (design->getNode() == node);
        EXPECT_TRUE (isOnCanvas (design));
        EXPECT_EQ (designs().findDesignForNode (node), design);
        EXPECT_EQ (design->getName(), designsExpectedName (kind.type, node[IDs::compIndex]));

        if (kind.indexProperty.isValid())
        {
            EXPECT_EQ ((int) node[kind.indexProperty], 0);
        }
    }

    int visited = 0;
    designs().forEachDesign ([&visited] (DesignWrapper&) { ++visited; });
    // Compares the walk with the table as a whole: a list that forEachDesign leaves out or visits
    // twice would change the total.
    EXPECT_EQ (visited, (int) designsKinds().size());
}

TEST_F (CanvasDesignsTest, TheDispatchAcceptsTheAlternativeTypeNamesAndSkipsOthers)
{
    makeCanvas();

    // The kind tells which list should grow, and hasLoader what the dispatch should answer. They
    // are separate because a type can be accepted and still yield no design, as VisualEQ does
    // here.
    struct Case
    {
        juce::Identifier type;
        juce::Identifier kind; // null: no design in this build
        bool hasLoader;
    };

    const Case cases[] = {
        { IDs::Led, IDs::LED, true },
        { IDs::TabbedContainer, IDs::TABBEDCONTAINER, true },
        { IDs::PANELCONTAINER, IDs::PanelContainer, true },
        { IDs::VisualEQ, {}, true },
        { IDs::GranularVisual, IDs::GranularVisual, true },
        { IDs::PluginToolbar, IDs::PluginToolbar, true },
        { IDs::LAYER, {}, false },
        { "SOMETHING", {}, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.type.toString());
        auto node = designsTestNode (c.type, nextCompIndex());
        EXPECT_EQ (CanvasDesigns::hasLoaderFor (node), c.hasLoader);

        // Designs pile up over the cases, so the check is on the difference made by this node and
        // not on a fixed total.
        int before = 0;
        designs().forEachDesign ([&before] (DesignWrapper&) { ++before; });
        addAndLoad (node);
        int after = 0;
        designs().forEachDesign ([&after] (DesignWrapper&) { ++after; });

        if (c.kind.isValid())
        {
            EXPECT_EQ (after, before + 1);
            // Exactly 1 holds because no two cases lead to the same kind; adding a second spelling
            // of a kind already listed would need another expected count.
            EXPECT_EQ (designsKindOf (c.kind).count (designs()), 1);
            EXPECT_NE (designs().findDesignForNode (node), nullptr);
        }
        else
        {
            EXPECT_EQ (after, before);
            // Looking up a node without a design must give null, also for a type that has a
            // loader.
            EXPECT_EQ (designs().findDesignForNode (node), nullptr);
        }
    }
}

TEST_F (CanvasDesignsTest, AKnobGetsTheNextIndexWhateverItsNodeSays)
{
    makeCanvas();
    // These two nodes already carry the indices they will get, 0 and 1, so the cases below start
    // with two knobs in the list.
    auto first = addAndLoad (designsTestNode (IDs::KNOB, 1, { { IDs::knobIndex, 0 } }));
    auto second = addAndLoad (designsTestNode (IDs::KNOB, 2, { { IDs::knobIndex, 1 } }));

    struct Case
    {
        const char* what;
        int knobIndex;
        bool sameCompIndexAsFirst;
    };

    // A stale index beyond the list, one copied from another knob, and a template of the first
    // knob pasted into its own project (same knobIndex and compIndex).
    const Case cases[] = { { "index beyond the list", 5, false },
                           { "copied from another knob", 1, false },
                           { "same numbers as the first knob", 0, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The size before loading is the index the new knob must get. It is 2, 3 and 4 over the
        // three cases, whatever index the node brings.
        const auto before = designs().knobs.size();
        // For the pasted template both numbers equal those of the first knob, so neither compIndex
        // nor knobIndex can tell the two nodes apart.
        const auto compIndex = c.sameCompIndexAsFirst ? (int) first[IDs::compIndex] : nextCompIndex();
        auto node = addAndLoad (designsTestNode (IDs::KNOB, compIndex, { { IDs::knobIndex, c.knobIndex } }));

        ASSERT_EQ (designs().knobs.size(), before + 1);
        EXPECT_EQ ((int) node[IDs::knobIndex], before);
        EXPECT_TRUE (designs().knobs.getLast()->getNode() == node);
        EXPECT_EQ (designs().knobs.getLast()->getName(), "Knob" + juce::String (before));
        // In the last case this passes only if the lookup goes by the node itself; a search by
        // number could return the first knob.
        EXPECT_EQ (designs().findDesignForNode (node), designs().knobs.getLast());
    }

    // The originals keep their designs and indices.
    EXPECT_EQ ((int) first[IDs::knobIndex], 0);
    EXPECT_EQ ((int) second[IDs::knobIndex], 1);
    // Loading nodes with clashing numbers must not attach an existing design to the newcomer.
    EXPECT_TRUE (designs().knobs[0]->getNode() == first);
    EXPECT_TRUE (designs().knobs[1]->getNode() == second);
}

TEST_F (CanvasDesignsTest, ACopyWithTheSameNumbersGetsItsOwnDesignInEveryKind)
{
    // A template pasted into its own project brings nodes equal to the ones already there.
    makeCanvas();

    for (const auto& kind : designsKinds())
    {
        SCOPED_TRACE (kind.type.toString());
        auto original = designsTestNode (kind.type, nextCompIndex());

        // The kind's list is still empty at this point, so the index set here is 0.
        if (kind.indexProperty.isValid())
            original.setProperty (kind.indexProperty, kind.count (designs()), nullptr);

        addAndLoad (original);
        ASSERT_EQ (kind.count (designs()), 1);

        // createCopy gives separate data with equal values, compIndex included, so the copy
        // differs from the original in identity alone.
        auto copy = addAndLoad (original.createCopy());

        ASSERT_EQ (kind.count (designs()), 2);
        EXPECT_TRUE (kind.at (designs(), 1)->getNode() == copy);
        EXPECT_TRUE (isOnCanvas (kind.at (designs(), 1)));
        // Both directions are checked, since a lookup by value would give the same design for the
        // original and the copy.
        EXPECT_EQ (designs().findDesignForNode (copy), kind.at (designs(), 1));
        EXPECT_EQ (designs().findDesignForNode (original), kind.at (designs(), 0));

        // The kinds left out here do not get an index from loading, so their copy keeps the same
        // number as the original and there is nothing to tell apart.
        if (kind.writesIndex)
        {
            EXPECT_EQ ((int) original[kind.indexProperty], 0);
            EXPECT_EQ ((int) copy[kind.indexProperty], 1);
        }
    }
}

TEST_F (CanvasDesignsTest, AnAnalyzerKeepsItsIndexAndAnLedIsNamedAfterItsCompIndex)
{
    makeCanvas();

    // The analyzer sits at position 0 in its list, yet the node keeps its 4 and the name is built
    // from that.
    auto analyzer = addAndLoad (designsTestNode (IDs::ANALYZER, 1, { { IDs::analyzerIndex, 4 } }));
    EXPECT_EQ ((int) analyzer[IDs::analyzerIndex], 4);
    ASSERT_EQ (designs().analyzers.size(), 1);
    EXPECT_EQ (designs().analyzers[0]->getName(), "Spectrum Analyzer4");

    // Three different numbers show which one is used where: the name takes compIndex 7, the stored
    // index 3 is replaced by list position 0.
    auto led = addAndLoad (designsTestNode (IDs::LED, 7, { { IDs::ledIndex, 3 } }));
    ASSERT_EQ (designs().leds.size(), 1);
    EXPECT_EQ (designs().leds[0]->getName(), "LED7");
    EXPECT_EQ ((int) led[IDs::ledIndex], 0);
}

TEST_F (CanvasDesignsTest, BrowsersAreNamedByTheirMode)
{
    makeCanvas();

    struct Case
    {
        juce::var mode; // void: no browserMode
        const char* name;
    };

    // The last entry fixes that the comparison is case-sensitive: "Preset" is not preset mode and
    // falls back to the expansion browser.
    const Case cases[] = {
        { {}, "Expansion Browser" },
        { "preset", "Preset Browser" },
        { "expansion", "Expansion Browser" },
        { "Preset", "Expansion Browser" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto node = designsTestNode (IDs::ASSETBROWSER, nextCompIndex());

        // For the void case the property stays absent, so this covers nodes that have no mode at
        // all.
        if (! c.mode.isVoid())
            node.setProperty (IDs::browserMode, c.mode, nullptr);

        addAndLoad (node);
        auto* browser = designs().assetBrowsers.getLast();
        ASSERT_TRUE (browser->getNode() == node);
        EXPECT_EQ (browser->getName(), c.name);
        // The expected flag is derived from the expected name, so the title and isPresetMode
        // cannot drift apart.
        EXPECT_EQ (browser->isPresetMode(), juce::String (c.name) == "Preset Browser");
    }
}

TEST_F (CanvasDesignsTest, NewDesignsStartInTheCanvasModes)
{
    struct Case
    {
        bool preview, test;
    };

    for (const auto& c :
         { Case{ false, false }, Case{ true, false }, Case{ false, true }, Case{ true, true } })
    {
        SCOPED_TRACE ("preview " + juce::String ((int) c.preview) + ", test " + juce::String ((int) c.test));
        // Without a new project, index 0 below would still be the design of the previous case and
        // not the one just created.
        freshProject();
        makeCanvas();
        // The modes are set while the canvas is empty, so a design can only get them at the time
        // it is loaded.
        canvas->setPreviewMode (c.preview);
        canvas->setTestMode (c.test);

        addAndLoad (designsTestNode (IDs::StepSequencer, 1));
        addAndLoad (designsTestNode (IDs::PatternGrid, 2));
        addAndLoad (designsTestNode (IDs::TABBEDCONTAINER, 3, { { IDs::tabbedContainerIndex, 0 } }));
        addAndLoad (designsTestNode (IDs::ASSETBROWSER, 4));

        // Test mode makes the containers and sequencers live too.
        EXPECT_EQ (designs().stepSequencers[0]->isLiveMode(), c.preview || c.test);
        EXPECT_EQ (designs().patternGrids[0]->isLiveMode(), c.preview || c.test);
        EXPECT_EQ (designs().tabbedContainers[0]->isLiveMode(), c.preview || c.test);
        EXPECT_EQ (designs().assetBrowsers[0]->isInteractive(), c.preview || c.test);
    }
}

TEST_F (CanvasDesignsTest, TheModeSettersPutEveryKindInItsLiveAndTestMode)
{
    // The designs exist before the modes change, the opposite order to
    // NewDesignsStartInTheCanvasModes, so the setters themselves must reach them.
    loadOneOfEveryKind();

    struct Case
    {
        bool preview, test;
    };

    // In the designer's order, preview first; test mode is left both with and without preview.
    for (const auto& c : { Case{ false, true }, Case{ true, true }, Case{ true, false }, Case{ false, false },
                           Case{ false, true }, Case{ false, false } })
    {
        SCOPED_TRACE ("preview " + juce::String ((int) c.preview) + ", test " + juce::String ((int) c.test));
        canvas->setPreviewMode (c.preview);
        // Called after the preview setter, so it must not undo what that did: with preview on and
        // test off, a knob has to remain live although this call passes false.
        canvas->setTestMode (c.test);

        for (const auto& kind : designsKinds())
        {
            SCOPED_TRACE (kind.type.toString());
            auto* design = kind.at (designs(), 0);
            const auto& type = kind.type;

            // Test mode leaves the meters and vendor buttons as preview set them; the toolbar
            // keeps its behaviour in every mode; the browser and analyzer have modes of their own.
            const auto previewOnly = type == IDs::METER || type == IDs::VUMETER || type == IDs::MIDIMETER ||
                                     type == IDs::VENDORBUTTON || type == IDs::PanelSwitcher;
            // With preview off and test on, for example, a knob is live, a meter is not, and the
            // toolbar is not. With preview on and test off, the knob and the meter are live and
            // the toolbar still is not.
            const auto live = type == IDs::PluginToolbar || type == IDs::ASSETBROWSER ? false
                              : previewOnly                                           ? c.preview
                                                                                      : c.preview || c.test;

            // The analyzer's isLiveMode is left unchecked; its state is compared through
            // isPreviewMode after the loop.
            if (type != IDs::ANALYZER)
            {
                EXPECT_EQ (design->isLiveMode(), live);
            }

            const auto takesTestMode =
                type == IDs::DROPDOWN || type == IDs::ANALYZER || type == IDs::PanelSwitcher;
            // For kinds outside this group the expected value is false even while the canvas is in
            // test mode.
            EXPECT_EQ (design->isTestMode(), takesTestMode && c.test);
        }

        auto* analyzer = designs().analyzers[0];
        EXPECT_EQ (analyzer->isPreviewMode(), c.preview);
        // The browser was expected to report isLiveMode false above in each mode; whether it
        // reacts to the user shows here instead.
        EXPECT_EQ (designs().assetBrowsers[0]->isInteractive(), c.preview || c.test);
        EXPECT_EQ (designs().granularVisuals[0]->isLocked(), c.preview || c.test);
    }
}

TEST_F (CanvasDesignsTest, RemovingADesignRenumbersTheRestOfItsKind)
{
    makeCanvas();

    // Mixes the three ways of indexing: kinds numbered on loading (knob, LED), kinds that keep
    // their node's number on loading (analyzer and the containers), and kinds without an index.
    for (const auto& type : { IDs::KNOB, IDs::ANALYZER, IDs::TABBEDCONTAINER, IDs::PanelContainer, IDs::LED,
                              IDs::ASSETBROWSER, IDs::StepSequencer })
    {
        SCOPED_TRACE (type.toString());
        const auto& kind = designsKindOf (type);
        std::vector<juce::ValueTree> nodes;

        for (int i = 0; i < 3; ++i)
        {
            auto node = designsTestNode (type, nextCompIndex());

            if (kind.indexProperty.isValid())
                node.setProperty (kind.indexProperty, i, nullptr);

            nodes.push_back (addAndLoad (node));
        }

        ASSERT_EQ (kind.count (designs()), 3);
        // A SafePointer turns null when its component is deleted, which shows that removal
        // destroys the design and does not merely take it out of the list.
        juce::Component::SafePointer<DesignWrapper> removed (kind.at (designs(), 1));
        // Starts from an empty history, so the canUndo check at the end of the loop reflects the
        // removal alone.
        KUndoManager::getInstance()->clearUndoHistory();

        // The node leaves the tree first, so the design has to be found for a node that no longer
        // has a parent.
        gui.removeChild (nodes[1], nullptr);
        designs().removeDesignForNode (nodes[1]);

        EXPECT_EQ (removed.getComponent(), nullptr);
        ASSERT_EQ (kind.count (designs()), 2);
        EXPECT_TRUE (kind.at (designs(), 0)->getNode() == nodes[0]);
        EXPECT_TRUE (kind.at (designs(), 1)->getNode() == nodes[2]);

        if (kind.indexProperty.isValid())
        {
            // Indices 0, 1, 2 lose the middle one: the first node keeps 0 and the last moves from
            // 2 to 1, matching its new place in the list.
            EXPECT_EQ ((int) nodes[0][kind.indexProperty], 0);
            EXPECT_EQ ((int) nodes[2][kind.indexProperty], 1);
        }

        // Removing it again, or a node that never had a design, changes nothing.
        designs().removeDesignForNode (nodes[1]);
        designs().removeDesignForNode (designsTestNode (type, 99));
        EXPECT_EQ (kind.count (designs()), 2);

        // The renumbering is no undo step of its own.
        EXPECT_FALSE (KUndoManager::getInstance()->canUndo());
    }
}

TEST_F (CanvasDesignsTest, EachKnobHasItsOwnStandardLookAndFeelForItsLifetime)
{
    makeCanvas (false); // no keyboard state given: the keyboard designs still get one
    auto first = addAndLoad (designsTestNode (IDs::KNOB, 1));
    addAndLoad (designsTestNode (IDs::KNOB, 2));
    addAndLoad (designsTestNode (IDs::KEYBOARD, 3));
    addAndLoad (designsTestNode (IDs::DRUMPAD, 4));
    addAndLoad (designsTestNode (IDs::MIDIMETER, 5));

    auto& a = designs().knobs[0]->getLookAndFeel();
    auto& b = designs().knobs[1]->getLookAndFeel();
    // A component without a look and feel of its own returns its parent's or the default one,
    // which would be the same object for both knobs.
    EXPECT_NE (&a, &b);
    // typeid on a reference gives the object's actual class, so a class derived from
    // LookAndFeel_V4 would fail.
    EXPECT_TRUE (typeid (a) == typeid (juce::LookAndFeel_V4));
    EXPECT_TRUE (typeid (b) == typeid (juce::LookAndFeel_V4));
    // The three kinds that play or show notes must load even though the canvas was given a null
    // keyboard state.
    EXPECT_EQ (designs().keyboards.size() + designs().drumPads.size() + designs().midiMeters.size(), 3);

    gui.removeChild (first, nullptr);
    // The reference a was taken from this knob and must not be used after this point.
    designs().removeDesignForNode (first);
    ASSERT_EQ (designs().knobs.size(), 1);
    // The other knob has to keep working once its neighbour is gone, which a shared look and feel
    // owned by the first would break.
    designs().knobs[0]->repaint();

    designs().clearAllButVisualEQsAndPanelSwitchers();
    EXPECT_TRUE (designs().knobs.isEmpty());
}

TEST_F (CanvasDesignsTest, ClearingKeepsOnlyThePanelSwitchers)
{
    loadOneOfEveryKind();

    designs().clearAllButVisualEQsAndPanelSwitchers();

    // The type name is added to the failure message because this loop sets no trace of its own.
    for (const auto& kind : designsKinds())
        EXPECT_EQ (kind.count (designs()), kind.type == IDs::PanelSwitcher ? 1 : 0) << kind.type.toString();
}

//==============================================================================
namespace
{
// Collects the compIndex of each duplicate request, so a test can check both the number of
// requests and their content.
struct BrowserDuplicateRecorder : KExpansionBrowserDesign::Listener
{
    void duplicateRequested (int compIndex) override { duplicates.push_back (compIndex); }
    std::vector<int> duplicates;
};

// Builds a browser design directly on a node, with no canvas around it, so its own menu, bounds
// and painting can be checked alone.
struct BrowserDesignFixture
{
    explicit BrowserDesignFixture (juce::var mode = {})
    {
        KUndoManager::getInstance()->clearUndoHistory();
        // compIndex 3 would put the node at x 30; the line below replaces that with 20, while y
        // stays at the default 10.
        node = designsTestNode (IDs::ASSETBROWSER, 3);
        node.setProperty (IDs::x, 20, nullptr);
        node.setProperty (IDs::w, 200, nullptr);
        node.setProperty (IDs::h, 120, nullptr);

        if (! mode.isVoid())
            node.setProperty (IDs::browserMode, mode, nullptr);

        gui.appendChild (node, nullptr);
        design = std::make_unique<MenuRecording<KExpansionBrowserDesign>> (node);
    }

    // The tree is declared before the design, so the design is destroyed first, while its node
    // still exists.
    juce::ValueTree gui{ IDs::GUI };
    juce::ValueTree node;
    std::unique_ptr<MenuRecording<KExpansionBrowserDesign>> design;
};
} // namespace

TEST (KExpansionBrowserDesignTest, MenuIsNamedAfterTheModeAndDuplicateAsksTheListeners)
{
    struct Case
    {
        juce::var mode;
        const char* kind;
    };

    for (const auto& c : { Case{ {}, "Expansion Browser" }, Case{ "preset", "Preset Browser" },
                           Case{ "Preset", "Expansion Browser" } })
    {
        SCOPED_TRACE (c.kind);
        BrowserDesignFixture f (c.mode);
        const juce::String kind (c.kind);

        EXPECT_EQ (f.design->getBrowserTitle(), kind);
        // The texts are joined with "|", the heading first, so this one comparison covers wording,
        // order and the absence of other items.
        EXPECT_EQ (menuItemTexts (f.design->buildMenuForOpening()), kind + " Actions:|Duplicate|Remove");

        BrowserDuplicateRecorder recorder;
        f.design->addListener (&recorder);
        // The result is passed in directly, as if the item had been chosen, so no popup has to
        // open.
        f.design->handleMenuResult (DesignWrapper::duplicateResult);
        // One entry with the node's compIndex: a request sent twice would give { 3, 3 }.
        EXPECT_EQ (recorder.duplicates, std::vector<int> ({ 3 }));
        // The recorder is declared after the fixture and so is destroyed before it; without this
        // call the design would be left with a dangling listener.
        f.design->removeListener (&recorder);
    }

    // The menu follows a change of mode at its next opening.
    BrowserDesignFixture f;
    f.node.setProperty (IDs::browserMode, "preset", nullptr);
    EXPECT_EQ (menuItemTexts (f.design->buildMenuForOpening()), "Preset Browser Actions:|Duplicate|Remove");
}

TEST (KExpansionBrowserDesignTest, RemoveOffACanvasIsOneUndoableStep)
{
    BrowserDesignFixture f;
    // With no canvas to carry out the removal, the design itself has to take its node out of the
    // tree.
    f.design->handleMenuResult (DesignWrapper::removeResult);

    EXPECT_FALSE (f.node.getParent().isValid());
    auto* undo = KUndoManager::getInstance();
    ASSERT_TRUE (undo->canUndo());
    EXPECT_EQ (undo->getUndoDescription(), "Remove Preset Browser");

    undoLastTransaction();
    // Undo must put the same node back under its old parent, not an equal copy elsewhere.
    EXPECT_TRUE (f.node.getParent() == f.gui);
    // The history still holds steps that refer to this fixture's tree, and this test has no
    // TearDown to clear them.
    undo->clearUndoHistory();
}

TEST (KExpansionBrowserDesignTest, TakesItsBoundsFromTheNodeAndPaintsAFramedTitle)
{
    BrowserDesignFixture f;
    EXPECT_EQ (f.design->getBounds(), juce::Rectangle<int> (20, 10, 200, 120));

    // A property change alone must move the component; nothing is loaded again in between.
    f.node.setProperty (IDs::x, 40, nullptr);
    f.node.setProperty (IDs::h, 90, nullptr);
    EXPECT_EQ (f.design->getBounds(), juce::Rectangle<int> (40, 10, 200, 90));

    // At scale 1 a snapshot pixel matches a component coordinate, so (100, 70) is a point inside
    // the area that is now 200 by 90.
    const auto snapshot = f.design->createComponentSnapshot (f.design->getLocalBounds(), true, 1.0f);
    // The body colour below the title, and white text within the title band.
    EXPECT_EQ (snapshot.getPixelAt (100, 70).getARGB(), 0xff555555u);
    bool brightTitle = false;

    // Where the glyphs fall depends on the font, so the whole band is searched, stopping at the
    // first hit. The body grey 0x55 has a brightness of 85 / 255, about 0.33, so it cannot pass
    // the 0.8 limit by itself.
    for (int x = 0; x < 200 && ! brightTitle; ++x)
        for (int y = 8; y < 24 && ! brightTitle; ++y)
            brightTitle = snapshot.getPixelAt (x, y).getBrightness() > 0.8f;

    EXPECT_TRUE (brightTitle);

    f.design->setInteractive (true);
    EXPECT_TRUE (f.design->isInteractive());
    f.design->setInteractive (false);
    EXPECT_FALSE (f.design->isInteractive());
}

//==============================================================================
namespace
{
/** A temporary folder holding the named expansions, written by an expansion manager. */
struct ExpansionsFolderFixture
{
    explicit ExpansionsFolderFixture (int count)
    {
        folder.createDirectory();
        // The writer lives only inside this constructor; a browser under test gets just the folder
        // and has to read the expansions from disk.
        ExpansionManager writer;
        writer.setExpansionsFolder (folder);

        for (int i = 1; i <= count; ++i)
        {
            // Padding makes alphabetical order match the numbers: "Pack 10" follows "Pack 09",
            // whereas plain "Pack 10" would sort before "Pack 2".
            const auto name = "Pack " + juce::String (i).paddedLeft ('0', 2);
            // EXPECT and not ASSERT, because ASSERT returns from the function and cannot be used
            // in a constructor.
            EXPECT_NE (writer.createExpansion (name, "Author", "1.0", name + " sounds", {}, {}, {}), nullptr);
        }
    }

    // Runs also when an assertion ends the test early, so no folder is left behind. Deleting root
    // takes the expansions folder with it.
    ~ExpansionsFolderFixture() { root.deleteRecursively(); }

    // Must be declared before folder, whose initializer uses it. The name is one not yet in use,
    // so runs side by side do not share files.
    juce::File root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getNonexistentChildFile ("kavrino-browser-design", "");
    juce::File folder = root.getChildFile ("Expansions");
};

// Cards that do not fit still exist but are hidden, so this count can be lower than getNumCards.
int countVisibleCards (const KExpansionBrowserDesign& design)
{
    int visible = 0;

    for (int i = 0; i < design.getNumCards(); ++i)
        visible += design.getCard (i)->isVisible() ? 1 : 0;

    return visible;
}
} // namespace

TEST_F (CanvasDesignsTest, BrowserListsAsManyExpansionCardsAsFitAndTheBarSpansThem)
{
    ExpansionsFolderFixture expansions (12);
    makeCanvas();
    addAndLoad (designsTestNode (IDs::ASSETBROWSER, 1, { { IDs::w, 300 }, { IDs::h, 400 } }));
    auto* browser = designs().assetBrowsers.getFirst();
    browser->setExpansionsFolder (expansions.folder);

    // 400 - 16 margin - 30 title leaves 354 pixels: eight rows of 40.
    ASSERT_EQ (browser->getNumCards(), 12);
    // 354 / 40 is 8.85, and the part row is not shown, so eight of the twelve cards are visible.
    EXPECT_EQ (countVisibleCards (*browser), 8);

    // Makes sure that the visible eight are the first ones, which the count alone would not tell.
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE (browser->getCard (i)->isVisible()) << i;

    auto* first = browser->getCard (0);
    EXPECT_EQ (first->getButtonText(), "Pack 01");
    EXPECT_EQ (first->getTooltip(), "Pack 01 sounds");
    // Inside the margin, under the title, left of the 16-pixel bar.
    EXPECT_EQ (first->getBounds(), juce::Rectangle<int> (10, 40, 264, 36));
    // Rows start at 38 (8 margin + 30 title) and the card sits 2 pixels inside its 40-pixel row:
    // 38 + 2 = 40 for the first, 78 + 2 = 80 for the second.
    EXPECT_EQ (browser->getCard (1)->getY(), 80);

    const auto& bar = browser->getScrollBar();
    EXPECT_TRUE (bar.isVisible());
    // The bar ends at the 8-pixel margin: 300 - 8 - 16 = 276 across, and 38 + 354 = 392 = 400 - 8
    // down.
    EXPECT_EQ (bar.getBounds(), juce::Rectangle<int> (276, 38, 16, 354));
    // The range counts cards, not pixels: 12 in total, a window of 8, starting at card 0.
    EXPECT_EQ (bar.getMaximumRangeLimit(), 12.0);
    EXPECT_EQ (bar.getCurrentRangeStart(), 0.0);
    EXPECT_EQ (bar.getCurrentRangeSize(), 8.0);
    EXPECT_FALSE (takesClicks (const_cast<juce::ScrollBar&> (bar)));

    // Live, the cards take the mouse; the bar never does.
    canvas->setPreviewMode (true);
    EXPECT_TRUE (takesClicks (*browser->getCard (0)));
    EXPECT_FALSE (takesClicks (const_cast<juce::ScrollBar&> (bar)));
}

TEST_F (CanvasDesignsTest, BrowserModeSwitchRebuildsTheCardsInTheSameControl)
{
    struct Case
    {
        const char* mode;
        int cards;
        bool barVisible;
    };

    ExpansionsFolderFixture expansions (3);
    makeCanvas();
    auto node = addAndLoad (designsTestNode (IDs::ASSETBROWSER, 1, { { IDs::w, 300 }, { IDs::h, 400 } }));
    auto* browser = designs().assetBrowsers.getFirst();
    browser->setExpansionsFolder (expansions.folder);

    // Only the exact "preset" leaves the list; every switch keeps the control itself.
    for (const auto& c : { Case{ "preset", 0, false }, Case{ "Preset", 3, true }, Case{ "preset", 0, false },
                           Case{ "expansion", 3, true } })
    {
        SCOPED_TRACE (c.mode);
        // Setting the property is enough to switch; the node is not loaded again, so the design
        // has to listen to it.
        node.setProperty (IDs::browserMode, c.mode, nullptr);
        ASSERT_EQ (designs().assetBrowsers.size(), 1);
        EXPECT_EQ (designs().assetBrowsers.getFirst(), browser);
        EXPECT_EQ (browser->getNumCards(), c.cards);
        EXPECT_EQ (countVisibleCards (*browser), c.cards);
        // Visibility goes with the mode, not with need: three cards fit easily in this height and
        // the bar is still shown.
        EXPECT_EQ (browser->getScrollBar().isVisible(), c.barVisible);
    }

    // A folder without expansions drops the cards.
    browser->setExpansionsFolder (expansions.root.getChildFile ("Missing"));
    EXPECT_EQ (browser->getNumCards(), 0);
}

TEST_F (CanvasDesignsTest, BrowserMenuOnACanvasHoldsOnlyDuplicateAndRemove)
{
    makeCanvas();
    addAndLoad (designsTestNode (IDs::ASSETBROWSER, 1, { { IDs::browserMode, "preset" } }));
    // A layer is present so that layer entries would have something to offer; the expected text
    // shows that the menu has none.
    canvas->addLayer ("Browsers");
    ASSERT_EQ (canvas->countLayers(), 1);
    auto* browser = designs().assetBrowsers.getFirst();

    EXPECT_EQ (menuItemTexts (browser->buildMenuForOpening()), "Preset Browser Actions:|Duplicate|Remove");
}

TEST_F (CanvasDesignsTest, BrowserRightClickOpensTheMenuAndSelectsNothing)
{
    makeCanvas();
    addAndLoad (designsTestNode (IDs::ASSETBROWSER, 1, { { IDs::w, 300 }, { IDs::h, 200 } }));
    auto* browser = designs().assetBrowsers.getFirst();

    for (const bool live : { false, true })
    {
        SCOPED_TRACE (live ? "live" : "designing");
        canvas->setPreviewMode (live);
        browser->mouseDown (pressAt (*browser, { 150.0f, 100.0f }, rightButton));
        // dismissAllActiveMenus returns true if a menu was open, so it proves that the click
        // opened one and also closes it before the next pass.
        EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
        EXPECT_EQ (canvas->getNumSelectedComponents(), 0);
        EXPECT_FALSE (canvas->isComponentSelected (1));
    }

    // A left press while designing does select it.
    canvas->setPreviewMode (false);
    // The same point with the left button, so the button is what decides between selecting and
    // opening the menu.
    browser->mouseDown (pressAt (*browser, { 150.0f, 100.0f }));
    browser->mouseUp (pressAt (*browser, { 150.0f, 100.0f }));
    EXPECT_TRUE (canvas->isComponentSelected (1));
}

TEST_F (CanvasDesignsTest, BrowserStillDragWritesNothingAndAResizeWritesItsBounds)
{
    struct Case
    {
        const char* name;
        juce::Point<float> press, release;
        juce::Rectangle<int> expected;
    };

    // Starting from (10, 10, 300, 200): the corner drag of (30, 20) adds to the size, giving 330
    // by 220. Pulling the left edge by -8 moves x to 2 and widens to 308, so the right edge stays
    // at 310. The interior drag of (20, 30) moves the origin to (30, 40).
    const Case cases[] = {
        { "still drag", { 150.0f, 100.0f }, { 150.0f, 100.0f }, { 10, 10, 300, 200 } },
        { "bottom-right corner", { 298.0f, 198.0f }, { 328.0f, 218.0f }, { 10, 10, 330, 220 } },
        { "left edge", { 2.0f, 100.0f }, { -6.0f, 100.0f }, { 2, 10, 308, 200 } },
        { "interior move", { 150.0f, 100.0f }, { 170.0f, 130.0f }, { 30, 40, 300, 200 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        freshProject();
        makeCanvas();
        auto node = addAndLoad (designsTestNode (IDs::ASSETBROWSER, 1, { { IDs::w, 300 }, { IDs::h, 200 } }));
        auto* browser = designs().assetBrowsers.getFirst();

        // Counts changes to the four bounds properties; others are ignored, since selecting the
        // design may touch them.
        struct Writes : juce::ValueTree::Listener
        {
            void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& p) override
            {
                if (p == IDs::x || p == IDs::y || p == IDs::w || p == IDs::h)
                    ++count;
            }
            int count = 0;
        } writes;
        // Attached after loading, so whatever the loader wrote is not counted.
        node.addListener (&writes);

        browser->mouseDown (pressAt (*browser, c.press));
        browser->mouseDrag (mouseEvent (*browser, c.release, c.press));
        browser->mouseUp (mouseEvent (*browser, c.release, c.press));
        // The listener is a local object and must be detached before it goes out of scope.
        node.removeListener (&writes);

        EXPECT_EQ (getNodeBounds (node), c.expected);
        // The component and its node are checked separately, because a drag has to keep them in
        // step.
        EXPECT_EQ (browser->getBounds(), c.expected);
        // Holds both ways: a press and release at one point must write nothing, and a real drag
        // must write something.
        EXPECT_EQ (writes.count == 0, c.press == c.release);
    }
}

TEST (KExpansionBrowserDesignTest, ExpansionsFolderIsSearchedFromTheStartAndSixParents)
{
    const auto root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getNonexistentChildFile ("kavrino-expansions-search", "");
    // root/l6/l5/l4/l3/l2/l1/start: start and its six nearest parents are searched.
    auto start = root;

    for (const auto* level : { "l6", "l5", "l4", "l3", "l2", "l1", "start" })
        start = start.getChildFile (level);

    ASSERT_TRUE (start.createDirectory());

    struct Case
    {
        const char* name;
        std::vector<juce::File> folders;
        juce::File expected;
    };

    // The chain from start upwards is l1, l2, l3, l4, l5, l6, so the sixth parent is l6 and root
    // is the seventh.
    const auto sixth = start.getParentDirectory()
                           .getParentDirectory()
                           .getParentDirectory()
                           .getParentDirectory()
                           .getParentDirectory()
                           .getParentDirectory();
    // The expected answer when nothing is found within reach.
    const auto user = getUserExpansionsFolder ("Kavrino", {});

    // Two orders are tested: at one level "Expansions" beats "Assets/Expansions", but a nearer
    // level beats a farther one, even if the nearer has just the Assets form.
    const Case cases[] = {
        { "beside the program", { start.getChildFile ("Expansions") }, start.getChildFile ("Expansions") },
        { "in Assets",
          { start.getChildFile ("Assets/Expansions") },
          start.getChildFile ("Assets/Expansions") },
        { "Expansions before Assets/Expansions",
          { start.getChildFile ("Assets/Expansions"), start.getChildFile ("Expansions") },
          start.getChildFile ("Expansions") },
        { "the nearer one wins",
          { sixth.getChildFile ("Expansions"),
            start.getParentDirectory().getChildFile ("Assets/Expansions") },
          start.getParentDirectory().getChildFile ("Assets/Expansions") },
        { "sixth parent", { sixth.getChildFile ("Expansions") }, sixth.getChildFile ("Expansions") },
        { "seventh parent is too far", { root.getChildFile ("Expansions") }, user },
        { "nothing near", {}, user },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        for (const auto& folder : c.folders)
            ASSERT_TRUE (folder.createDirectory());

        EXPECT_EQ (KExpansionBrowserDesign::findExpansionsFolder (start), c.expected);

        // Removes the folders so the next case does not find them. The emptied Assets folder
        // stays, and the later cases rely on it not counting as a match.
        for (const auto& folder : c.folders)
            folder.deleteRecursively();
    }

    root.deleteRecursively();
}

TEST_F (CanvasDesignsTest, BrowserInPresetModeHostsOnePresetBrowserAcrossModeSwitches)
{
    // A parent component that offers an instrument to the browsers inside it. It owns the
    // parameters and hands out a plain pointer, so it must outlive the designs that use them.
    struct InstrumentHost : juce::Component, KExpansionBrowserDesign::InstrumentOwner
    {
        explicit InstrumentHost (juce::ValueTree instrument)
            : parameters (instrument)
        {
        }
        InstrumentParameters* getBrowsedInstrument() override { return &parameters; }
        InstrumentParameters parameters;
    };

    // Without an owner of the instrument the placeholder stays.
    makeCanvas();
    addAndLoad (designsTestNode (IDs::ASSETBROWSER, 1, { { IDs::browserMode, "preset" } }));
    EXPECT_EQ (designs().assetBrowsers.getFirst()->getPresetBrowser(), nullptr);

    freshProject();
    // Comes after freshProject, so the parameters belong to the new project's instrument node and
    // not to the discarded one.
    InstrumentHost host (project.getChildWithName (IDs::INSTRUMENT));
    host.setSize (800, 600);
    makeCanvas();
    // The canvas is placed inside the host before the node is loaded, so the owner is already
    // among the browser's parents when preset mode starts.
    host.addAndMakeVisible (*canvas);
    ExpansionsFolderFixture expansions (2);
    auto node = addAndLoad (designsTestNode (
        IDs::ASSETBROWSER, 1, { { IDs::browserMode, "preset" }, { IDs::w, 300 }, { IDs::h, 200 } }));
    auto* browser = designs().assetBrowsers.getFirst();
    browser->setExpansionsFolder (expansions.folder);

    auto* hosted = browser->getPresetBrowser();
    ASSERT_NE (hosted, nullptr);
    EXPECT_TRUE (hosted->isVisible());
    // The hosted browser fills the design inside a 2-pixel frame: 300 - 4 = 296 and 200 - 4 = 196.
    EXPECT_EQ (hosted->getBounds(), juce::Rectangle<int> (2, 2, 296, 196));
    EXPECT_EQ (browser->getNumCards(), 0);
    // While designing, clicks must reach the design itself so it can be selected and dragged;
    // preview mode hands them to the hosted browser.
    EXPECT_FALSE (takesClicks (*hosted));
    canvas->setPreviewMode (true);
    EXPECT_TRUE (takesClicks (*hosted));

    // Leaving preset mode hides the browser and brings the cards back; returning shows the same one.
    node.setProperty (IDs::browserMode, "expansion", nullptr);
    EXPECT_EQ (browser->getPresetBrowser(), hosted);
    EXPECT_FALSE (hosted->isVisible());
    // The folder was set while preset mode was active, yet its two expansions appear as soon as
    // the mode changes.
    EXPECT_EQ (browser->getNumCards(), 2);

    node.setProperty (IDs::browserMode, "preset", nullptr);
    EXPECT_EQ (browser->getPresetBrowser(), hosted);
    EXPECT_TRUE (hosted->isVisible());
    EXPECT_EQ (browser->getNumCards(), 0);

    // The browser works on the host's instrument, which must outlive it.
    canvas.reset();
}
