/*
 * Drives GUIRenderer through node trees and checks the controls, breadcrumbs, bounds and pixels
 * that come out. Nodes go into the fixture's gui tree before build(), because build() writes that
 * tree to the bundle, where the processor reads it. Later edits therefore go to
 * processor->getGuiState() and are followed by rebuild(). controlFor() finds a control by its
 * node's index among the root's children, so the order of the add() calls matters. Three plain
 * tests need no renderer: they check the breadcrumb file, the granular rules and the link ids
 * directly.
 */
#include "ExportGranularVisualComponent.h"
#include "GUIRendererTestFixtures.h"

#include "GUI/GuiLayoutTree.h"
#include "GUI/KKnob.h"
#include "Parameters/GranularVisualNames.h"
#include "Parameters/ParameterTables.h"

using namespace GUIRendererTestFixtures;

namespace
{
/** The breadcrumb messages written since the mark, without their time stamps. */
struct BreadcrumbMark
{
    // The file size in bytes when the mark is made. The log is appended to, so whatever lies past
    // this offset was written later.
    juce::int64 start = getExportCrashBreadcrumbFile().getSize();

    // Reads the whole log, skips the bytes before the mark and splits the rest into lines. Each
    // line loses everything up to and including its first " - ", so a line ending in " - second"
    // gives "second". A line without that separator would give an empty message.
    juce::StringArray messagesSince() const
    {
        juce::MemoryBlock block;
        getExportCrashBreadcrumbFile().loadFileAsData (block);
        // The offset is applied to the raw bytes before decoding, since getSize() counts bytes and
        // not characters.
        const auto text = juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + start,
                                                  (int) ((juce::int64) block.getSize() - start));
        juce::StringArray messages;
        // Splitting at "\n" leaves a "\r" on each line and an empty token after the last one; both
        // are dropped below. The empty quote set keeps a quotation mark in a message from joining
        // lines.
        for (const auto& line : juce::StringArray::fromTokens (text, "\n", ""))
            if (line.isNotEmpty())
                messages.add (line.fromFirstOccurrenceOf (" - ", false, false).trimCharactersAtEnd ("\r"));
        return messages;
    }
};

// Calls paint() directly, so child components are not drawn and the pixels are the renderer's own
// background. The renderer needs a size first, as the image takes its width and height from it.
juce::Image paintRenderer (GUIRenderer& renderer)
{
    juce::Image image (juce::Image::ARGB, renderer.getWidth(), renderer.getHeight(), true);
    juce::Graphics g (image);
    renderer.paint (g);
    return image;
}
} // namespace

// The nodes are added out of pass order on purpose: Tabs stands at index 4 but must be reported
// first. Within a pass the order of the tree is kept, so PanelContainer comes before panel. A node
// gets its breadcrumb even when no control follows.
TEST_F (RendererFixture, DispatchRunsTabsThenPanelsThenTheRestWithOneBreadcrumbPerNode)
{
    add (node ("LABEL", { { "x", 1 } }));
    add (node ("PanelContainer", {}));
    add (node ("knob", {})); // another letter case: passes the last pass, creates nothing
    add (node ("GranularCloud", {}));
    add (node ("Tabs", {}));
    add (node ("KNOB", {}));
    add (node ("panel", {}));
    add (node ("SOMETHING", {}));
    add (node ("STATICIMAGE",
               { { "componentType", "Granular_Visual" }, { "authorExplicitGranularVisual", true } }));

    // Taken right before build(), so that lines left in the log by earlier tests are not counted.
    BreadcrumbMark mark;
    build();

    // The comparison covers order, letter case and number of messages. The skip line comes after
    // the one for GranularCloud because the permission is checked once the node has been
    // announced.
    const juce::StringArray expected{
        "GUIRenderer Constructor Starting",
        "Creating preset browser",
        "Creating expansion browser",
        "Creating component of type: Tabs",
        "Creating component of type: PanelContainer",
        "Creating component of type: panel",
        "Creating component of type: LABEL",
        "Creating component of type: knob",
        "Creating component of type: GranularCloud",
        "Skipping unowned granular visual export",
        "Creating component of type: KNOB",
        "Creating component of type: SOMETHING",
        "Creating component of type: STATICIMAGE",
        "GUIRenderer Constructor Finished",
    };
    EXPECT_EQ (mark.messagesSince(), expected);

    // Only the tabs, the panel, the label, the upper-case knob and the owned granular view became
    // controls.
    ASSERT_EQ (GUIRendererTestAccess::numRegistered (*renderer), 5);
    EXPECT_NE (controlFor<juce::Label> (0), nullptr);
    EXPECT_NE (controlFor<juce::TabbedComponent> (4), nullptr);
    // Any component passes this cast, so the line only proves that the PanelContainer node was
    // registered.
    EXPECT_NE (controlFor<juce::Component> (1), nullptr);
    EXPECT_NE (controlFor<KKnob> (5), nullptr);
    EXPECT_NE (controlFor<ExportGranularVisualComponent> (8), nullptr);
}

