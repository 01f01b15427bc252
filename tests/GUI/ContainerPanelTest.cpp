/*
 * Checks the panel that lists each top-level container of a GUI tree as a row of controls. An edit
 * takes a round trip: the control's handler writes the container's node, the change marks a
 * rebuild as pending, and a posted message then replaces the rows with new ones. A test therefore
 * acts, lets the rebuild run and fetches the row again, because references into the old row are
 * dead by then. The fixture owns the tree, the fake canvas and dialogs that record calls, and the
 * panel. A separate test at the end covers the lookup of layer groups by id.
 */
#include "GUI/ContainerPanel.h"
#include "Parameters/Identifiers.h"
#include "Parameters/KUndoManager.h"
#include "TestSupport.h"

#include "FakeDesignCanvas.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Filled by position in the tests, so the order of the fields matters: { "c", "Hidden One",
// "Group1", false, 7 } is hidden and has compIndex 7. A null title leaves the property off the
// node.
struct ContainerWanted
{
    const char* panelId;
    const char* title;
    const char* group = "";
    bool visible = true;
    int compIndex = 0;
    bool defaultVisible = false;
};

/** Lets the posted rebuild run: it may be posted by a posted message (a click, a Return), so a
    marker that posts itself on twice runs after both. */
void letContainerPanelRebuild()
{
    // A click shows the order: the click and this marker are queued; the click's handler posts the
    // rebuild; the marker posts its second step behind the rebuild; the last step then sets the
    // flag. A single post could set it before the rebuild had run.
    auto delivered = std::make_shared<std::atomic<bool>> (false);
    juce::MessageManager::callAsync (
        [delivered]
        {
            juce::MessageManager::callAsync (
                [delivered] { juce::MessageManager::callAsync ([delivered] { delivered->store (true); }); });
        });
    TestSupport::pumpUntil ([delivered] { return delivered->load(); });
}

/** Edits the label as a user would: opens its editor, types, presses Return (which the editor
    posts); the posted rebuild follows it. */
void typeIntoContainerField (juce::Label& field, const juce::String& text)
{
    field.showEditor();
    auto* editor = field.getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    editor->setText (text, true);
    editor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    letContainerPanelRebuild();
}

/** Clicks through the button's own (posted) click; the posted rebuild follows it. */
void clickContainerButton (juce::Button& button)
{
    button.triggerClick();
    letContainerPanelRebuild();
}

class ContainerPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The undo manager is a singleton shared with other tests; without this the canUndo()
        // check could see transactions they left behind.
        KUndoManager::getInstance()->clearUndoHistory();
        gui = juce::ValueTree (IDs::GUI);
    }

    void TearDown() override
    {
        panel.reset();
        ControlDialogs::setInstance (nullptr);
    }

    // A ValueTree is a handle to shared data, so the returned object and the one in the tree are
    // the same node, and tests can use it to read what the panel wrote. An invalid parent means
    // directly under `gui`.
    juce::ValueTree addContainer (const ContainerWanted& wanted, juce::ValueTree parent = {})
    {
        juce::ValueTree n (IDs::PanelContainer);
        n.setProperty (IDs::panelId, wanted.panelId, nullptr);

        if (wanted.title != nullptr)
            n.setProperty (IDs::title, wanted.title, nullptr);

        n.setProperty (IDs::panelToggleGroup, wanted.group, nullptr);
        n.setProperty (IDs::visible, wanted.visible, nullptr);
        n.setProperty (IDs::defaultVisible, wanted.defaultVisible, nullptr);
        n.setProperty (IDs::compIndex, wanted.compIndex, nullptr);
        (parent.isValid() ? parent : gui).appendChild (n, nullptr);
        return n;
    }

    ContainerPanel& makePanel()
    {
        // The rows for containers already in the tree exist as soon as the panel is made, so tests
        // may use them without a rebuild; containers added later need one.
        panel = std::make_unique<ContainerPanel> (gui, &canvas);
        panel->setSize (300, 400);
        return *panel;
    }

    // The reference holds until the next rebuild; call this again after it instead of keeping the
    // result.
    ContainerPanel::ContainerRow& row (int index)
    {
        auto* r = panel->getRow (index);
        EXPECT_NE (r, nullptr);
        return *r;
    }

    static juce::String groupItems (juce::ComboBox& box)
    {
        juce::StringArray items;

        for (int i = 0; i < box.getNumItems(); ++i)
            items.add (box.getItemText (i) + "#" + juce::String (box.getItemId (i)));

        return items.joinIntoString ("|");
    }

    juce::ValueTree gui;
    FakeDesignCanvas canvas;
    FakeDialogs dialogs;
    std::unique_ptr<ContainerPanel> panel;
};

