/*
 * Drives the synth editor page from outside and checks what its canvas, settings panel, link
 * picker and layer browsers show in answer. The fixture builds a project tree of one preset,
 * starts an engine on its instrument node and makes the page on demand; the page borrows the
 * engine's parameters and, in some tests, a designer. A selection reaches the settings panel
 * either from the canvas or from the GUI tree's selectedComp property, and the tests then find the
 * panel's rows by type and name. Mouse presses go through the window's native peer, so the page
 * has to be on the desktop first. The undo manager is one shared instance, which is why its
 * history is cleared around each test.
 */
#include "Designer/GUIDesigner.h"
#include "FXEditor/ControlPropertiesSection.h"
#include "PropertyRowWindow.h"
#include "SynthEditor/SynthEditor.h"

#include <Engine/AudioModuleManager.h>
#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>
#include <Parameters/ParameterTables.h>
#include <gtest/gtest.h>

namespace
{
/** The synth editor page over a blank project played by a real engine, in a window of its own,
    with or without a designer over the project's GUI tree. */
class SynthEditorCanvas : public ::testing::Test
{
protected:
    // Builds the instrument node completely, with one preset selected by index 0, before the
    // engine is constructed on it. The tree edits pass a null undo manager, so they leave no undo
    // steps behind.
    void SetUp() override
    {
        KUndoManager::getInstance()->clearUndoHistory();
        root = createBlankProjectRoot();
        auto instrument = root.getChildWithName (IDs::INSTRUMENT);
        instrument.removeAllChildren (nullptr);
        instrument.appendChild (createDefaultPresetState ("One"), nullptr);
        instrument.setProperty (IDs::selectedPresetIndex, 0, nullptr);
        engine = std::make_unique<AudioModuleManager> (instrument);
    }

    // Takes things down in the reverse order of borrowing: the page was given the designer's raw
    // pointer and the engine's parameters, so it goes first, then the designer, then the engine.
    // The settings panel is reached through the page and has to be detached while the page still
    // exists.
    void TearDown() override
    {
        if (page != nullptr)
        {
            window.removeChildComponent (page.get());
            panelWindow.removeChildComponent (&page->getSettingsPanel());
        }

        window.removeFromDesktop();
        panelWindow.removeFromDesktop();
        page = nullptr;
        designer = nullptr;
        engine = nullptr;
        KUndoManager::getInstance()->clearUndoHistory();
    }

    // The reference points into the engine's sampler processor and is good only while the engine
    // lives.
    InstrumentParameters& parameters() { return engine->getSamplerProcessor().getInstrumentParameters(); }
    // A ValueTree is a handle to a shared node, so edits made through the returned value change
    // the engine's selected preset itself.
    juce::ValueTree preset() { return engine->getSamplerProcessor().getSelectedPreset()->getState(); }

    /** The page shown at 900 x 900, so that its canvas takes real presses. */
    SynthEditor& make (bool withDesigner = false)
    {
        // The designer has to exist before the page, which takes its raw pointer; without one,
        // get() hands the page null.
        if (withDesigner)
            designer = std::make_unique<GUIDesigner> (root, parameters(), false, keyboardState);
        page = std::make_unique<SynthEditor> (parameters(), designer.get());
        window.setBounds (0, 0, 900, 900);
        page->setBounds (window.getLocalBounds());
        window.addAndMakeVisible (*page);
        // Going on the desktop gives the window its native peer, which press() needs to deliver
        // events.
        window.addToDesktop (0);
        window.setVisible (true);
        return *page;
    }

    /** A left or right press and release at a point of the canvas. */
    void press (juce::Point<int> at, juce::ModifierKeys button = juce::ModifierKeys::leftButtonModifier)
    {
        auto* peer = window.getPeer();
        ASSERT_NE (peer, nullptr);
        // The peer expects window coordinates, so the canvas point is shifted by the canvas's
        // place in the window: canvas (0, 0) is window (280, 44).
        const auto point = window.getLocalPoint (&page->getCanvas(), at).toFloat();

        // The first pass, with the button held, is the press; the second, with no buttons, is the
        // release. Each event is stamped 300 ms after the last, so time never runs backwards and
        // two presses in a row lie 600 ms apart.
        for (auto buttons : { button, juce::ModifierKeys() })
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, point, buttons,
                                    juce::MouseInputSource::defaultPressure,
                                    juce::MouseInputSource::defaultOrientation, eventTime += 300);
    }