TEST (GUIRendererBreadcrumbs, LinesAreAppendedWithATimeStampAndCrLf)
{
    const auto file = getExportCrashBreadcrumbFile();
    EXPECT_TRUE (file.getFullPathName().endsWith ("Kavrino/Logs/KavrinoExportCrash.txt"));

    writeExportCrashBreadcrumb ("first");
    // Measured between the two writes, so the tail below holds the second line alone.
    const auto before = file.getSize();
    writeExportCrashBreadcrumb ("second");

    juce::MemoryBlock block;
    file.loadFileAsData (block);
    const auto tail = juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + before,
                                              (int) ((juce::int64) block.getSize() - before));
    EXPECT_TRUE (tail.endsWith (" - second\r\n")) << tail;
    EXPECT_TRUE (tail.containsChar (':')); // the time of day
    EXPECT_GT (before, 0);                 // never truncated
}

// Checks two questions for each node: whether it counts as a granular visual, and whether its root
// lets it be shown. The author flag is enough under either root, while the template flag also
// needs allowTemplateGranularVisuals on the root.
TEST (GUIRendererGranular, NodesAndPermissions)
{
    juce::ValueTree root (IDs::GUI);
    juce::ValueTree allowingRoot (IDs::GUI);
    allowingRoot.setProperty ("allowTemplateGranularVisuals", true, nullptr);

    struct Case
    {
        juce::ValueTree node;
        bool isGranular;
        bool allowedUnderPlainRoot;
        bool allowedUnderAllowingRoot;
    };

    // The node's type, guiType, componentId and assetType can each mark it as granular, whatever
    // the letter case, hyphens, spaces, brackets or slashes. The "type" property alone does not.
    // Being granular gives no permission by itself, as the first four rows show.
    const Case cases[] = {
        { node ("GranularVisual", {}), true, false, false },
        { node ("STATICIMAGE", { { "guiType", "Grain-Cloud" } }), true, false, false },
        { node ("X", { { "componentId", "Panel Granular (Visual)" } }), true, false, false },
        { node ("X", { { "assetType", "granular/canvas" } }), true, false, false },
        { node ("X", { { "type", "granular" } }), false, false, false },
        { node ("GranularCloud", { { "authorExplicitGranularVisual", true } }), true, true, true },
        { node ("GranularCloud", { { "templateGranularVisual", true } }), true, false, true },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (isGranularVisualNode (c.node), c.isGranular) << c.node.toXmlString();
        EXPECT_EQ (isGranularVisualAllowed (c.node, root), c.allowedUnderPlainRoot) << c.node.toXmlString();
        EXPECT_EQ (isGranularVisualAllowed (c.node, allowingRoot), c.allowedUnderAllowingRoot)
            << c.node.toXmlString();
    }

    // The root may be an invalid tree; the call still has to answer, and the answer is no.
    EXPECT_FALSE (isGranularVisualAllowed (node ("X", { { "templateGranularVisual", true } }), {}));
}