//==============================================================================
TEST_F (ContainerPanelTest, ListsOnlyTopLevelContainersAndFollowsEveryContainerChange)
{
    auto& empty = makePanel();
    EXPECT_EQ (empty.getNumRows(), 0);
    EXPECT_EQ (empty.getContent().getNumChildComponents(), 0);
    EXPECT_EQ (empty.getHeaderLabel().getText(), "Containers");
    EXPECT_EQ (empty.getAddButton().getBounds(), juce::Rectangle<int> (264, 4, 32, 22));

    clickContainerButton (empty.getAddButton());
    EXPECT_EQ (canvas.addedPanelContainers, (std::vector<std::pair<int, int>>{ { 100, 100 } }));

    auto first = addContainer ({ "p1", "Lead" });
    first.setProperty (IDs::width, 320, nullptr);
    first.setProperty (IDs::x, 12, nullptr);
    juce::ValueTree knob (IDs::KNOB);
    gui.appendChild (knob, nullptr);
    auto second = addContainer ({ "p2", nullptr });
    auto nested = addContainer ({ "inner", "Inner" }, second);
    EXPECT_TRUE (panel->isRebuildPending());
    letContainerPanelRebuild();

    ASSERT_EQ (panel->getNumRows(), 2);
    EXPECT_EQ (row (0).titleField.getText(), "Lead");
    EXPECT_EQ (row (0).xField.getText(), "X:12");
    EXPECT_EQ (row (0).wField.getText(), "W:320");
    // No height was set, so the row shows 150, just as it shows "Container" for the missing title.
    EXPECT_EQ (row (0).hField.getText(), "H:150");
    EXPECT_EQ (row (1).titleField.getText(), "Container");
    EXPECT_EQ (row (1).panelId, "p2");

    // A nested container has no row, yet its changes rebuild; other nodes do not.
    knob.setProperty (IDs::x, 5, nullptr);
    gui.setProperty (IDs::selectedComp, 2, nullptr);
    EXPECT_FALSE (panel->isRebuildPending());
    nested.setProperty (IDs::title, "Renamed", nullptr);
    EXPECT_TRUE (panel->isRebuildPending());
    letContainerPanelRebuild();
    EXPECT_EQ (panel->getNumRows(), 2);

    gui.removeChild (first, nullptr);
    letContainerPanelRebuild();
    ASSERT_EQ (panel->getNumRows(), 1);
    EXPECT_EQ (row (0).panelId, "p2");

    // Without a canvas "+" does nothing.
    ContainerPanel alone (gui, nullptr);
    clickContainerButton (alone.getAddButton());
    EXPECT_EQ (canvas.addedPanelContainers.size(), 1u);
}

TEST_F (ContainerPanelTest, RowsAreLaidOutFromTheContentWidth)
{
    addContainer ({ "p1", "A" });
    addContainer ({ "p2", "B", "", false });
    auto& p = makePanel();

    const auto contentWidth = p.getViewport().getWidth() - 12;
    EXPECT_EQ (p.getContent().getWidth(), contentWidth);
    // Integer division gives the step between the four bound fields. With a content width of 288,
    // q is 70, so the H field starts at 4 + 210 = 214 and is 68 wide, leaving a gap of two.
    const auto q = (contentWidth - 8) / 4;

    auto& second = row (1);
    EXPECT_EQ (second.selectButton.getBounds(), juce::Rectangle<int> (4, 58, 20, 24));
    EXPECT_EQ (second.showTemporarilyButton.getBounds(), juce::Rectangle<int> (70, 58, 20, 24));
    EXPECT_EQ (second.titleField.getBounds(), juce::Rectangle<int> (92, 56, 70, 28));
    EXPECT_EQ (second.groupBox.getRight(), contentWidth - 4);
    EXPECT_EQ (second.hField.getBounds(), juce::Rectangle<int> (4 + 3 * q, 84, q - 2, 22));

    // The "T" button shows only while hidden; the toggles show the state.
    EXPECT_FALSE (row (0).showTemporarilyButton.isVisible());
    EXPECT_TRUE (second.showTemporarilyButton.isVisible());
    EXPECT_EQ (row (0).visibilityToggle.getButtonText(), "V");
    EXPECT_EQ (second.visibilityToggle.getButtonText(), "H");
    EXPECT_EQ (second.groupBox.getTooltip(),
               "Toggle Group - containers in same group auto-hide when one shows");
}

