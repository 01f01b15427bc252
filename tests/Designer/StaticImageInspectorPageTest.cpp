/*
 * Checks the inspector rows of a static image from three sides: editing a row, loading a picture
 * file, and dragging the image on the canvas. The rows, the canvas and the undo manager work on
 * the same image node, so a change from one side has to appear in the others. The picture and drag
 * tests clear the shared undo history after their setup, so the step names they read come from the
 * measured action alone.
 */
#include "Designer/StaticImageInspectorPage.h"
#include "Canvas/GUIView.h"
#include "Designer/UIEditor.h"
#include "GUI/ControlTestHelpers.h"
#include "InspectorPageEditCases.h"

#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>

namespace
{
using namespace InspectorPageTest;
using namespace InspectorPageEditCases;

struct StaticImageInspectorPageTest : ::testing::Test
{
    // Declared first, so JUCE is up before the trees are built and goes down after they are
    // destroyed.
    juce::ScopedJuceInitialiser_GUI gui;
    juce::ValueTree root = createBlankProjectRoot();
    juce::ValueTree guiNode = root.getChildWithName (IDs::GUI);
    juce::ValueTree image{ IDs::STATICIMAGE };

    StaticImageInspectorPageTest()
    {
        addContainerSiblings (guiNode);
        image.setProperty (IDs::compIndex, 1, nullptr)
            .setProperty (IDs::x, 100, nullptr)
            .setProperty (IDs::y, 80, nullptr)
            .setProperty (IDs::w, 120, nullptr)
            .setProperty (IDs::h, 60, nullptr)
            .setProperty (IDs::staticImageName, "logo", nullptr);
        guiNode.appendChild (image, nullptr);
    }

    // The undo manager outlives a test. This body runs before the members are destroyed, so its
    // steps let go of the tree while JUCE is still up.
    ~StaticImageInspectorPageTest() override { KUndoManager::getInstance()->clearUndoHistory(); }

    static juce::String staticImageRowText (const InspectorSections& sections, const char* row)
    {
        return dynamic_cast<juce::TextPropertyComponent&> (*findRow (sections, row)).getText();
    }

    static juce::String staticImageButtonText (const InspectorSections& sections, const char* row)
    {
        return findChild<juce::Button> (findRow (sections, row))->getButtonText();
    }
};
} // namespace

TEST_F (StaticImageInspectorPageTest, EveryRowEditsTheImageItselfAsOneUndoStep)
{
    UIEditor editor (root);
    auto sections = editor.createSectionsForComponent (image);

    auto general = placedGeneralRows();
    general.insert (general.begin() + 4,
                    { "Lock Aspect Ratio", InspectorPageRow::toggle, "lockAspectRatio", true, true });
    checkInspectorPageRows (sections.general, image, general);

    EXPECT_EQ (rowNames (sections.style),
               juce::StringArray ({ "Load Image", "Hue/Saturation On", "Hue", "Saturation", "Lightness" }));
    // Entries past a slider's end show the clamp: hue 150 is stored as 100 and lightness -250 as
    // -100, while saturation 40 is kept.
    checkEdits (sections, {
                              { "Hue/Saturation On", image, "hueSaturationOn", switchTo (true), true },
                              { "Hue", image, "hue", slide (150.0), 100.0 },
                              { "Saturation", image, "saturation", slide (40.0), 40.0 },
                              { "Lightness", image, "lightness", slide (-250.0), -100.0 },
                          });

    // Item 0 is None, so item 1 is the sibling panel; the list shows its name Osc and the tree
    // stores its id p-osc.
    checkInspectorPageRows (sections.control, image,
                            { { "Opens Panel", InspectorPageRow::choice, "panelId", 1, "p-osc" } });
    EXPECT_EQ (inspectorPageChoices (sections.control[0]), juce::StringArray ("None", "Osc"));
}

TEST_F (StaticImageInspectorPageTest, TheHueSaturationToggleReadsOffInBothStates)
{
    auto sections = createStaticImageSections (image);
    auto* row = findRow (sections, "Hue/Saturation On");
    auto* toggle = findChild<juce::ToggleButton> (row);
    ASSERT_NE (toggle, nullptr);

    // Going off, on and off again covers both directions of the switch; the label stays the same
    // while the state changes.
    for (bool on : { false, true, false })
    {
        image.setProperty (IDs::hueSaturationOn, on, nullptr);
        row->refresh();
        EXPECT_EQ (toggle->getToggleState(), on);
        EXPECT_EQ (toggle->getButtonText(), "Off");
    }
}

