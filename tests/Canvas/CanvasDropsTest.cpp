/*
 * Drops drag descriptions on a GUIView and checks the outcome in three places: the component nodes
 * of the project's GUI tree, the designs the canvas holds, and the undo history. Helpers build the
 * descriptions, the nodes and the PNG files, while the fixture holds the project tree and the
 * canvas. A test that needs existing components adds them first, then calls open(), then drops,
 * because there is no canvas before open(). The undo manager is a single shared instance, so its
 * history is cleared at set-up, on opening and at tear-down. Drops are made by calling the drop
 * callback directly, except in the last test, which sends mouse events through a window.
 */
#include "Canvas/GUIView.h"

#include <GUI/GuiLayoutTree.h>
#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace
{
using DropsProperties = std::vector<std::pair<juce::Identifier, juce::var>>;

/** A drag description as the browsers build it: a property object. */
juce::var dropsDescription (const juce::String& source, const DropsProperties& properties = {})
{
    // DynamicObject is reference counted. Nothing owns this raw pointer until the juce::var in the
    // return takes it, so no early return may be put in between.
    auto* object = new juce::DynamicObject();
    object->setProperty (IDs::source, source);

    // Set after the source, so a property named like the source would replace it. With no
    // properties the description holds the source alone.
    for (const auto& [name, value] : properties)
        object->setProperty (name, value);

    return juce::var (object);
}

// Wraps the strings as a var holding an array of vars, the form in which the module drop test
// passes its component ids.
juce::var dropsStringArray (const juce::StringArray& items)
{
    juce::Array<juce::var> array;

    for (const auto& item : items)
        array.add (item);

    return juce::var (array);
}

// Writes a fully transparent PNG of w by h pixels under the test home and returns its file. Tests
// choose w and h so that sizes read from the picture can be told from sizes given in the
// description.
juce::File dropsWritePng (const juce::String& name, int w, int h)
{
    auto file = TestSupport::testHome().getChildFile ("drops").getChildFile (name);
    file.getParentDirectory().createDirectory();
    // FileOutputStream appends to an existing file, so a picture left by an earlier run has to go
    // first, or the new data would follow the old.
    file.deleteFile();
    juce::Image image (juce::Image::ARGB, w, h, true);
    juce::FileOutputStream out (file);
    // A failed write is reported but does not stop the test, and the file is returned either way.
    // The stream is flushed when it goes out of scope on return.
    EXPECT_TRUE (out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out));
    return file;
}

// Sets the four bounds and nothing else; add() supplies the compIndex for nodes that go straight
// into the GUI tree.
juce::ValueTree dropsNode (const juce::Identifier& type, int x, int y, int w, int h)
{
    return juce::ValueTree (type, { { IDs::x, x }, { IDs::y, y }, { IDs::w, w }, { IDs::h, h } });
}

// Nests the pages as the container, then TABS, then one TAB per id. Each id doubles as the tab's
// name, and the order of tabIds is what activeTabIndex counts through, from 0.
juce::ValueTree dropsTabbedContainer (int x, int y, int w, int h, const juce::StringArray& tabIds)
{
    auto node = dropsNode (IDs::TABBEDCONTAINER, x, y, w, h);
    juce::ValueTree tabs (IDs::TABS);

    for (const auto& id : tabIds)
        tabs.appendChild (juce::ValueTree (IDs::TAB, { { IDs::tabId, id }, { IDs::tabName, id } }), nullptr);

    node.appendChild (tabs, nullptr);
    return node;
}

// The panelId given here is what a child's parentPanelId must match to belong to this panel.
juce::ValueTree dropsPanel (int x, int y, int w, int h, const juce::String& panelId)
{
    // A panel's own size is width and height; the adder writes w and h beside them.
    auto node = dropsNode (IDs::PanelContainer, x, y, w, h);
    node.setProperty (IDs::width, w, nullptr);
    node.setProperty (IDs::height, h, nullptr);
    node.setProperty (IDs::panelId, panelId, nullptr);
    return node;
}

// Tells a freshly made id from one written by hand: "panelA" and "tab2" fail on their length as
// well as their letters. Upper-case digits are refused too.
bool dropsIsHexId (const juce::String& id)
{
    return id.length() == 32 && id.containsOnly ("0123456789abcdef");
}

// The order of use is add(), open(), then accepts() or drop(). The last two dereference canvas,
// which is null until open() has run.
struct CanvasDropsTest : ::testing::Test
{
    // Declared before canvas because the canvas is given a pointer to it; members are destroyed in
    // reverse order, so the keyboard outlives the canvas.
    juce::MidiKeyboardState keyboard;
    // ValueTree is a shared handle: gui refers to the node inside root, so what the canvas writes
    // through root is seen here without fetching it again.
    juce::ValueTree root, gui;
    std::unique_ptr<GUIView> canvas;

    void SetUp() override
    {
        // The undo manager outlives each test, so steps recorded by an earlier one would otherwise
        // still be there to undo.
        KUndoManager::getInstance()->clearUndoHistory();
        root = createBlankProjectRoot();
        gui = root.getChildWithName (IDs::GUI);
    }

    void TearDown() override
    {
        // The canvas goes while the tree and the keyboard it was given still exist, and before the
        // history is emptied.
        canvas.reset();
        KUndoManager::getInstance()->clearUndoHistory();
    }

    /** Appends a fixture component before the canvas is opened. */
    juce::ValueTree add (juce::ValueTree node)
    {
        // Counted before the node is appended, so the first fixture gets 1 and the second 2. The
        // null undo manager keeps fixtures out of the history.
        node.setProperty (IDs::compIndex, getComponentNodes (gui).size() + 1, nullptr);
        gui.appendChild (node, nullptr);
        return node;
    }