    /** Shows the settings panel (the page does not) so that its text rows can be typed into. */
    void showPanel()
    {
        panelWindow.setBounds (0, 0, 400, 400);
        page->getSettingsPanel().setBounds (panelWindow.getLocalBounds());
        panelWindow.addAndMakeVisible (page->getSettingsPanel());
        panelWindow.addToDesktop (0);
        panelWindow.setVisible (true);
    }

    juce::StringArray sections() { return page->getSettingsPanel().getSectionNames(); }

    // Searches depth first: a child is tested, then its whole subtree, before the next sibling.
    // Both the type and the name have to match, the starting component itself is not tested, and
    // null means that nothing matched.
    template <typename Type> static Type* findRow (juce::Component& in, const juce::String& name)
    {
        for (auto* child : in.getChildren())
        {
            if (auto* row = dynamic_cast<Type*> (child); row != nullptr && row->getName() == name)
                return row;

            if (auto* deeper = findRow<Type> (*child, name))
                return deeper;
        }

        return nullptr;
    }

    // Reports which of the five expected rows exist, in the order of this list and not in the
    // panel's own order, so a comparison proves presence but not layout.
    juce::StringArray panelRowNames()
    {
        juce::StringArray names;
        for (const auto* name : { "X", "Y", "Width", "Height", "Control Link" })
            if (findRow<juce::PropertyComponent> (page->getSettingsPanel(), name) != nullptr)
                names.add (name);
        return names;
    }

    juce::String panelText (const juce::String& row)
    {
        auto* text = findRow<juce::TextPropertyComponent> (page->getSettingsPanel(), row);
        return text != nullptr ? text->getText() : "<none>";
    }

    // Null when the panel shows no link row, so callers assert on it before use.
    CategorizedChoicePropertyComponent* panelLink()
    {
        return findRow<CategorizedChoicePropertyComponent> (page->getSettingsPanel(), "Control Link");
    }

    /** Types into a text row of the shown panel key by key and commits, as leaving the box does. */
    void typeInto (const juce::String& row, const juce::String& keys)
    {
        auto* text = findRow<juce::TextPropertyComponent> (page->getSettingsPanel(), row);
        ASSERT_NE (text, nullptr) << row;
        // The row's editable text sits in a Label child; the first one found is used.
        juce::Label* label = nullptr;
        for (auto* child : text->getChildren())
            if (label == nullptr)
                label = dynamic_cast<juce::Label*> (child);
        ASSERT_NE (label, nullptr);
        label->showEditor();
        auto* editor = label->getCurrentTextEditor();
        ASSERT_NE (editor, nullptr);
        typeIntoEditor (*editor, keys);
        // False means the edit is not discarded, so the typed text is committed to the row's
        // value.
        label->hideEditor (false);
    }

    juce::ValueTree root;
    juce::MidiKeyboardState keyboardState;
    std::unique_ptr<AudioModuleManager> engine;
    std::unique_ptr<GUIDesigner> designer;
    std::unique_ptr<SynthEditor> page;
    // The page and its settings panel are shown in separate windows, as the panel is not a visible
    // part of the page.
    juce::Component window, panelWindow;
    // Time stamp of the last simulated mouse event, raised before each new one; the first press is
    // stamped 1300.
    juce::int64 eventTime = 1000;
};

/** Every entry of the menu and its sub-menus, as "Top > Sub > Item" paths with their actions. */
void synthCanvasFlattenMenu (const juce::PopupMenu& menu, const juce::String& prefix,
                             std::vector<std::pair<juce::String, std::function<void()>>>& out)
{
    // An entry that opens a sub-menu is listed itself before its children, which get its text as a
    // prefix, as in "Keys > OSC 3 > synthDetune". The action can be empty, so a caller checks it
    // before calling.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        out.emplace_back (prefix + item.text, item.action);

        if (item.subMenu != nullptr)
            synthCanvasFlattenMenu (*item.subMenu, prefix + item.text + " > ", out);
    }
}