// A link id is handled in two steps: translateLegacyLinkId() turns an old number into a display
// name, and resolveLinkId() turns a display name into a parameter identifier. Both hand back what
// they don't know unchanged, so no id is lost on the way.
TEST (GUIRendererLinkIds, LegacyNumbersDisplayNamesAndUnknownIds)
{
    struct Case
    {
        const char* linkId;
        juce::String translated;
    };

    // Digits are read as a number, so "007" means the same as "7". A sign or a letter makes the
    // text no number, and it comes back as it was.
    const Case cases[] = {
        { "7", "LFO Rate" },    { "29", "Gain" }, { "007", "LFO Rate" },
        { "31", "31" }, // the empty entry
        { "36", "36" }, // past the list
        { "33", "33" }, // "L Out" is no real parameter
        { "-1", "-1" },         { "7a", "7a" },   { "", "" },
        { "Attack", "Attack" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (translateLegacyLinkId (c.linkId), c.translated) << c.linkId;

    // The expected identifier is taken from the parameter table, so the test doesn't depend on how
    // identifiers are spelt.
    const auto attackId = getParameterIdentifier (findParameterIndex ("Attack")).toString();
    EXPECT_EQ (resolveLinkId ("Attack"), attackId);
    // An id that is already resolved stays the same, so resolving twice does no harm. The next
    // line shows that display names are matched with their letter case.
    EXPECT_EQ (resolveLinkId (attackId), attackId);
    EXPECT_EQ (resolveLinkId ("ATTACK"), "ATTACK");
    // Both steps in a row: "7" becomes "LFO Rate", which becomes that parameter's identifier.
    EXPECT_EQ (resolveLinkId (translateLegacyLinkId ("7")),
               getParameterIdentifier (findParameterIndex ("LFO Rate")).toString());
    EXPECT_EQ (resolveLinkId ("somethingElse"), "somethingElse");
    EXPECT_EQ (resolveLinkId (""), "");
}

// The tree's bounds are design units, multiplied by window size over design size. Each size used
// here keeps the design's 2:1 shape, so both axes share one ratio.
TEST_F (RendererFixture, BoundsFollowTheWindowSizeAndLabelFontsGrowWithIt)
{
    add (node ("KNOB", { { "x", 10 }, { "y", 20 }, { "w", 30 }, { "h", 40 } }));
    // This node uses width and height where the knobs use w and h; both spellings must be read.
    add (node ("LABEL", { { "x", 0 }, { "y", 0 }, { "width", 50 }, { "height", 10 }, { "fontHeight", 12 } }));
    add (node ("KNOB", { { "x", 5 }, { "y", 5 }, { "w", 1 }, { "h", 1 } }));
    auto& r = build (200, 100);

    auto* knob = controlFor<KKnob> (0);
    auto* label = controlFor<juce::Label> (1);
    ASSERT_NE (knob, nullptr);
    ASSERT_NE (label, nullptr);
    EXPECT_EQ (knob->getBounds(), juce::Rectangle<int> (10, 20, 30, 40));
    EXPECT_FLOAT_EQ (label->getFont().getHeight(), 12.0f);

    r.setSize (400, 200);
    // The ratio is 400 / 200 = 2, so 10, 20, 30, 40 become 20, 40, 60, 80.
    EXPECT_EQ (knob->getBounds(), juce::Rectangle<int> (20, 40, 60, 80));
    EXPECT_EQ (label->getBounds(), juce::Rectangle<int> (0, 0, 100, 20));
    EXPECT_FLOAT_EQ (label->getFont().getHeight(), 24.0f);
    // Lets the label squeeze its text to a tenth of its width before cutting it off.
    EXPECT_FLOAT_EQ (label->getMinimumHorizontalScale(), 0.1f);

    r.setSize (1000, 500); // ratio 5, font growth stops at 3
    // 12 * 3 = 36, where the full ratio would give 60.
    EXPECT_FLOAT_EQ (label->getFont().getHeight(), 36.0f);

    r.setSize (300, 150); // 1.5: halves round away from zero
    EXPECT_EQ (knob->getBounds(), juce::Rectangle<int> (15, 30, 45, 60));
    // The knob's numbers come out whole at 1.5, so this rectangle tests the rounding: 1 becomes
    // 1.5 and then 2.
    EXPECT_EQ (GUIRendererTestAccess::scale (r, { 1, 1, 1, 1 }), juce::Rectangle<int> (2, 2, 2, 2));

    r.setSize (100, 50); // a tiny control keeps at least one pixel
    // The ratio is 0.5, so the position 5 becomes 2.5 and then 3. Rounding halves to the even
    // number would give 2, which the 1.5 above could not tell apart.
    EXPECT_EQ (controlFor<KKnob> (2)->getBounds(), juce::Rectangle<int> (3, 3, 1, 1));
}

// Nodes give their place in the window even when their control sits inside a panel, so the panel's
// own position has to be subtracted.
TEST_F (RendererFixture, ControlsInAContainerKeepTheirWindowPlace)
{
    auto& r = build (200, 100);
    juce::Component panel;
    r.addAndMakeVisible (panel);
    panel.setBounds (100, 50, 80, 40);
    // The container must be entered before loadComponent(), which looks up the parent id there.
    GUIRendererTestAccess::addContainer (r, "p1", panel);

    const auto inside =
        node ("KNOB", { { "x", 110 }, { "y", 60 }, { "w", 20 }, { "h", 10 }, { "parentPanelId", "p1" } });
    // An unknown parent id falls back to the renderer as parent, and the bounds stay those of the
    // window.
    const auto elsewhere = node (
        "KNOB", { { "x", 110 }, { "y", 60 }, { "w", 20 }, { "h", 10 }, { "parentPanelId", "nowhere" } });
    r.loadComponent (inside);
    r.loadComponent (elsewhere);

    auto* k1 = GUIRendererTestAccess::registered (r, 0);
    auto* k2 = GUIRendererTestAccess::registered (r, 1);
    EXPECT_EQ (k1->getParentComponent(), &panel);
    // 110 - 100 = 10 and 60 - 50 = 10.
    EXPECT_EQ (k1->getBounds(), juce::Rectangle<int> (10, 10, 20, 10));
    EXPECT_EQ (k2->getParentComponent(), &r);
    EXPECT_EQ (k2->getBounds(), juce::Rectangle<int> (110, 60, 20, 10));

    r.setSize (400, 200);
    panel.setBounds (200, 100, 160, 80);
    // setSize() laid the knob out while the panel was still in its old place, so the layout runs
    // again. Now x is 110 * 2 - 200 = 20 and y is 60 * 2 - 100 = 20.
    r.resized();
    EXPECT_EQ (k1->getBounds(), juce::Rectangle<int> (20, 20, 40, 20));

    panel.removeChildComponent (k1); // the renderer owns it; the panel dies first here
}

TEST_F (RendererFixture, BrowserOverlaysAreAtLeastTheirMinimumSizeInsideTheWindow)
{
    auto& r = build (1000, 600);

    struct Case
    {
        juce::Rectangle<int> node;
        bool preset;
        juce::Rectangle<int> overlay;
    };

    // The area is the window less 20 px on each side: 960 x 560 at (20, 20). In the second row the
    // centre (1000, 550) would put the left edge at 620, and the area's right edge at 980 pulls it
    // back to 980 - 760 = 220. The fourth row is large enough to keep its place, even outside that
    // margin.
    const Case cases[] = {
        { { 400, 250, 200, 100 }, true, { 120, 20, 760, 560 } }, // centred on the node
        { { 900, 500, 200, 100 }, true, { 220, 20, 760, 560 } }, // pushed inside the area
        { { 0, 0, 0, 0 }, true, { 120, 20, 760, 560 } },         // no size: the area's centre
        { { 10, 10, 600, 400 }, false, { 10, 10, 600, 400 } },   // big enough: kept
        { { 10, 10, 100, 100 }, false, { 20, 20, 520, 360 } },
    };

    for (const auto& c : cases)
    {
        const auto browser = node ("ASSETBROWSER", { { "x", c.node.getX() },
                                                     { "y", c.node.getY() },
                                                     { "w", c.node.getWidth() },
                                                     { "h", c.node.getHeight() } });
        if (c.preset)
        {
            r.layoutPresetBrowser (browser);
            EXPECT_EQ (GUIRendererTestAccess::presetOverlay (r), c.overlay) << c.node.toString();
        }
        else
        {
            r.layoutExpansionBrowser (browser);
            EXPECT_EQ (GUIRendererTestAccess::expansionOverlay (r), c.overlay) << c.node.toString();
        }
    }

    r.setSize (30, 30); // less than 40 px: the whole window is the area
    // The minimum size doesn't fit in 30 x 30, so the overlay shrinks to the area instead of
    // sticking out.
    r.layoutPresetBrowser (node ("ASSETBROWSER", { { "x", 0 }, { "y", 0 }, { "w", 10 }, { "h", 10 } }));
    EXPECT_EQ (GUIRendererTestAccess::presetOverlay (r), juce::Rectangle<int> (0, 0, 30, 30));
}

TEST_F (RendererFixture, PaintFillsTheBackgroundColourAndStretchesTheImage)
{
    // Four different colours, so a flipped or unstretched image would show at the corners.
    juce::Image quadrants (juce::Image::ARGB, 2, 2, true);
    quadrants.setPixelAt (0, 0, juce::Colours::red);
    quadrants.setPixelAt (1, 0, juce::Colours::green);
    quadrants.setPixelAt (0, 1, juce::Colours::blue);
    quadrants.setPixelAt (1, 1, juce::Colours::white);
    embedImage ("bg", quadrants);
    gui.setProperty ("bgColor", "ff123456", nullptr);
    auto& r = build (200, 100);

    EXPECT_EQ (paintRenderer (r).getPixelAt (100, 50), juce::Colour (0xff123456)); // image off

    // The renderer works on the processor's tree, so a change to gui would no longer reach it.
    auto root = processor->getGuiState();
    root.setProperty ("bgImageOnOff", true, nullptr);
    root.setProperty ("bgImageName", "bg", nullptr);
    r.rebuild (false);
    const auto painted = paintRenderer (r);
    // The points lie close to the corners because stretching can blend colours where the quadrants
    // meet.
    EXPECT_EQ (painted.getPixelAt (10, 10), juce::Colours::red);
    EXPECT_EQ (painted.getPixelAt (190, 10), juce::Colours::green);
    EXPECT_EQ (painted.getPixelAt (10, 90), juce::Colours::blue);
    EXPECT_EQ (painted.getPixelAt (190, 90), juce::Colours::white);

    // A path alone never gives a background.
    root.setProperty ("bgImageName", "", nullptr);
    // The image switch is still on here, so only the blank name brings the colour back.
    root.setProperty ("bgImagePath", "bg.png", nullptr);
    r.rebuild (false);
    EXPECT_EQ (paintRenderer (r).getPixelAt (10, 10), juce::Colour (0xff123456));
}

TEST_F (RendererFixture, HueSaturationRecoloursTheBackgroundButNotTheProcessorsImage)
{
    embedImage ("bg", solidImage (4, 4, juce::Colour (0xff808080)));
    gui.setProperty ("bgImageOnOff", true, nullptr);
    gui.setProperty ("bgImageName", "bg", nullptr);
    gui.setProperty ("hueSaturationOn", true, nullptr);
    gui.setProperty ("hue", 10, nullptr);
    gui.setProperty ("saturation", 90, nullptr);
    auto& r = build (40, 40);

    // The expected colour comes from the same function on a separate image, so no colour value is
    // fixed here.
    auto expected = solidImage (4, 4, juce::Colour (0xff808080));
    applyHueSaturation (expected, 10.0f, 90.0f, 0.0f);
    // If the settings left this grey unchanged, the next check would pass without any recolouring.
    ASSERT_NE (expected.getPixelAt (0, 0), juce::Colour (0xff808080));
    EXPECT_EQ (paintRenderer (r).getPixelAt (20, 20), expected.getPixelAt (0, 0));
    // Copies of a juce::Image share their pixels, so recolouring in place would have changed this
    // one too.
    EXPECT_EQ (processor->findImage ("bg")->image.getPixelAt (0, 0), juce::Colour (0xff808080));
}

TEST_F (RendererFixture, WithoutATreeTheWindowIsBlackAndEmpty)
{
    processor = std::make_unique<ExportedPluginProcessor>(); // no GUIState.xml
    ASSERT_FALSE (processor->getGuiState().isValid());
    // makeRenderer() can't be used: it takes the size from gui, which has no guiW or guiH here.
    renderer = std::make_unique<GUIRenderer> (*processor, processor->getGuiState());
    renderer->setSize (20, 20);

    EXPECT_EQ (paintRenderer (*renderer).getPixelAt (5, 5), juce::Colours::black);
    EXPECT_EQ (GUIRendererTestAccess::numRegistered (*renderer), 0);
    EXPECT_TRUE (renderer->isTimerRunning());
    EXPECT_EQ (renderer->getDrumPadNoteAt ({ 5, 5 }), -1);
}

TEST_F (RendererFixture, RebuildReadsTheProcessorsTreeAgainAndReplacesEveryControl)
{
    add (node ("KNOB", { { "x", 1 } }));
    add (node ("LABEL", {}));
    auto& r = build();
    // A SafePointer turns null when its component is deleted, which proves that the old knob is
    // gone.
    juce::Component::SafePointer<juce::Component> oldKnob (GUIRendererTestAccess::registered (r, 0));

    auto root = processor->getGuiState();
    root.getChild (1).setProperty ("text", "Renamed", nullptr);
    root.appendChild (node ("FADER", {}), nullptr);
    r.rebuild (false);

    EXPECT_EQ (oldKnob.getComponent(), nullptr);
    // Three and not five: the two old entries are cleared before the new ones are made.
    EXPECT_EQ (GUIRendererTestAccess::numRegistered (r), 3);
    EXPECT_EQ (GUIRendererTestAccess::numOwned (r), 3);
    EXPECT_EQ (controlFor<juce::Label> (1)->getText(), "Renamed");

    // Besides the hidden browsers, the three new controls are the only children.
    int shownChildren = 0;
    for (auto* child : r.getChildren())
        shownChildren += child->isVisible() ? 1 : 0;
    EXPECT_EQ (shownChildren, 3);
}

TEST_F (RendererFixture, TheEditorScaleResizesTheWindowAroundTheDesign)
{
    auto& r = build (200, 100);
    // setEditorScale() resizes the editor window, and the window's resized() passes the new size
    // on to the renderer as its first child.
    FillingEditorWindow window (*processor);
    window.addAndMakeVisible (r);

    struct Case
    {
        float scale;
        int width, height;
    };

    // The factor is held between 0.25 and 3, as 5.0 gives 600 and 0.1 gives 50. It applies to the
    // design size and not the current one, so 1.0 returns from 50 x 25 to 200 x 100.
    for (const auto& c :
         { Case{ 1.5f, 300, 150 }, Case{ 5.0f, 600, 300 }, Case{ 0.1f, 50, 25 }, Case{ 1.0f, 200, 100 } })
    {
        r.setEditorScale (c.scale);
        EXPECT_EQ (window.getWidth(), c.width) << c.scale;
        EXPECT_EQ (window.getHeight(), c.height) << c.scale;
        EXPECT_EQ (r.getWidth(), c.width) << c.scale;
    }

    // The window is a local and dies before the fixture's renderer, so the two are separated
    // first.
    window.removeChildComponent (&r);
}