    // Builds the canvas over whatever the tree holds at this moment. The reference stays good
    // until canvas is reset or open() is called again.
    GUIView& open()
    {
        canvas = std::make_unique<GUIView> (root, &keyboard);
        canvas->setSize (1000, 600);
        // Drops anything recorded while opening. Tests that expect canUndo() to be false after one
        // undo depend on starting from an empty history.
        KUndoManager::getInstance()->clearUndoHistory();
        return *canvas;
    }

    // Passes no source component and a fixed point, so the cases differ in their description
    // alone.
    bool accepts (const juce::var& description)
    {
        return canvas->isInterestedInDragSource ({ description, nullptr, { 100, 100 } });
    }

    // Goes straight to itemDropped without asking accepts() first. The drop code is therefore also
    // tested with descriptions that a real drag might have had refused, such as unknown component
    // ids.
    void drop (const juce::var& description, int x, int y)
    {
        canvas->itemDropped ({ description, nullptr, { x, y } });
    }

    /** The component nodes the action appends, in child order. */
    juce::Array<juce::ValueTree> appendedBy (const std::function<void()>& action)
    {
        // ValueTree compares by identity, not by content, so a new node equal in every property to
        // an old one still counts as added. Nodes that the action removes go unnoticed.
        const auto before = getComponentNodes (gui);
        action();
        juce::Array<juce::ValueTree> added;

        for (const auto& node : getComponentNodes (gui))
            if (! before.contains (node))
                added.add (node);

        return added;
    }

    // Returns the first label in child order whose text matches exactly, or an invalid tree when
    // there is none. Callers check isValid() before they read bounds, and need texts that are
    // unique on the canvas.
    juce::ValueTree findLabel (const juce::String& text) const
    {
        for (const auto& node : getComponentNodes (gui))
            if (node.hasType (IDs::LABEL) && node[IDs::text].toString() == text)
                return node;

        return {};
    }
};
} // namespace

//==============================================================================
TEST_F (CanvasDropsTest, AcceptsOnlyKnownSourcesWithWhatTheirDropNeeds)
{
    open();
    // The picture really exists, because the image cases turn on what the path leads to: a file,
    // nothing at all, or a folder.
    const auto image = dropsWritePng ("accept.png", 8, 8);
    const auto missing = image.getSiblingFile ("missing.png").getFullPathName();
    const auto folder = image.getParentDirectory().getFullPathName();

    // Acceptance is looser than the drop itself. Id 16 is accepted here although dropping it adds
    // nothing, a template needs no file yet, and a font needs the fontName property to be present
    // but not filled. Sources and asset kinds are matched with their case.
    const struct
    {
        const char* what;
        juce::var description;
        bool accepted;
    } cases[] = {
        { "not an object", juce::var ("TemplateBrowser"), false },
        { "no source", juce::var (new juce::DynamicObject()), false },
        { "unknown source", dropsDescription ("SampleBrowser"), false },
        { "source in another case", dropsDescription ("componentBrowser", { { IDs::componentId, 3 } }),
          false },
        { "template", dropsDescription ("TemplateBrowser"), true },
        { "component id 0", dropsDescription ("ComponentBrowser"), false },
        { "component id 16", dropsDescription ("ComponentBrowser", { { IDs::componentId, 16 } }), true },
        { "component id 3", dropsDescription ("ComponentBrowser", { { IDs::componentId, 3 } }), true },
        { "fx control", dropsDescription ("FXComponentBrowser"), true },
        { "fx module", dropsDescription ("FXModuleBrowser"), true },
        { "gui component 0", dropsDescription ("AssetBrowser", { { IDs::assetKind, "GuiComponent" } }),
          false },
        { "gui component 5",
          dropsDescription ("AssetBrowser",
                            { { IDs::assetKind, "GuiComponent" }, { IDs::componentAction, 5 } }),
          true },
        { "font without name", dropsDescription ("AssetBrowser", { { IDs::assetKind, "Font" } }), false },
        { "font with a name property",
          dropsDescription ("AssetBrowser", { { IDs::assetKind, "Font" }, { IDs::fontName, "" } }), true },
        { "static image",
          dropsDescription ("AssetBrowser",
                            { { IDs::assetKind, "StaticImage" }, { IDs::file, image.getFullPathName() } }),
          true },
        { "fader image",
          dropsDescription ("AssetBrowser",
                            { { IDs::assetKind, "FaderImage" }, { IDs::file, image.getFullPathName() } }),
          true },
        { "missing file",
          dropsDescription ("AssetBrowser", { { IDs::assetKind, "StaticImage" }, { IDs::file, missing } }),
          false },
        { "folder",
          dropsDescription ("AssetBrowser", { { IDs::assetKind, "BackgroundImage" }, { IDs::file, folder } }),
          false },
        { "relative path",
          dropsDescription ("AssetBrowser",
                            { { IDs::assetKind, "StaticImage" }, { IDs::file, "accept.png" } }),
          false },
        { "kind in another case",
          dropsDescription ("AssetBrowser",
                            { { IDs::assetKind, "staticImage" }, { IDs::file, image.getFullPathName() } }),
          false },
        { "unknown kind",
          dropsDescription ("AssetBrowser",
                            { { IDs::assetKind, "Sample" }, { IDs::file, image.getFullPathName() } }),
          false },
    };

    // EXPECT rather than ASSERT, so one wrong case does not hide those after it; the case's text
    // in the message says which one failed.
    for (const auto& c : cases)
        EXPECT_EQ (accepts (c.description), c.accepted) << c.what;
}