// Keeps the paths in menu order and drops the actions, for tests that ask only what is offered.
juce::StringArray synthCanvasMenuPaths (CategorizedChoicePropertyComponent& link)
{
    std::vector<std::pair<juce::String, std::function<void()>>> entries;
    synthCanvasFlattenMenu (link.buildMenu(), {}, entries);
    juce::StringArray paths;
    for (const auto& entry : entries)
        paths.add (entry.first);
    return paths;
}
} // namespace

// With the page at 900 x 900, the canvas starts at x 280 and y 44 and reaches the right and bottom
// edges: 280 + 620 = 900 and 44 + 856 = 900.
TEST_F (SynthEditorCanvas, TheCanvasFillsThePageBesideTheLayersColumn)
{
    auto& synth = make();
    EXPECT_TRUE (synth.getCanvas().isVisible());
    EXPECT_EQ (synth.getCanvas().getBounds(), juce::Rectangle<int> (280, 44, 620, 856));
}

TEST_F (SynthEditorCanvas, AddingSelectsThenReportsAndThePanelShowsTheControlsRows)
{
    // The canvas's own order of reports, on a canvas of its own.
    CenterCanvas alone;
    alone.setSize (400, 300);
    juce::StringArray reports;
    // Clearing the selection reports a null component, so the callback has to allow for it.
    alone.onComponentSelected = [&] (CenterCanvas::PlacedComponent* c)
    { reports.add ("selected " + (c != nullptr ? c->componentName : "null")); };
    alone.onComponentAdded = [&] (CenterCanvas::PlacedComponent* c)
    { reports.add ("added " + c->componentName); };
    alone.addComponent ("Fader", "Fader");
    ASSERT_EQ (alone.getPlacedComponents().size(), 1);
    const auto* fader = alone.getPlacedComponents().getFirst();
    // An 80 x 80 control is centred in the canvas: (400 - 80) / 2 = 160 across and (300 - 80) / 2
    // = 110 down.
    EXPECT_EQ (fader->getBounds(), juce::Rectangle<int> (160, 110, 80, 80));
    EXPECT_EQ (fader->componentType, "Fader");
    EXPECT_TRUE (fader->selected);
    EXPECT_EQ (alone.getSelectedComponent(), fader);
    // The selection is reported before the addition, so a listener to the second report already
    // finds the new control selected.
    EXPECT_EQ (reports, juce::StringArray ("selected Fader", "added Fader"));

    // "knob" is no kind: a plain control that keeps the text it was given.
    alone.addComponent ("knob", "knob");
    EXPECT_EQ (alone.getPlacedComponents().getLast()->componentType, "knob");
    EXPECT_FALSE (fader->selected) << "one control selected at a time";

    // On the page: the panel shows the added control's bounds and link.
    auto& synth = make();
    synth.getCanvas().addComponent ("Fader", "Fader");
    EXPECT_EQ (sections(), juce::StringArray ("Fader - PROPERTIES"));
    EXPECT_EQ (panelRowNames(), juce::StringArray ({ "X", "Y", "Width", "Height", "Control Link" }));
    // Centred again, now in the page's 620 x 856 canvas: (620 - 80) / 2 = 270 and (856 - 80) / 2 =
    // 388.
    EXPECT_EQ (panelText ("X"), "270");
    EXPECT_EQ (panelText ("Y"), "388");
    EXPECT_EQ (panelText ("Width"), "80");
    EXPECT_EQ (panelText ("Height"), "80");
    ASSERT_NE (panelLink(), nullptr);
    EXPECT_EQ (panelLink()->getValue().toString(), "");
    // The fader was placed on the canvas and not by the designer; a description without a
    // compIndex gives "comp_0".
    EXPECT_EQ (panelLink()->guiComponentID, "comp_0");
    EXPECT_EQ (panelLink()->connectionManager, &synth.getConnectionManager());

    synth.getCanvas().addComponent ("Button", "Button");
    // The new control's section replaces the fader's instead of being added below it.
    EXPECT_EQ (sections(), juce::StringArray ("Button - PROPERTIES"));

    // Null shows the page's "OSC" section, which holds nothing.
    synth.showSectionProperties ("COMP");
    // "COMP" has just put a section in the panel, so the emptiness checked next comes from the
    // null selection.
    synth.getCanvas().selectComponent (nullptr);
    EXPECT_TRUE (sections().isEmpty());
    EXPECT_EQ (synth.getCanvas().getSelectedComponent(), nullptr);
}

