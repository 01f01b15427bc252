/*
 * Checks the inspector page of a visual EQ node from both ends: the rows edit the project's value
 * tree, and the display on the canvas must show the new value. The fixture puts one canvas and one
 * editor over the same root, so an edit made in a row reaches the display through that shared
 * tree. Undo runs through the KUndoManager singleton, whose history outlives a single test and is
 * therefore cleared before and after each one.
 */
#include "Canvas/GUIView.h"
#include "Designer/UIEditor.h"
#include "InspectorPlacementFixture.h"

#include <functional>
#include <memory>

namespace
{
using VisualEQPageSettings = Kavrino::GUI::VisualEQDisplaySettings;

/** A canvas with one visual EQ added beside the fixture's panel and tabbed container, and the
    inspector over the same project. */
struct VisualEQInspectorPageTest : ::testing::Test, InspectorPlacementFixture
{
    // Declared before canvas and editor, so both are destroyed while JUCE is still initialised.
    juce::ScopedJuceInitialiser_GUI juceGui;
    std::unique_ptr<GUIView> canvas;
    std::unique_ptr<UIEditor> editor;

    VisualEQInspectorPageTest()
    {
        canvas = std::make_unique<GUIView> (root, nullptr);
        canvas->setSize (1000, 600);
        canvas->addVisualEQ (50, 40);
        editor = std::make_unique<UIEditor> (root);
        // Adding the EQ belongs to the setup; with the history emptied here, an undo in a test can
        // only reach the test's own edits.
        KUndoManager::getInstance()->clearUndoHistory();
    }

    ~VisualEQInspectorPageTest() override
    {
        editor.reset();
        canvas.reset();
        KUndoManager::getInstance()->clearUndoHistory();
    }

    juce::ValueTree node() { return guiNode.getChildWithName (IDs::VisualEQ); }
    // Dereferences the first design without a check, so it relies on the EQ the constructor added.
    VisualEQDesign& design() { return *canvas->getDesigns().visualEQs.getFirst(); }
    VisualEQPageSettings shown() { return design().getDisplay()->getSettings(); }
};
} // namespace

TEST_F (VisualEQInspectorPageTest, GeneralAndControlRowsEditTheNodeAsOneUndoStepEach)
{
    ASSERT_TRUE (node().isValid());
    EXPECT_EQ (UIEditor::getSectionTitleForComponent (node()), "VisualEQ");
    auto sections = editor->createSectionsForComponent (node());

    checkInspectorPageRows (sections.general, node(), placementRows());
    EXPECT_TRUE (sections.style.isEmpty()); // so the frame shows no Style section
    checkInspectorPageRows (
        sections.control, node(),
        { { "Use OpenGL", InspectorPageRow::toggle, "useOpenGL", true, true },
          { "Display Mode", InspectorPageRow::choice, "displayMode", 2, 2 },
          { "Show Spectrum", InspectorPageRow::toggle, "showSpectrum", false, false },
          { "Show Post EQ", InspectorPageRow::toggle, "showPostEQ", false, false },
          { "Enable Glow", InspectorPageRow::toggle, "enableGlow", false, false },
          { "Enable Gradient", InspectorPageRow::toggle, "enableGradient", false, false } });

    EXPECT_EQ (inspectorPageChoices (sections.control[1]),
               juce::StringArray ("Parametric", "Graphic", "Both"));

    // The toggles carry no text; the label names them.
    for (int i : { 0, 2, 3, 4, 5 })
        for (auto* child : sections.control[i]->getChildren())
        {
            if (auto* button = dynamic_cast<juce::ToggleButton*> (child))
            {
                EXPECT_EQ (button->getButtonText(), "") << i;
            }
        }
}