TEST_F (ContainerPanelTest, TypedGroupsAreListedInEveryRow)
{
    addContainer ({ "p1", "A", "Tabs A" });
    addContainer ({ "p2", "B", "Group2" });
    addContainer ({ "p3", "C" });
    makePanel();

    // Ids 1 to 4 are fixed and typed names follow from 5. "Group2" is in use by a container but
    // already among the fixed ones, so it is not listed twice.
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ (groupItems (row (r).groupBox), "None#1|Group1#2|Group2#3|Group3#4|Tabs A#5");

    EXPECT_EQ (row (0).groupBox.getSelectedId(), 5);
    EXPECT_EQ (row (1).groupBox.getSelectedId(), 3);
    EXPECT_EQ (row (2).groupBox.getSelectedId(), 1);

    // Typed text is stored as typed and then listed everywhere.
    row (2).groupBox.setText ("Tabs B", juce::sendNotificationSync);
    // The synchronous notification has already run the handler, so the node can be checked at
    // once; the lists in the other rows change with the rebuild.
    EXPECT_EQ (gui.getChild (2)[IDs::panelToggleGroup].toString(), "Tabs B");
    letContainerPanelRebuild();
    EXPECT_EQ (groupItems (row (0).groupBox), "None#1|Group1#2|Group2#3|Group3#4|Tabs A#5|Tabs B#6");

    // "None" stores an empty group.
    row (0).groupBox.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (gui.getChild (0)[IDs::panelToggleGroup].toString(), "");
}

TEST_F (ContainerPanelTest, ShowingAContainerHidesOnlyTheOthersOfItsGroup)
{
    auto a = addContainer ({ "a", "A", "Group1" });
    auto b = addContainer ({ "b", "B", "Group1" });
    auto c = addContainer ({ "c", "C", "Group1", false });
    auto d = addContainer ({ "d", "D", "Group2" });
    auto e = addContainer ({ "e", "E" });
    makePanel();

    // c is the hidden one of three in Group1: showing it hides a and b. d is in another group and
    // e in none, so both stay visible.
    clickContainerButton (row (2).visibilityToggle);
    EXPECT_TRUE ((bool) c[IDs::visible]);
    EXPECT_FALSE ((bool) a[IDs::visible]);
    EXPECT_FALSE ((bool) b[IDs::visible]);
    EXPECT_TRUE ((bool) d[IDs::visible]);
    EXPECT_TRUE ((bool) e[IDs::visible]);
    EXPECT_EQ (row (2).visibilityToggle.getButtonText(), "V");
    EXPECT_FALSE (row (2).showTemporarilyButton.isVisible());

    // Hiding changes nobody else.
    clickContainerButton (row (3).visibilityToggle);
    EXPECT_FALSE ((bool) d[IDs::visible]);
    EXPECT_TRUE ((bool) c[IDs::visible]);
    EXPECT_EQ (row (3).visibilityToggle.getButtonText(), "H");
    EXPECT_TRUE (row (3).showTemporarilyButton.isVisible());

    // No write goes through the undo manager.
    EXPECT_FALSE (KUndoManager::getInstance()->canUndo());
}