TEST_F (SynthEditorCanvas, PressesOnTheCanvasSelectTheFirstControlHitOrClearTheSelection)
{
    auto& synth = make();
    auto& canvas = synth.getCanvas();
    canvas.addComponent ("Knob", "Knob");
    canvas.addComponent ("Slider", "Slider");
    auto* knob = canvas.getPlacedComponents()[0];
    auto* slider = canvas.getPlacedComponents()[1];
    // Both controls start at the centre of the canvas. Moving the slider to the corner leaves the
    // knob's centre uncovered for the press below.
    slider->setTopLeftPosition (10, 10);
    // The control added last holds the selection, which is what the next press must leave alone.
    ASSERT_EQ (canvas.getSelectedComponent(), slider);

    // A press on a placed control is that control's: the selection stays.
    press (knob->getBounds().getCentre());
    EXPECT_EQ (canvas.getSelectedComponent(), slider);
    EXPECT_EQ (sections(), juce::StringArray ("Slider - PROPERTIES"));

    // A press the canvas itself takes where both lie: the earlier control is hit.
    slider->setBounds (knob->getBounds());
    const auto at = knob->getBounds().getCentre().toFloat();
    const auto now = juce::Time::getCurrentTime();
    // The handler is called directly because a press through the window would go to the child
    // component on top and never reach the canvas. Both controls cover the point, and the knob
    // wins by coming first in the placed list.
    canvas.mouseDown (
        juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at,
                          juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                          juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                          juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                          juce::MouseInputSource::defaultTiltY, &canvas, &canvas, now, at, now, 1, false));
    EXPECT_EQ (canvas.getSelectedComponent(), knob);
    EXPECT_TRUE (knob->selected);
    EXPECT_FALSE (slider->selected);
    EXPECT_EQ (sections(), juce::StringArray ("Knob - PROPERTIES"));

    // Empty canvas, left and right: the selection goes and the panel goes back to "OSC".
    for (auto button : { juce::ModifierKeys::leftButtonModifier, juce::ModifierKeys::rightButtonModifier })
    {
        // Selected anew in each round, since the round before has cleared it.
        canvas.selectComponent (knob);
        ASSERT_EQ (sections(), juce::StringArray ("Knob - PROPERTIES"));
        // The point (600, 800) is inside the 620 x 856 canvas but clear of both controls, which
        // span 270 to 350 across and 388 to 468 down.
        press ({ 600, 800 }, button);
        EXPECT_EQ (canvas.getSelectedComponent(), nullptr);
        EXPECT_FALSE (knob->selected);
        EXPECT_TRUE (sections().isEmpty());

        // The right press also opens the add menu, dismissed here unchosen.
        auto& modal = *juce::ModalComponentManager::getInstance();
        juce::PopupMenu::dismissAllActiveMenus();
        // Dismissal finishes through the message loop, so the test pumps until no modal component
        // is left; otherwise the menu could still be open in a later check.
        EXPECT_TRUE (TestSupport::pumpUntil ([&] { return modal.getNumModalComponents() == 0; }));
        // A menu closed without a choice adds no control.
        EXPECT_EQ (canvas.getPlacedComponents().size(), 2);
    }

    // Nothing is moved by the presses.
    EXPECT_EQ (knob->getBounds(), juce::Rectangle<int> (270, 388, 80, 80));
}