TEST_F (CanvasDropsTest, CatalogueIdsAddTheirKindAndUnknownIdsNothing)
{
    // No fixtures are added, so the point of the drops starts out empty and no component dropped
    // there should get a parent.
    open();

    const struct
    {
        int componentId;
        const char* type; // nullptr: nothing is added
    } cases[] = {
        // The tabbed container comes last: what is dropped on it afterwards joins its page.
        { 1, "KNOB" },   { 3, "BUTTON" }, { 8, "VUMETER" }, { 9, "ANALYZER" }, { 14, "STATICIMAGE" },
        { 16, nullptr }, { 22, "LED" },   { 23, nullptr },  { -4, nullptr },   { 17, "TABBEDCONTAINER" },
    };

    // The drops share one point, so each lands on the components left by the rows before it and
    // must still come out as a free component of its own.
    for (const auto& c : cases)
    {
        const auto added = appendedBy (
            [&] {
                drop (dropsDescription ("ComponentBrowser", { { IDs::componentId, c.componentId } }), 600,
                      300);
            });

        if (c.type == nullptr)
        {
            EXPECT_TRUE (added.isEmpty()) << c.componentId;
            // Skips the checks below, which need a node; building a string from the null type
            // would not work either.
            continue;
        }

        ASSERT_EQ (added.size(), 1) << c.componentId;
        EXPECT_EQ (added[0].getType().toString(), c.type);
        // Tests for the absence of the property, which is stricter than reading it: a property
        // that was written but left blank would fail here.
        EXPECT_FALSE (added[0].hasProperty (IDs::parentPanelId)) << c.componentId;
        EXPECT_FALSE (added[0].hasProperty (IDs::parentTabId)) << c.componentId;
    }
}

TEST_F (CanvasDropsTest, CatalogueDropsJoinThePanelBelowItsHeaderOrTheActiveTab)
{
    // A panel over a tabbed container: the panel's header strip falls through to the tab.
    add (dropsTabbedContainer (100, 100, 400, 300, { "tabA", "tabB" }))
        .setProperty (IDs::activeTabIndex, 1, nullptr);
    // The panel covers x 120 to 320 and y 120 to 270, inside the tabs' x 100 to 500 and y 100 to
    // 400. So (150, 350) is on the tabs alone and (700, 350) is outside both. Active index 1 makes
    // "tabB" the page that receives drops.
    add (dropsPanel (120, 120, 200, 150, "panel1"));
    open();

    const struct
    {
        int componentId, x, y;
        const char* panel;
        const char* tab;
        // Null where no parent is expected. No step is written for a parent in that case, so the
        // undo checks are skipped.
        const char* undoName;
    } cases[] = {
        { 3, 150, 130, "", "tabB", "Drop into Tab" },     // 10 px below the panel's top
        { 3, 150, 160, "panel1", "", "Drop into Panel" }, // 40 px below it
        { 3, 150, 350, "", "tabB", "Drop into Tab" },     // below the panel, on the tabs
        { 3, 700, 350, "", "", nullptr },                 // on neither
        { 18, 150, 350, "", "", nullptr },                // containers are not nested
    };

    for (const auto& c : cases)
    {
        // Cleared for each row, so the description read below cannot come from the row before.
        KUndoManager::getInstance()->clearUndoHistory();
        const auto added = appendedBy (
            [&] {
                drop (dropsDescription ("ComponentBrowser", { { IDs::componentId, c.componentId } }), c.x,
                      c.y);
            });

        ASSERT_EQ (added.size(), 1) << c.x << "," << c.y;
        auto node = added[0];
        // A missing property reads as a void var whose text is blank, so the same comparison
        // serves rows with and without that parent.
        EXPECT_EQ (node[IDs::parentPanelId].toString(), c.panel) << c.x << "," << c.y;
        EXPECT_EQ (node[IDs::parentTabId].toString(), c.tab) << c.x << "," << c.y;

        if (c.undoName == nullptr)
            continue;

        // The parent write is a step of its own: undo takes back only that.
        EXPECT_EQ (KUndoManager::getInstance()->getUndoDescription(), c.undoName);
        undoLastTransaction();
        // Adding the component is not part of the undone step: the node must still be in the tree,
        // without either parent property. It therefore also stays on the canvas for the rows that
        // follow.
        EXPECT_TRUE (node.getParent() == gui);
        EXPECT_FALSE (node.hasProperty (IDs::parentPanelId));
        EXPECT_FALSE (node.hasProperty (IDs::parentTabId));
    }
}

// One drop gives two nodes, the control at the drop point and a label under it, with the link
// written as a separate undo step afterwards.
TEST_F (CanvasDropsTest, FXControlIsLinkedAndCaptionedBelowIt)
{
    open();
    const auto added = appendedBy (
        [&]
        {
            drop (dropsDescription ("FXComponentBrowser", { { IDs::componentType, "knob" },
                                                            { IDs::linkedParameter, "reverbMix" },
                                                            { IDs::name, "Mix" },
                                                            { IDs::category, "Reverb" } }),
                  200, 150);
        });

    // The checks below go by position: the control is appended first and its caption second.
    ASSERT_EQ (added.size(), 2);
    EXPECT_TRUE (added[0].hasType (IDs::KNOB));
    EXPECT_EQ (added[0][IDs::linkID].toString(), "reverbMix");
    EXPECT_EQ ((int) added[0][IDs::x], 200);
    EXPECT_EQ ((int) added[0][IDs::y], 150);

    const auto caption = added[1];
    EXPECT_TRUE (caption.hasType (IDs::LABEL));
    EXPECT_EQ (caption[IDs::text].toString(), "Reverb: Mix");
    // The caption keeps the control's x and starts 56 px below the drop point: 150 + 56 = 206.
    EXPECT_EQ (getNodeBounds (caption), juce::Rectangle<int> (200, 206, 60, 16));
    // The node alone is not enough: the canvas must also have made a design for the caption.
    EXPECT_NE (canvas->getDesigns().findDesignForNode (caption), nullptr);
    EXPECT_EQ (findLayerById (gui, caption[IDs::layerID]).getProperty (IDs::layerName).toString(),
               "Reverb: Mix Label");

    EXPECT_EQ (KUndoManager::getInstance()->getUndoDescription(), "Link Dropped Control");
    // Takes back the link and nothing more, so the knob's link is blank again while both nodes
    // stay in the tree.
    undoLastTransaction();
    EXPECT_TRUE (added[0][IDs::linkID].toString().isEmpty());
    EXPECT_TRUE (caption.getParent() == gui);
}