TEST_F (ContainerPanelTest, DefaultMarkClearsTheGroupsOtherMarksAndHidesThem)
{
    auto a = addContainer ({ "a", "A", "Group1", false });
    auto b = addContainer ({ "b", "B", "Group1", true, 0, true });
    auto twin = addContainer ({ "a", "Twin", "Group1", true, 0, true }); // shares a's panelId
    auto d = addContainer ({ "d", "D", "Group2", true, 0, true });
    makePanel();

    // Marking a as default also shows it, and takes both the mark and the visibility from the
    // others in Group1. The twin has the same panelId as a and still loses both, so the one to
    // keep is told apart by node, not by id.
    clickContainerButton (row (0).defaultToggle);
    EXPECT_TRUE ((bool) a[IDs::defaultVisible]);
    EXPECT_TRUE ((bool) a[IDs::visible]);

    for (auto& other : { b, twin })
    {
        EXPECT_FALSE ((bool) other[IDs::defaultVisible]);
        EXPECT_FALSE ((bool) other[IDs::visible]);
    }

    EXPECT_TRUE ((bool) d[IDs::defaultVisible]);
    EXPECT_TRUE ((bool) d[IDs::visible]);
    EXPECT_TRUE (row (0).defaultToggle.getToggleState());

    // Clearing the mark leaves visible as it is.
    clickContainerButton (row (0).defaultToggle);
    EXPECT_FALSE ((bool) a[IDs::defaultVisible]);
    EXPECT_TRUE ((bool) a[IDs::visible]);

    // The twin's row acts on the first container with its panelId.
    typeIntoContainerField (row (2).titleField, "Renamed");
    EXPECT_EQ (a[IDs::title].toString(), "Renamed");
    EXPECT_EQ (twin[IDs::title].toString(), "Twin");
}

TEST_F (ContainerPanelTest, ShowTemporarilySelectsAndTellsWithoutHidingTheGroup)
{
    auto a = addContainer ({ "a", "A", "Group1" });
    auto c = addContainer ({ "c", "Hidden One", "Group1", false, 7 });
    makePanel();

    // Unlike the visibility toggle, this button leaves a visible although both are in Group1. It
    // also stores c's compIndex, 7, as the selection and reports through the dialogs.
    clickContainerButton (row (1).showTemporarilyButton);
    EXPECT_TRUE ((bool) c[IDs::visible]);
    EXPECT_TRUE ((bool) a[IDs::visible]);
    EXPECT_EQ ((int) gui[IDs::selectedComp], 7);
    ASSERT_EQ (dialogs.messages.size(), 1u);
    EXPECT_EQ (dialogs.messages[0].first, "Container Shown");
    EXPECT_EQ (dialogs.messages[0].second, "Container 'Hidden One' is now visible. Move it as needed, then "
                                           "toggle visibility off when done.");

    // ">" selects only a container that has a compIndex.
    gui.setProperty (IDs::selectedComp, 3, nullptr);
    clickContainerButton (row (0).selectButton);
    EXPECT_EQ ((int) gui[IDs::selectedComp], 3);
    clickContainerButton (row (1).selectButton);
    EXPECT_EQ ((int) gui[IDs::selectedComp], 7);
}