TEST_F (SynthEditorCanvas, TheLinkPickerNamesTheControlAndOffersEveryKind)
{
    auto& synth = make();

    // A void compIndex stands for a control that lacks the property altogether.
    struct Case
    {
        juce::var compIndex;
        const char* id;
    };

    // The index may be stored as a number or as text; 12 gives "comp_12" and "7" gives "comp_7".
    for (const auto& c : { Case{ {}, "comp_0" }, Case{ 12, "comp_12" }, Case{ "7", "comp_7" } })
    {
        juce::ValueTree control (IDs::KNOB);
        if (! c.compIndex.isVoid())
            control.setProperty (IDs::compIndex, c.compIndex, nullptr);

        // The array owns the rows and deletes them at the end of each round; the link pointer
        // taken from it is only borrowed.
        juce::OwnedArray<juce::PropertyComponent> rows;
        rows.addArray (synth.createControlPropertiesSection (control));
        // Four bounds rows come first, so the link picker is the fifth, at index 4.
        ASSERT_EQ (rows.size(), 5);
        auto* link = dynamic_cast<CategorizedChoicePropertyComponent*> (rows[4]);
        ASSERT_NE (link, nullptr);
        EXPECT_EQ (link->getName(), "Control Link");
        EXPECT_EQ (link->guiComponentID, c.id);
    }

    // Kind filter -1: float, switch and choice parameters alike.
    juce::ValueTree control (IDs::KNOB);
    // Has to stay alive as long as the link pointer below is used.
    juce::OwnedArray<juce::PropertyComponent> rows;
    rows.addArray (synth.createControlPropertiesSection (control));
    auto* link = dynamic_cast<CategorizedChoicePropertyComponent*> (rows[4]);
    ASSERT_NE (link, nullptr);
    const auto paths = synthCanvasMenuPaths (*link);

    struct Offered
    {
        const char* id;
        int kind;
        const char* category;
    };

    // One parameter of each kind, with the sub-menu it is expected under.
    for (const auto& o : { Offered{ "filterCutoff", kParameterKindFloat, "FX > Filter > " },
                           Offered{ "driveOnOff", kParameterKindSwitch, "FX > Drive & Distortion > " },
                           Offered{ "filterType", kParameterKindChoice, "FX > Filter > " } })
    {
        const int index = getParameterIndex (o.id);
        // A negative index means an unknown id, so this stops the test before the index is used
        // for lookups.
        ASSERT_GE (index, 0) << o.id;
        ASSERT_EQ (getParameterKind (index), o.kind) << o.id;
        const auto name = getParameterDisplayName (index);
        // An entry may be the display name alone or the name followed by the id in brackets, such
        // as "(filterCutoff)"; either form counts.
        EXPECT_TRUE (paths.contains (o.category + name) ||
                     paths.contains (o.category + name + " (" + o.id + ")"))
            << o.id;
    }
}