TEST_F (StaticImageInspectorPageTest, APictureSetsOnlySizeNameAndPathAndTheRowsShowItAtOnce)
{
    // Loading a picture has no business with these two, so they must come through unchanged in the
    // comparison below.
    image.setProperty (IDs::hue, 30.0, nullptr).setProperty (IDs::opacity, 0.5, nullptr);
    auto sections = createStaticImageSections (image);
    auto* row = dynamic_cast<LoadImageButton*> (findRow (sections, "Load Image"));
    ASSERT_NE (row, nullptr);
    row->refresh(); // as the panel does when it shows the row
    EXPECT_EQ (staticImageButtonText (sections, "Load Image"), "logo");
    const auto before = image.createCopy();
    KUndoManager::getInstance()->clearUndoHistory();

    // The digit and the space at the start of the file name become underscores, giving __photo,
    // while the path keeps the real name.
    row->applyChosenFile (writePng ("static/2 photo.png", 300, 200));

    // No message loop turn between: the rows follow within the change.
    EXPECT_EQ (staticImageRowText (sections, "Width"), "300");
    EXPECT_EQ (staticImageRowText (sections, "Height"), "200");
    EXPECT_EQ (staticImageButtonText (sections, "Load Image"), "__photo");
    EXPECT_TRUE (image[IDs::staticImagePath].toString().endsWith ("2 photo.png"));

    // Built from the earlier copy, so a changed, added or lost property beyond these four fails
    // the comparison. The path is taken from the image since its folder depends on the machine;
    // its ending is checked above.
    auto expected = before.createCopy();
    expected.setProperty (IDs::w, 300, nullptr)
        .setProperty (IDs::h, 200, nullptr)
        .setProperty (IDs::staticImageName, "__photo", nullptr)
        .setProperty (IDs::staticImagePath, image[IDs::staticImagePath], nullptr);
    EXPECT_TRUE (image.isEquivalentTo (expected)) << image.toXmlString();
    EXPECT_EQ (undoStepNames(), juce::StringArray ("Load Image"));

    undoLastTransaction();
    EXPECT_TRUE (image.isEquivalentTo (before));
    EXPECT_EQ (staticImageRowText (sections, "Width"), "120");
    EXPECT_EQ (staticImageButtonText (sections, "Load Image"), "logo");
}

TEST_F (StaticImageInspectorPageTest, TheRowsFollowACanvasDragWithinEachMove)
{
    // With snapping on, positions could be rounded to the grid and would not match the plain
    // pointer offset.
    guiNode.setProperty (IDs::editorSnapToGrid, false, nullptr);
    juce::MidiKeyboardState keyboard;
    juce::Component window;
    window.setBounds (0, 0, 1100, 700);
    GUIView canvas (root, &keyboard);
    canvas.setBounds (0, 0, 1000, 600);
    window.addAndMakeVisible (canvas);
    window.addToDesktop (0);
    window.setVisible (true);

    UIEditor editor (root);
    auto sections = editor.createSectionsForComponent (image);
    KUndoManager::getInstance()->clearUndoHistory();
    canvas.getSelection() = { (int) image[IDs::compIndex] };
    // Inside the image, which covers x 100 to 220 and y 80 to 140.
    const juce::Point<int> down (130, 100);
    canvas.mouseDown (mouseEvent (canvas, down, down));

    for (auto to : { juce::Point<int> (140, 105), juce::Point<int> (175, 130), juce::Point<int> (230, 90) })
    {
        canvas.mouseDrag (mouseEvent (canvas, to, down));
        // The offset is from the press point, not the previous move: (175, 130) less (130, 100) is
        // (45, 30), so the image belongs at (145, 110).
        const auto moved = to - down + juce::Point<int> (100, 80);
        EXPECT_EQ ((int) image[IDs::x], moved.x);
        EXPECT_EQ (staticImageRowText (sections, "X point"), juce::String (moved.x));
        EXPECT_EQ (staticImageRowText (sections, "Y point"), juce::String (moved.y));
    }

    canvas.mouseUp (mouseEvent (canvas, { 230, 90 }, down, {}));
    // The rows show the moves without making steps of their own.
    EXPECT_EQ (undoStepNames(), juce::StringArray ("Move selection"));
    undoLastTransaction();
    EXPECT_EQ (staticImageRowText (sections, "X point"), "100");
    window.removeChildComponent (&canvas);
}