TEST_F (CanvasDropsTest, FXControlKindsPlaceTheirCaptionsAndSkipUnknownLinks)
{
    open();

    // An unrecognised component type falls back to a knob, while "granularvisual" adds nothing
    // even though its parameter is known. A blank category leaves out the prefix and its colon,
    // giving "Level" instead of "Delay: Level".
    const struct
    {
        const char* componentType;
        const char* linkedParameter;
        const char* category;
        const char* addedType; // nullptr: the drop does nothing
        // Distance from the drop's y to the top of the caption. It depends on the kind of control:
        // a fader dropped at y 100 has its caption at 222, a dropdown at 126.
        int captionOffset;
        const char* caption;
    } cases[] = {
        { "fader", "reverbMix", "", "FADER", 122, "Level" },
        { "button", "noSuchParameter", "Delay", "BUTTON", 32, "Delay: Level" },
        { "checkbox", "", "", "BUTTON", 30, "Level" },
        { "dropdown", "", "", "DROPDOWN", 26, "Level" },
        { "something else", "", "", "KNOB", 56, "Level" },
        { "granularvisual", "reverbMix", "", nullptr, 0, nullptr },
    };

    for (const auto& c : cases)
    {
        const auto added = appendedBy (
            [&]
            {
                drop (dropsDescription ("FXComponentBrowser", { { IDs::componentType, c.componentType },
                                                                { IDs::linkedParameter, c.linkedParameter },
                                                                { IDs::name, "Level" },
                                                                { IDs::category, c.category } }),
                      300, 100);
            });

        if (c.addedType == nullptr)
        {
            EXPECT_TRUE (added.isEmpty()) << c.componentType;
            continue;
        }

        // ASSERT, because the checks below index both nodes and would read past the end of a
        // shorter array.
        ASSERT_EQ (added.size(), 2) << c.componentType;
        EXPECT_EQ (added[0].getType().toString(), c.addedType) << c.componentType;
        const auto linkedParameter = juce::String (c.linkedParameter);

        // Only a known parameter id is linked; the others leave the kind's default link.
        if (linkedParameter == "reverbMix")
        {
            EXPECT_EQ (added[0][IDs::linkID].toString(), linkedParameter);
        }
        else if (linkedParameter.isNotEmpty())
        {
            EXPECT_NE (added[0][IDs::linkID].toString(), linkedParameter) << c.componentType;
        }

        EXPECT_EQ (added[1][IDs::text].toString(), c.caption) << c.componentType;
        EXPECT_EQ ((int) added[1][IDs::y], 100 + c.captionOffset) << c.componentType;
    }
}

// Seven ids go in and six knobs come out. Columns are 70 px apart and rows 82 px, so the fifth
// knob, number 4 counting from 0, starts the second row at (100, 182).
TEST_F (CanvasDropsTest, FXModuleLaysKnobsOutInRowsOfFourWithShortCaptions)
{
    open();
    const auto added = appendedBy (
        [&]
        {
            drop (dropsDescription (
                      "FXModuleBrowser",
                      { { IDs::moduleId, "Space" },
                        { IDs::components,
                          dropsStringArray ({ "delayFeedback", "reverbMix", "drive", "granularVisual",
                                              "chorusMix", "plainValue", "filterCutoff" }) } }),
                  100, 100);
        });

    // The module's own title is a label too, placed 18 px above the drop point: 100 - 18 = 82.
    const auto header = findLabel ("Space");
    ASSERT_TRUE (header.isValid());
    EXPECT_EQ (getNodeBounds (header), juce::Rectangle<int> (100, 82, 100, 16));

    // Nodes are sorted by type with their order kept, so knobs[i] can be compared with
    // expected[i]. Whatever is not a knob goes to captions, including the title, hence the one
    // extra in the count below.
    juce::Array<juce::ValueTree> knobs, captions;

    for (const auto& node : added)
        (node.hasType (IDs::KNOB) ? knobs : captions).add (node);

    // "granularVisual" is skipped without taking a place.
    const struct
    {
        int dx, dy;
        const char* caption;
        // Blank where the id is not linked. Such a knob is still added and captioned:
        // "delayFeedback" gets its short caption, "plainValue" keeps the id as its text.
        const char* link;
    } expected[] = {
        { 0, 0, "Dly:FB", "" },           { 70, 0, "Rev:Mix", "reverbMix" },
        { 140, 0, "Drv:Drive", "drive" }, { 210, 0, "Chr:Mix", "chorusMix" },
        { 0, 82, "plainValue", "" },      { 70, 82, "Flt:Cutoff", "filterCutoff" },
    };

    // Must stop the test on a mismatch, since the loop uses the index of a knob to read expected.
    ASSERT_EQ (knobs.size(), (int) std::size (expected));
    ASSERT_EQ (captions.size(), (int) std::size (expected) + 1);

    for (int i = 0; i < knobs.size(); ++i)
    {
        const auto& e = expected[i];
        EXPECT_EQ ((int) knobs[i][IDs::x], 100 + e.dx) << i;
        EXPECT_EQ ((int) knobs[i][IDs::y], 100 + e.dy) << i;
        EXPECT_EQ (knobs[i][IDs::linkID].toString(), e.link) << i;

        // Looking the label up by its text works because the six captions and the title all
        // differ.
        const auto caption = findLabel (e.caption);
        ASSERT_TRUE (caption.isValid()) << e.caption;
        // Captions start 56 px below their knob, as for a single control, but measure 54 by 14
        // instead of 60 by 16, which leaves a gap inside the 70 px columns.
        EXPECT_EQ (getNodeBounds (caption), juce::Rectangle<int> (100 + e.dx, 156 + e.dy, 54, 14))
            << e.caption;
    }

    // Every link of the drop is one step.
    EXPECT_EQ (KUndoManager::getInstance()->getUndoDescription(), "Link Dropped Controls");
    undoLastTransaction();
    for (const auto& knob : knobs)
        EXPECT_TRUE (knob[IDs::linkID].toString().isEmpty());

    // One undo has used up the whole history, so six knobs with four links between them left no
    // second step behind.
    EXPECT_FALSE (KUndoManager::getInstance()->canUndo());
}