TEST_F (SynthEditorCanvas, TheLayerModuleListNamesModulesByChildPosition)
{
    preset().removeAllChildren (nullptr);
    auto withOsc = createDefaultLayerState (0, "Keys");
    withOsc.setProperty (IDs::layerId, "layer_1", nullptr);
    // The two samples take child positions 0 and 1, which pushes the modules to positions 2 and 3.
    // Samples are not listed, yet they count towards the numbers.
    withOsc.appendChild (juce::ValueTree (IDs::SAMPLE), nullptr);
    withOsc.appendChild (juce::ValueTree (IDs::SAMPLE), nullptr);
    juce::ValueTree osc (IDs::OSC);
    osc.setProperty (IDs::moduleId, "OSC_layer_1_4", nullptr);
    withOsc.appendChild (osc, nullptr);
    juce::ValueTree lfo (IDs::LFO); // no moduleId
    withOsc.appendChild (lfo, nullptr);
    preset().appendChild (withOsc, nullptr);
    auto bare = createDefaultLayerState (1, "Pads");
    bare.appendChild (juce::ValueTree (IDs::SAMPLE), nullptr);
    preset().appendChild (bare, nullptr);

    // Made after the preset is filled, so the page reads the finished layers.
    auto& synth = make();
    const auto list = synth.buildLayerModuleList();
    ASSERT_EQ (list.size(), 2u);
    EXPECT_EQ (list[0].layerName, "Keys");
    EXPECT_EQ (list[0].layerIndex, 0);
    ASSERT_EQ (list[0].modules.size(), 2u);
    EXPECT_EQ (list[0].modules[0].moduleType, "OSC");
    // The number is the child position plus one: the oscillator at position 2 is "OSC 3" and the
    // LFO at position 3 is "LFO 4". It has nothing to do with the 4 at the end of the moduleId.
    EXPECT_EQ (list[0].modules[0].displayName, "OSC 3");
    EXPECT_EQ (list[0].modules[0].moduleInstanceID, "OSC_layer_1_4");
    EXPECT_EQ (list[0].modules[1].displayName, "LFO 4");
    // A module without a moduleId is still listed, with an empty instance id.
    EXPECT_EQ (list[0].modules[1].moduleInstanceID, "");
    EXPECT_EQ (list[1].layerName, "Pads");
    EXPECT_EQ (list[1].layerIndex, 1);
    // A layer holding just a sample appears in the list with no modules.
    EXPECT_TRUE (list[1].modules.empty());

    // The picker on a placed control offers them and records the link in the page's connections.
    synth.getCanvas().addComponent ("Knob", "Knob");
    auto* link = panelLink();
    ASSERT_NE (link, nullptr);
    ASSERT_EQ (link->layerDescriptors.size(), 2u);
    std::vector<std::pair<juce::String, std::function<void()>>> entries;
    synthCanvasFlattenMenu (link->buildMenu(), {}, entries);
    bool chosen = false;
    for (const auto& [path, action] : entries)
    {
        // The path is made of the layer name, the module's display name and the parameter id;
        // choosing the entry means running its action.
        if (path == "Keys > OSC 3 > synthDetune" && action != nullptr)
        {
            action();
            chosen = true;
        }
    }
    ASSERT_TRUE (chosen);
    const auto connectionID = link->getValue().toString();
    // The id opens with the layer's index, 0, and not with its layerId, "layer_1"; the module id
    // and the parameter follow. Only the start is compared, so more may come after it.
    EXPECT_TRUE (connectionID.startsWith ("layer_0_OSC_layer_1_4_synthDetune")) << connectionID;
    const auto connection = synth.getConnectionManager().readParameterConnection (connectionID);
    EXPECT_TRUE (connection.active);
    EXPECT_EQ (connection.moduleInstanceID, "OSC_layer_1_4");

    // Both browsers hold the page's connections.
    EXPECT_EQ (synth.getLayerBrowser().connectionManager, &synth.getConnectionManager());
    EXPECT_EQ (synth.getDockLayerBrowser().connectionManager, &synth.getConnectionManager());
}

TEST_F (SynthEditorCanvas, TextRowsTakeFourCharactersAndOnlyDesignedControlsMakeUndoSteps)
{
    auto& synth = make (true);
    // The rows need a window of their own here, because typing opens a real text editor in them.
    showPanel();

    // A placed control's description belongs to no project: no undo step.
    synth.getCanvas().addComponent ("Fader", "Fader");
    // Five keys are typed and the first four are kept.
    typeInto ("Width", "12345");
    EXPECT_EQ (panelText ("Width"), "1234");
    EXPECT_TRUE (KUndoManager::getInstance()->getUndoDescriptions().isEmpty());

    // A designed control, by compIndex: one step named after the row, which undo takes back.
    auto gui = designer->getGuiTree();
    designer->addKnob (40, 60, "", "Cutoff");
    // Adding the knob may leave steps of its own; clearing them lets the check below count just
    // the typed edit.
    KUndoManager::getInstance()->clearUndoHistory();
    juce::ValueTree knob;
    // There is no break, so the last knob in the tree is taken.
    for (const auto& child : gui)
        if (child.hasType (IDs::KNOB))
            knob = child;
    ASSERT_TRUE (knob.isValid());

    // Writing selectedComp is how the designer announces a selection; the page answers by showing
    // the control with that compIndex.
    gui.setProperty (IDs::selectedComp, knob[IDs::compIndex], nullptr);
    EXPECT_EQ (sections(), juce::StringArray (knob[IDs::guiType].toString() + " - PROPERTIES"));
    EXPECT_EQ (panelText ("X"), knob[IDs::x].toString());
    EXPECT_EQ (panelLink()->guiComponentID, "comp_" + knob[IDs::compIndex].toString());

    const auto widthBefore = knob[IDs::w];
    typeInto ("Width", "98765");
    // Compared as text, so it does not matter whether the row stores a number or a string.
    EXPECT_EQ (knob[IDs::w].toString(), "9876");
    EXPECT_EQ (undoStepNames(), juce::StringArray ("Width"));
    KUndoManager::getInstance()->undo();
    EXPECT_EQ (knob[IDs::w], widthBefore);
}