TEST_F (ContainerPanelTest, TypedTitlesAndBoundsAreStored)
{
    auto a = addContainer ({ "a", "A" });
    makePanel();

    typeIntoContainerField (row (0).titleField, "Drums");
    EXPECT_EQ (a[IDs::title].toString(), "Drums");

    struct Case
    {
        int field;
        const char* text;
        const juce::Identifier& property;
        int expected;
    };

    // The prefix is optional, and reading stops at the first character that cannot belong to the
    // number: "Y: -12px" gives -12 and "W:40:9" gives 40. Text without digits counts as 0.
    const Case cases[] = {
        { 0, "X:250", IDs::x, 250 },    { 0, "250", IDs::x, 250 },   { 0, "abc", IDs::x, 0 },
        { 1, "Y: -12px", IDs::y, -12 }, { 2, "W:40:9", IDs::w, 40 }, { 3, "  77", IDs::h, 77 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        // 999 differs from each expected result, so a 0 or 77 found later must come from the typed
        // text and not from an earlier case.
        a.setProperty (c.property, 999, nullptr);
        letContainerPanelRebuild();

        // The row only after the rebuild: the write above replaced every row.
        auto& r = row (0);
        juce::Label* fields[] = { &r.xField, &r.yField, &r.wField, &r.hField };
        typeIntoContainerField (*fields[c.field], c.text);
        EXPECT_EQ ((int) a[c.property], c.expected);
    }

    EXPECT_EQ (row (0).xField.getText(), "X:0");
    EXPECT_EQ (ContainerPanel::parseBoundText (""), 0);
    EXPECT_EQ (ContainerPanel::parseBoundText ("-"), 0);
    EXPECT_EQ (ContainerPanel::parseBoundText ("99999999999"), std::numeric_limits<int>::max());
    EXPECT_EQ (ContainerPanel::parseBoundText ("-99999999999"), std::numeric_limits<int>::min());
}

TEST_F (ContainerPanelTest, ARowControlOutlivesItsOwnHandler)
{
    addContainer ({ "a", "A", "Group1", false });
    addContainer ({ "b", "B", "Group1" });
    makePanel();

    // Each control's handler writes its container, which rebuilds every row.
    auto checkSurvives =
        [this] (juce::Component& control, std::function<void()>& handler, const std::function<void()>& act)
    {
        juce::Component::SafePointer<juce::Component> safeControl (&control);
        bool aliveAfterHandler = false;
        auto original = handler;
        // The wrapper looks at the control right after its own handler has returned. It must still
        // exist then, since JUCE code further up the call is still using it; this works because
        // the handler's write posts the rebuild instead of running it.
        handler = [original, safeControl, &aliveAfterHandler]
        {
            original();
            aliveAfterHandler = safeControl != nullptr;
        };

        act();
        letContainerPanelRebuild();
        EXPECT_TRUE (aliveAfterHandler);
        EXPECT_EQ (safeControl, nullptr); // replaced by the rebuild that followed
    };

    {
        auto& toggle = row (0).visibilityToggle;
        checkSurvives (toggle, toggle.onClick, [&toggle] { toggle.triggerClick(); });
    }
    {
        // Fetched after the previous step's rebuild; a reference taken before it would point into
        // a deleted row.
        auto& field = row (1).titleField;
        checkSurvives (field, field.onTextChange, [&field] { typeIntoContainerField (field, "Renamed"); });
    }
    {
        auto& box = row (1).groupBox;
        checkSurvives (box, box.onChange, [&box] { box.setSelectedId (3, juce::sendNotificationSync); });
    }

    EXPECT_EQ (row (1).titleField.getText(), "Renamed");
    EXPECT_EQ (row (1).toggleGroup, "Group2");
    EXPECT_EQ (row (0).visibilityToggle.getButtonText(), "V");

    // A panel that goes with a rebuild pending leaves nothing behind.
    gui.getChild (0).setProperty (IDs::title, "Gone", nullptr);
    // The write above has queued a rebuild. Deleting the panel now checks that the queued message
    // copes with a missing panel, and the second write that the panel no longer listens to the
    // tree.
    panel.reset();
    letContainerPanelRebuild();
    gui.getChild (0).setProperty (IDs::title, "Again", nullptr);
}

TEST (ContainerPanelLayerGroups, FindsGroupsDepthFirstOnlyThroughGroups)
{
    juce::ValueTree layers (IDs::LAYERS);
    juce::ValueTree outer (IDs::LAYERGROUP), inner (IDs::LAYERGROUP), underLayer (IDs::LAYERGROUP),
        layer (IDs::LAYER), later (IDs::LAYERGROUP);
    outer.setProperty (IDs::layerGroupID, "outer", nullptr);
    inner.setProperty (IDs::layerGroupID, "inner", nullptr);
    underLayer.setProperty (IDs::layerGroupID, "under", nullptr);
    later.setProperty (IDs::layerGroupID, "inner", nullptr);
    outer.appendChild (inner, nullptr);
    layer.appendChild (underLayer, nullptr);
    layers.appendChild (outer, nullptr);
    layers.appendChild (layer, nullptr);
    layers.appendChild (later, nullptr);

    EXPECT_EQ (findLayerGroupById (layers, "outer"), outer);
    // ValueTree's == compares the node itself, not its content, so this tells the nested group
    // from `later`, which has the same id and comes afterwards.
    EXPECT_EQ (findLayerGroupById (layers, "inner"), inner); // the depth-first hit comes first
    // The search goes down into groups but not into layers, so a group below a layer is not found.
    EXPECT_FALSE (findLayerGroupById (layers, "under").isValid());
    EXPECT_FALSE (findLayerGroupById (layers, "").isValid());
    EXPECT_FALSE (findLayerGroupById ({}, "outer").isValid());
}
} // namespace