// The caption is made from the id alone, so no canvas is opened. A module prefix and a control
// name are looked up separately: "lfoRate" has no prefix and gives "Rate", "drive" matches both
// and gives "Drv:Drive", and an id matching neither is returned unchanged. "BITCRUSHERbits" shows
// that case is ignored.
TEST_F (CanvasDropsTest, ModuleCaptionsUseTheFirstMatchingShortNames)
{
    const struct
    {
        const char* id;
        const char* caption;
    } cases[] = {
        { "delayFeedback", "Dly:FB" },   { "reverbMix", "Rev:Mix" },
        { "drive", "Drv:Drive" },        { "compressorThreshold", "Cmp:Thresh" },
        { "limiterRelease", "Out:Rel" }, { "BITCRUSHERbits", "Bit:Bits" },
        { "lfoRate", "Rate" },           { "something", "something" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (CanvasDrops::makeModuleCaption (c.id), c.caption) << c.id;
}

TEST_F (CanvasDropsTest, FontDropMakesALabelInThatTypeface)
{
    open();
    const auto added = appendedBy (
        [&]
        {
            drop (
                dropsDescription ("AssetBrowser", { { IDs::assetKind, "Font" }, { IDs::fontName, "Inter" } }),
                50, 60);
        });

    // A font drop makes the label and nothing else; unlike an FX control, it gets no caption.
    ASSERT_EQ (added.size(), 1);
    EXPECT_EQ (added[0][IDs::text].toString(), "Label");
    EXPECT_EQ (added[0][IDs::labelTypeface].toString(), "Inter");
    EXPECT_EQ ((double) added[0][IDs::fontHeight], 15.0);
    // The layer is named after the typeface, not after the label's text, which is the same for
    // each font.
    EXPECT_EQ (findLayerById (gui, added[0][IDs::layerID]).getProperty (IDs::layerName).toString(),
               "Inter Label");
}

// The same description is dropped twice: first on an existing fader, which is changed in place,
// then on an empty spot, where a fader is made first.
TEST_F (CanvasDropsTest, FaderImageSkinsTheFaderUnderThePointOrANewOne)
{
    auto existing = add (dropsNode (IDs::FADER, 400, 100, 40, 200));
    open();
    const auto file = dropsWritePng ("Chrome Fader.png", 30, 60);

    const auto description = dropsDescription ("AssetBrowser", { { IDs::assetKind, "FaderImage" },
                                                                 { IDs::file, file.getFullPathName() },
                                                                 { IDs::imageWidth, 10 },
                                                                 { IDs::imageHeight, 100 } });

    // On the fader: no new node.
    const auto before = existing.createCopy();
    // The point (410, 150) lies in the fader's area, x 400 to 440 and y 100 to 300.
    EXPECT_TRUE (appendedBy ([&] { drop (description, 410, 150); }).isEmpty());
    // The image name is the file name without its extension and with the space replaced by an
    // underscore; the path keeps the real file name.
    EXPECT_EQ (existing[IDs::faderImageName].toString(), "Chrome_Fader");
    EXPECT_EQ (existing[IDs::faderImagePath].toString(), file.getFullPathName());
    // The fader keeps its top-left corner and takes a new size. The result, 18 by 360, is neither
    // the 10 by 100 of the description nor the 30 by 60 of the file.
    EXPECT_EQ (getNodeBounds (existing), juce::Rectangle<int> (400, 100, 18, 360));

    EXPECT_EQ (KUndoManager::getInstance()->getUndoDescription(), "Apply fader image");
    undoLastTransaction();
    // The copy is detached from the tree, so it kept the old values while existing, a handle to
    // the live node, changed. Comparing whole nodes also catches a property that undo left behind.
    EXPECT_TRUE (existing.isEquivalentTo (before));

    // On an empty spot: a fader is added there and skinned.
    const auto added = appendedBy ([&] { drop (description, 100, 100); });
    ASSERT_EQ (added.size(), 1);
    EXPECT_TRUE (added[0].hasType (IDs::FADER));
    EXPECT_EQ ((int) added[0][IDs::x], 100);
    EXPECT_EQ (added[0][IDs::faderImageName].toString(), "Chrome_Fader");
}

// Each row is dropped, undone and redone. The whole change, including the node's new size, has to
// come back and go again as one step.
TEST_F (CanvasDropsTest, EachImageDropIsOneUndoStep)
{
    auto knob = add (dropsNode (IDs::KNOB, 500, 300, 60, 60));
    auto meter = add (dropsNode (IDs::VUMETER, 100, 300, 128, 72));
    open();
    // 64 by 640 pixels fits the description used below: ten frames, each 64 high.
    const auto strip = dropsWritePng ("strip.png", 64, 640);

    const struct
    {
        const char* kind;
        int x, y;
        const char* undoName;
        // A handle to the fixture node, so it shows the changes made by the drop. For rows that
        // create a node it is replaced by the added one.
        juce::ValueTree target; // invalid: a new node is the target
        const char* newType;
    } cases[] = {
        { "StaticImage", 520, 320, "Apply knob filmstrip image", knob, nullptr },
        { "MeterFilmstripImage", 110, 310, "Apply VU meter filmstrip", meter, nullptr },
        { "MeterFilmstripImage", 700, 100, "Apply VU meter filmstrip", {}, "VUMETER" },
        { "FilmstripImage", 100, 100, "Create knob from filmstrip", {}, "KNOB" },
    };

    for (const auto& c : cases)
    {
        KUndoManager::getInstance()->clearUndoHistory();
        // The rows share one full description apart from the kind, so differences in the outcome
        // come from the kind and from what lies under the point.
        const auto description = dropsDescription ("AssetBrowser", { { IDs::assetKind, c.kind },
                                                                     { IDs::file, strip.getFullPathName() },
                                                                     { IDs::frameHeight, 64 },
                                                                     { IDs::imageWidth, 64 },
                                                                     { IDs::numFrames, 10 },
                                                                     { IDs::componentHint, "Knob" },
                                                                     { IDs::componentValue, 2.5 } });
        // Copying an invalid tree gives another invalid one; rows that create a node do not use
        // it.
        const auto before = c.target.createCopy();
        const auto added = appendedBy ([&] { drop (description, c.x, c.y); });

        auto target = c.target;

        if (c.newType != nullptr)
        {
            ASSERT_EQ (added.size(), 1) << c.kind;
            target = added[0];
            EXPECT_EQ (target.getType().toString(), c.newType);
        }
        else
        {
            EXPECT_TRUE (added.isEmpty()) << c.kind;
        }

        EXPECT_EQ (target[IDs::stripImageName].toString(), "strip") << c.kind;
        EXPECT_EQ ((int) target[IDs::frameHeight], 64) << c.kind;
        EXPECT_EQ ((int) target[IDs::numFrames], 10) << c.kind;
        EXPECT_EQ (KUndoManager::getInstance()->getUndoDescription(), c.undoName) << c.kind;

        // Taken before the undo, because target follows the live node and would change along with
        // it.
        const auto afterDrop = target.createCopy();
        undoLastTransaction();
        EXPECT_FALSE (KUndoManager::getInstance()->canUndo()) << c.kind;

        // A node made by the drop has no earlier state to compare with, so it is enough that the
        // strip is gone from it.
        if (c.newType == nullptr)
            EXPECT_TRUE (target.isEquivalentTo (before)) << c.kind;
        else
            EXPECT_NE (target[IDs::stripImageName].toString(), "strip") << c.kind;

        // Also puts the drop back for the checks after the loop, which read the skinned knob and
        // the created one.
        redoLastTransaction();
        EXPECT_TRUE (target.isEquivalentTo (afterDrop)) << c.kind;
    }

    // A knob skinned on the spot is square at the frame height and keeps its value; one made
    // from a filmstrip takes the dropped value, clamped.
    EXPECT_EQ (getNodeBounds (knob), juce::Rectangle<int> (500, 300, 64, 64));
    // The description carried a value of 2.5, but skinning an existing knob must not write it.
    EXPECT_FALSE (knob.hasProperty (IDs::componentValue));
    // The last row is the one that makes a knob, so that knob is the last component node.
    const auto created = getComponentNodes (gui).getLast();
    ASSERT_TRUE (created.hasType (IDs::KNOB));
    // The dropped 2.5 is above the range and ends up at the upper limit.
    EXPECT_EQ ((double) created[IDs::componentValue], 1.0);
    EXPECT_EQ ((double) created[IDs::rotarySweepAngle], 270.0);
    EXPECT_EQ (created[IDs::knobMotionMode].toString(), "filmstrip");
}

// Sizes are limited to at most 400 wide and at least 24 high: the 1000 by 10 picture becomes 400
// by 24. In the names, spaces turn into underscores and a leading digit gets one put before it.
TEST_F (CanvasDropsTest, StaticImageIsClampedAndNamedBySafeKey)
{
    open();
    const auto wide = dropsWritePng ("1 wide strip.png", 1000, 10);
    const auto notAnImage = wide.getSiblingFile ("broken.png");
    // The file exists, so its path is valid, but no size can be read from it. The drop then uses
    // 300 by 300, unless the description gives a size, as with 50 by 10, which is raised to 50 by
    // 24.
    notAnImage.replaceWithText ("not a picture");

    const struct
    {
        juce::File file;
        const char* kind;
        // 0 stands for a size that is not given, leaving the drop to find one from the file or its
        // default.
        int imageWidth, imageHeight, frameHeight;
        int w, h;
        const char* name;
    } cases[] = {
        { wide, "StaticImage", 0, 0, 0, 400, 24, "_1_wide_strip" },
        { notAnImage, "StaticImage", 0, 0, 0, 300, 300, "broken" },
        { notAnImage, "StaticImage", 50, 10, 0, 50, 24, "broken" },
        { wide, "FilmstripImage", 0, 0, 100, 400, 100, "_1_wide_strip" },
    };

    // The rows share one point, so from the second on they land on an earlier image. Each must
    // still add a node of its own instead of changing the one below.
    for (const auto& c : cases)
    {
        const auto added = appendedBy (
            [&]
            {
                drop (dropsDescription ("AssetBrowser", { { IDs::assetKind, c.kind },
                                                          { IDs::file, c.file.getFullPathName() },
                                                          { IDs::imageWidth, c.imageWidth },
                                                          { IDs::imageHeight, c.imageHeight },
                                                          { IDs::frameHeight, c.frameHeight } }),
                      30, 40);
            });

        ASSERT_EQ (added.size(), 1) << c.name;
        // Holds for the FilmstripImage row as well. Its description has neither the knob hint nor
        // the frame count used in the undo test above, and it becomes a static image instead of a
        // knob.
        EXPECT_TRUE (added[0].hasType (IDs::STATICIMAGE));
        EXPECT_EQ (getNodeBounds (added[0]), juce::Rectangle<int> (30, 40, c.w, c.h)) << c.name << c.w;
        EXPECT_EQ (added[0][IDs::staticImageName].toString(), c.name);
        EXPECT_NE (canvas->getDesigns().findDesignForNode (added[0]), nullptr);
    }

    // The last row is the filmstrip one: its frame height of 100 is kept, the width stored is the
    // limited 400 and not the file's 1000, and the frame count is 1 although none was given.
    const auto last = getComponentNodes (gui).getLast();
    EXPECT_EQ ((int) last[IDs::frameHeight], 100);
    EXPECT_EQ ((int) last[IDs::imageWidth], 400);
    EXPECT_EQ ((int) last[IDs::numFrames], 1);
}

TEST_F (CanvasDropsTest, BackgroundImageSizesTheCanvasInOneStep)
{
    open();
    // Starts from a size unlike the picture's, so that both the change and its undo can be seen.
    // Written without the undo manager, so the drop's step is the first one.
    gui.setProperty (IDs::guiW, 800, nullptr).setProperty (IDs::guiH, 500, nullptr);
    const auto picture = dropsWritePng ("Stage Night.png", 1280, 720);
    const auto before = gui.createCopy();

    drop (dropsDescription ("AssetBrowser", { { IDs::assetKind, "BackgroundImage" },
                                              { IDs::file, picture.getFullPathName() } }),
          10, 10);

    EXPECT_EQ ((int) gui[IDs::guiW], 1280);
    EXPECT_EQ ((int) gui[IDs::guiH], 720);
    EXPECT_TRUE ((bool) gui[IDs::bgImageOnOff]);
    EXPECT_EQ (gui[IDs::bgImageName].toString(), "Stage_Night");
    EXPECT_EQ (gui[IDs::bgImagePath].toString(), picture.getFullPathName());
    // Besides the properties in the tree, the canvas itself must have loaded the picture.
    EXPECT_TRUE (canvas->getBackgroundImage().isValid());

    EXPECT_EQ (KUndoManager::getInstance()->getUndoDescription(), "Set Background Image");
    undoLastTransaction();
    EXPECT_FALSE (KUndoManager::getInstance()->canUndo());

    // Compares the five properties that the drop writes. One that was absent before reads as void
    // on both sides once undone.
    for (const auto* property :
         { &IDs::guiW, &IDs::guiH, &IDs::bgImageOnOff, &IDs::bgImageName, &IDs::bgImagePath })
        EXPECT_EQ (gui[*property], before[*property]) << property->toString();
}

TEST_F (CanvasDropsTest, TemplateDropPastesWithFreshIdsInOneStep)
{
    add (dropsNode (IDs::KNOB, 700, 400, 60, 60));
    // Uses the same id as the panel in the template on purpose: if the pasted panel kept its id,
    // the pasted button could not be told to belong to it and not to this one.
    add (dropsPanel (600, 20, 200, 150, "panelA"));
    open();

    // The template covers three kinds of parent link: a button in a panel of the template, a knob
    // in the second tab of its container, and a knob whose tab is not in the template at all.
    juce::ValueTree templ (IDs::Template);
    templ.appendChild (dropsPanel (40, 60, 200, 150, "panelA"), nullptr);
    templ.appendChild (
        dropsNode (IDs::BUTTON, 60, 100, 44, 44).setProperty (IDs::parentPanelId, "panelA", nullptr),
        nullptr);
    templ.appendChild (dropsTabbedContainer (260, 40, 300, 200, { "tab1", "tab2" }), nullptr);
    templ.appendChild (dropsNode (IDs::KNOB, 280, 120, 60, 60)
                           .setProperty (IDs::parentTabId, "tab2", nullptr)
                           .setProperty (IDs::knobIndex, 7, nullptr)
                           .setProperty (IDs::layerID, "layer_kept", nullptr),
                       nullptr);
    templ.appendChild (
        dropsNode (IDs::KNOB, 300, 300, 60, 60).setProperty (IDs::parentTabId, "elsewhere", nullptr),
        nullptr);

    const auto file = TestSupport::testHome().getChildFile ("drops").getChildFile ("Strip.kvrnoTemplate");
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE (file.replaceWithText (templ.toXmlString()));

    const auto added = appendedBy (
        [&]
        {
            drop (dropsDescription ("TemplateBrowser", { { IDs::templateFile, file.getFullPathName() } }),
                  100, 200);
        });

    // The nodes are appended in the template's order, which the names on the next line rely on.
    ASSERT_EQ (added.size(), 5);
    const auto panel = added[0], button = added[1], tabs = added[2], knob = added[3], outsider = added[4];

    // The union's top-left (40, 40) lands on the drop point.
    EXPECT_EQ (getNodeBounds (panel).getPosition(), juce::Point<int> (100, 220));
    // The left edge of the union comes from the panel and the top from the tabbed container. Each
    // node moves by (100 - 40, 200 - 40) = (60, 160), so the button goes from (60, 100) to (120,
    // 260) and the knob from (280, 120) to (340, 280).
    EXPECT_EQ (getNodeBounds (button).getPosition(), juce::Point<int> (120, 260));
    EXPECT_EQ (getNodeBounds (knob).getPosition(), juce::Point<int> (340, 280));

    const auto newPanelId = panel[IDs::panelId].toString();
    EXPECT_TRUE (dropsIsHexId (newPanelId)) << newPanelId;
    // Children must follow their parent to its new id, or the pasted button would still point at
    // the panel already on the canvas.
    EXPECT_EQ (button[IDs::parentPanelId].toString(), newPanelId);

    const auto newTabIds = getTabIds (tabs);
    ASSERT_EQ (newTabIds.size(), 2);
    EXPECT_TRUE (dropsIsHexId (newTabIds[1]));
    // The link is mapped tab by tab: "tab2" was the second page, so the knob must name the new id
    // of the second page.
    EXPECT_EQ (knob[IDs::parentTabId].toString(), newTabIds[1]);
    // A parent that is not in the template has no new id to map to, so the link is left as it was.
    EXPECT_EQ (outsider[IDs::parentTabId].toString(), "elsewhere");

    // Indexes are given out again on pasting: the 7 stored in the template is dropped, and the two
    // pasted knobs get 1 and 2 in order.
    EXPECT_EQ ((int) knob[IDs::knobIndex], 1);
    EXPECT_EQ ((int) outsider[IDs::knobIndex], 2);
    EXPECT_EQ ((int) panel[IDs::index], 1);
    // Layer ids, unlike panel and tab ids, are pasted as they are.
    EXPECT_EQ (knob[IDs::layerID].toString(), "layer_kept");

    for (const auto& node : added)
        EXPECT_NE (canvas->getDesigns().findDesignForNode (node), nullptr) << node.getType().toString();

    EXPECT_EQ (KUndoManager::getInstance()->getUndoDescription(), "Paste Template");
    undoLastTransaction();
    // The two fixtures are left. A template's nodes are part of its undo step, whereas a component
    // dropped from the catalogue stays when its last step is undone.
    EXPECT_EQ (getComponentNodes (gui).size(), 2);
    // The canvas must follow the tree: the designs of the two pasted knobs are gone and that of
    // the fixture knob remains.
    EXPECT_EQ (canvas->getDesigns().knobs.size(), 1);
    EXPECT_FALSE (KUndoManager::getInstance()->canUndo());
}

// Each file fails in its own way: another root type, the right one in the wrong case, no
// components, malformed XML, or no file at all.
TEST_F (CanvasDropsTest, TemplateDropsThatCannotBeReadAddNothing)
{
    open();
    const auto folder = TestSupport::testHome().getChildFile ("drops");
    folder.createDirectory();

    const auto wrongRoot = folder.getChildFile ("wrong.kvrnoTemplate");
    wrongRoot.replaceWithText ("<Clipboard><KNOB x=\"1\" y=\"1\" w=\"50\" h=\"50\"/></Clipboard>");
    const auto cased = folder.getChildFile ("cased.kvrnoTemplate");
    cased.replaceWithText ("<TEMPLATE><KNOB x=\"1\" y=\"1\" w=\"50\" h=\"50\"/></TEMPLATE>");
    const auto empty = folder.getChildFile ("empty.kvrnoTemplate");
    empty.replaceWithText ("<Template/>");
    const auto broken = folder.getChildFile ("broken.kvrnoTemplate");
    broken.replaceWithText ("<Template><KNOB");

    for (const auto& path :
         { wrongRoot.getFullPathName(), cased.getFullPathName(), empty.getFullPathName(),
           broken.getFullPathName(), folder.getChildFile ("missing.kvrnoTemplate").getFullPathName(),
           juce::String() })
    {
        EXPECT_TRUE (
            appendedBy (
                [&] {
                    drop (dropsDescription ("TemplateBrowser", { { IDs::templateFile, path } }), 10, 10);
                })
                .isEmpty())
            << path;
    }

    // Checked after all the drops, so a failed one may not leave even an empty step that the user
    // would have to undo.
    EXPECT_FALSE (KUndoManager::getInstance()->canUndo());
}

//==============================================================================
namespace
{
/** Starts a drag of its description on the first drag of the mouse. */
struct DropsDragSource : juce::Component
{
    juce::var description;

    void mouseDrag (const juce::MouseEvent& e) override
    {
        // mouseDrag is called again for each movement, so the check for a running drag keeps a
        // second one from starting. The container is found among the parents, which means that the
        // source must sit inside a DropsDragWindow. Passing the event's input source ties the drag
        // to the mouse that began it.
        if (auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this);
            container != nullptr && ! container->isDragAndDropActive())
            container->startDragging (description, this, juce::ScaledImage(), false, nullptr, &e.source);
    }
};

/** A window holding the canvas and a drag source beside it, as the designer does. */
struct DropsDragWindow : juce::Component, juce::DragAndDropContainer
{
};
} // namespace

// Covers what the other tests skip: hit testing, the start of the drag, the canvas being asked
// whether it is interested, and the drop on release.
TEST_F (CanvasDropsTest, ARealDragFromABrowserDropsOnTheCanvas)
{
    auto& view = open();
    // Window and source are locals, while the canvas belongs to the fixture. The window shows the
    // canvas but does not own it.
    DropsDragWindow window;
    DropsDragSource source;
    source.description = dropsDescription ("ComponentBrowser", { { IDs::componentId, 1 } });

    // The canvas fills x 0 to 1000 and the source sits beside it at x 1020 to 1060, so the press
    // cannot land on the canvas.
    window.setBounds (0, 0, 1100, 600);
    window.addAndMakeVisible (view);
    view.setBounds (0, 0, 1000, 600);
    window.addAndMakeVisible (source);
    source.setBounds (1020, 20, 40, 40);
    // Gives the window a native peer, the entry point for the mouse events sent below.
    window.addToDesktop (0);
    window.setVisible (true);

    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);

    // Feeds one mouse state to the peer, with positions relative to the window. JUCE works out
    // press, drag and release from how the button state changes between calls.
    const auto send = [peer] (juce::Point<float> at, bool down)
    {
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at,
                                down ? juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier)
                                     : juce::ModifierKeys(),
                                juce::MouseInputSource::defaultPressure,
                                juce::MouseInputSource::defaultOrientation, juce::Time::currentTimeMillis());
    };

    const auto added = appendedBy (
        [&]
        {
            // Press on the source, move 10 px to start the drag, cross the canvas, then release at
            // the last position. The release repeats that position, so the drop point is (300,
            // 200).
            send ({ 1040.0f, 40.0f }, true);
            send ({ 1030.0f, 40.0f }, true);
            send ({ 600.0f, 200.0f }, true);
            send ({ 300.0f, 200.0f }, true);
            send ({ 300.0f, 200.0f }, false);
        });

    // appendedBy compares the nodes as soon as the last event returns, so the drop has to be
    // finished within the release itself.
    ASSERT_EQ (added.size(), 1);
    EXPECT_TRUE (added[0].hasType (IDs::KNOB));
    EXPECT_EQ (getNodeBounds (added[0]).getPosition(), juce::Point<int> (300, 200));

    // Takes the canvas out of the window before the window is destroyed at the end of the test;
    // the fixture deletes the canvas later, in TearDown.
    window.removeFromDesktop();
    window.removeChildComponent (&view);
}