TEST_F (SynthEditorCanvas, TheDesignersSelectionShowsTheControlWithThatCompIndex)
{
    make (true);
    auto gui = designer->getGuiTree();

    // Two children: selectedComp 3 names neither.
    gui.removeAllChildren (nullptr);
    // The x values, 10 and 20, tell the two knobs apart in the panel, as both have the same
    // guiType.
    for (int i = 1; i <= 2; ++i)
    {
        juce::ValueTree knob (IDs::KNOB);
        knob.setProperty (IDs::compIndex, i, nullptr);
        knob.setProperty (IDs::guiType, 5, nullptr);
        knob.setProperty (IDs::x, 10 * i, nullptr);
        gui.appendChild (knob, nullptr);
    }
    // Fills the panel first, so that its being empty afterwards is the work of the selection.
    page->showSectionProperties ("COMP");
    gui.setProperty (IDs::selectedComp, 3, nullptr);
    EXPECT_TRUE (sections().isEmpty());

    gui.setProperty (IDs::selectedComp, 2, nullptr);
    // The heading is the guiType as text, here the 5 set above.
    EXPECT_EQ (sections(), juce::StringArray ("5 - PROPERTIES"));
    EXPECT_EQ (panelText ("X"), "20");

    // A layer list first does not shift the selection onto another control.
    gui.addChild (juce::ValueTree (IDs::LAYERS), 0, nullptr);
    // The layer list now sits at position 0 and the knobs at 1 and 2. Lookup goes by compIndex, so
    // 1 still finds the knob with x 10.
    gui.setProperty (IDs::selectedComp, 1, nullptr);
    EXPECT_EQ (sections(), juce::StringArray ("5 - PROPERTIES"));
    EXPECT_EQ (panelText ("X"), "10");

    // Zero means that nothing is selected and empties the panel.
    gui.setProperty (IDs::selectedComp, 0, nullptr);
    EXPECT_TRUE (sections().isEmpty());
}

TEST_F (SynthEditorCanvas, ARebuildLaysEachBrowserOutOnceWithTheWholeList)
{
    auto& synth = make();
    for (int i = 0; i < 3; ++i)
    {
        synth.addLayer ("Layer " + juce::String (i));
        // addLayer appends, so the new layer is the last record, whatever the preset held before.
        synth.addModuleNode (synth.getNumLayerRecords() - 1, "OSC");
        synth.addModuleNode (synth.getNumLayerRecords() - 1, "LFO");
    }

    int layouts = 0;
    auto& dock = synth.getDockLayerBrowser();
    // Sized before the callback is attached, so a layout caused by the resize is not counted.
    dock.setSize (300, 600);
    dock.onLayoutChanged = [&layouts] { ++layouts; };
    synth.rebuildLayerList();
    // The callback refers to a local variable, so it is taken off before the later layout and
    // before the test ends.
    dock.onLayoutChanged = nullptr;
    EXPECT_EQ (layouts, 1);

    // The one layout is the one a layout of the finished list gives.
    ASSERT_EQ (dock.layerItems.size(), synth.getNumLayerRecords());
    juce::Array<juce::Rectangle<int>> placed;
    for (auto* item : dock.layerItems)
        for (auto* section : item->sections)
            placed.add (section->panel->getBounds());
    // Three layers with two modules each give six section panels.
    ASSERT_EQ (placed.size(), 6);
    // The same as asking that the content is at least as tall as the bottom edge of the last
    // panel.
    EXPECT_GT (dock.content.getHeight(), placed.getLast().getBottom() - 1);

    // A fresh layout of the unchanged list must put each panel where the rebuild left it, which
    // shows that the rebuild laid out the complete list.
    dock.updateLayout();
    int k = 0;
    for (auto* item : dock.layerItems)
        for (auto* section : item->sections)
            EXPECT_EQ (section->panel->getBounds(), placed[k++]);
}