TEST_F (VisualEQInspectorPageTest, EachEditShowsOnTheDisplayAtOnceAndLeavesTheSoundAlone)
{
    auto sections = editor->createSectionsForComponent (node());
    // A ValueTree is a handle to shared data. Without createCopy the comparison at the end would
    // set the tree against itself and pass whatever changed.
    const auto instrumentBefore = root.getChildWithName (IDs::INSTRUMENT).createCopy();

    struct Case
    {
        int row;
        // A bool for the toggle rows, the item index for the choice row.
        juce::var edit;
        std::function<bool (const VisualEQPageSettings&)> shows;
    };

    // Post EQ first: it shows on its own, before any other display setting changes.
    const Case cases[] = {
        { 3, false, [] (const VisualEQPageSettings& s) { return ! s.showPostEQ; } },
        { 1, 1, [] (const VisualEQPageSettings& s) { return s.displayMode == 1; } },
        { 2, false, [] (const VisualEQPageSettings& s) { return ! s.showSpectrum; } },
        { 4, false, [] (const VisualEQPageSettings& s) { return ! s.enableGlow; } },
        { 5, false, [] (const VisualEQPageSettings& s) { return ! s.enableGradient; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (sections.control[c.row]->getName());
        // The setting must not hold the edited value yet, otherwise the check after the edit would
        // pass without the edit doing anything.
        ASSERT_FALSE (c.shows (shown()));

        if (auto* toggle = dynamic_cast<juce::BooleanPropertyComponent*> (sections.control[c.row]))
            toggle->setState ((bool) c.edit);
        else
            ASSERT_TRUE (chooseInspectorPageItem (sections.control[c.row], (int) c.edit));

        EXPECT_TRUE (c.shows (shown()));
    }

    // Undone step by step, the display follows back.
    for (int i = (int) std::size (cases); --i >= 0;)
    {
        // Runs backwards, so the gradient edit goes first and the post EQ edit last. One undo per
        // row is enough only if each edit was a transaction of its own.
        undoLastTransaction();
        EXPECT_FALSE (cases[i].shows (shown())) << i;
    }

    EXPECT_TRUE (root.getChildWithName (IDs::INSTRUMENT).isEquivalentTo (instrumentBefore));
}

TEST_F (VisualEQInspectorPageTest, UseOpenGLSwitchesTheDisplayAtOnce)
{
    // Gives the canvas a native window, which an OpenGL context needs to attach to.
    canvas->addToDesktop (0);
    auto sections = editor->createSectionsForComponent (node());
    auto* useOpenGL = dynamic_cast<juce::BooleanPropertyComponent*> (sections.control[0]);
    ASSERT_NE (useOpenGL, nullptr);
    // Depends on the machine. Without OpenGL the property still becomes true, while the display
    // keeps its other renderer.
    const auto withOpenGL = Kavrino::GUI::VisualEQComponentGL::isOpenGLAvailable();
    ASSERT_FALSE (design().getDisplay()->isUsingOpenGL());

    useOpenGL->setState (true);
    EXPECT_TRUE ((bool) node()[IDs::useOpenGL]);
    EXPECT_EQ (design().getDisplay()->isUsingOpenGL(), withOpenGL);

    undoLastTransaction();
    EXPECT_FALSE ((bool) node()[IDs::useOpenGL]);
    EXPECT_FALSE (design().getDisplay()->isUsingOpenGL());
    canvas->removeFromDesktop();
}

TEST_F (VisualEQInspectorPageTest, ADisplayModeOutsideTheListShowsNoItem)
{
    for (const auto& [stored, shownItem] :
         { std::pair{ 0, 0 }, std::pair{ 2, 2 }, std::pair{ 3, -1 }, std::pair{ -1, -1 } })
    {
        // Written straight to the node with no undo manager; the sections are built afterwards, so
        // they start from the stored value.
        node().setProperty (IDs::displayMode, stored, nullptr);
        auto sections = editor->createSectionsForComponent (node());
        EXPECT_EQ (shownInspectorPageItem (sections.control[1]), shownItem) << stored;
        // Building the page must not correct the value: a stored 3 shows as no item (-1) and stays
        // 3.
        EXPECT_EQ ((int) node()[IDs::displayMode], stored);
    }
}
