/*
 * Checks the hosted component with a missing file, with no plug-in while its layout is measured,
 * and with the built instrument loaded in this process. The component loads in its constructor, so
 * each test reads the outcome straight after making one. The trace is a file that the component
 * appends to, so a test that compares it clears it before construction.
 */
#include "HostedPluginComponent.h"
#include "HostTraceLines.h"
#include "HostWindow.h"
#include "TestPaths.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Finds direct children only, in the parent's child order. The layout test relies on that order to
// tell the title label from the status label.
template <typename ComponentType> std::vector<ComponentType*> childrenOfType (juce::Component& parent)
{
    std::vector<ComponentType*> found;
    for (auto* child : parent.getChildren())
        if (auto* typed = dynamic_cast<ComponentType*> (child))
            found.push_back (typed);
    return found;
}

/** A copy of the built instrument shell below the test's home, loaded once per process. */
juce::File builtInstrumentCopy()
{
    // The copy is made on the first call; later calls return the same path without touching the
    // files.
    static const juce::File bundle = []
    {
        const auto target = TestSupport::freshFolder ("InProcess Plugins").getChildFile ("Kavrino.vst3");
        juce::File (KAVRINO_PREBUILT_SHELL_DIR).getChildFile ("Kavrino.vst3").copyDirectoryTo (target);
        return target;
    }();
    return bundle;
}
} // namespace

TEST (HostedPluginComponent, MissingFileShowsTheFailureAndLoadsNothing)
{
    HostTraceLines::clear();
    const auto missing = TestSupport::testHome().getChildFile ("Nowhere/Absent.vst3");

    HostedPluginComponent component (missing);

    EXPECT_EQ (component.getStatusText(), "Plugin file not found: " + missing.getFullPathName());
    EXPECT_EQ (component.getTitleText(), "");
    EXPECT_EQ (component.getPluginInstance(), nullptr);
    EXPECT_EQ (component.getPluginEditor(), nullptr);
    EXPECT_EQ (component.getPlayer().getCurrentProcessor(), nullptr);
    EXPECT_EQ (component.getEditorSize(), juce::Point<int> (900, 520));
    EXPECT_TRUE (component.isOpaque());

    // Only the begin line and the failure are traced: the load stops before it looks for types.
    const juce::StringArray expected{ "load begin: " + missing.getFullPathName(),
                                      "Plugin file not found: " + missing.getFullPathName() };
    EXPECT_EQ (HostTraceLines::textsWithoutDeviceWarning().joinIntoString ("\n"),
               expected.joinIntoString ("\n"));

    const auto texts = HostTraceLines::texts();
    if (! HostTraceLines::machineHasAudioOutput())
    {
        // One warning plus the two lines of the failed load. The warning comes first, as the
        // device is opened before the load begins.
        ASSERT_EQ (texts.size(), 3);
        EXPECT_TRUE (texts[0].startsWith ("Audio device init warning: ")) << texts[0];
    }
}

TEST (HostedPluginComponent, LaysOutTitleStatusViewAndKeyboard)
{
    struct Case
    {
        int width, height;
        juce::Rectangle<int> title, status, view, keyboard;
        // The size of the component inside the viewport, which takes the larger of 900 x 520 and
        // the view on each axis.
        juce::Point<int> holder;
    };
    // At 1000 x 700 a margin of 10 leaves 980 x 680. The title takes the smaller of 360 and half
    // the width, and the status the rest. The top row ends at 40, and a gap of 8 puts the view at
    // 48. The keyboard is 88 high and ends at 690, so it starts at 602, and another gap ends the
    // view at 594, making it 546 high. When height runs out the view shrinks to 0 first: at 500 x
    // 100 only 42 remain below 48, and the keyboard takes them all.
    const Case cases[] = {
        { 1000,
          700,
          { 10, 10, 360, 30 },
          { 370, 10, 620, 30 },
          { 10, 48, 980, 546 },
          { 10, 602, 980, 88 },
          { 980, 546 } },
        { 500,
          100,
          { 10, 10, 240, 30 },
          { 250, 10, 240, 30 },
          { 10, 48, 480, 0 },
          { 10, 48, 480, 42 },
          { 900, 520 } },
        { 600,
          150,
          { 10, 10, 290, 30 },
          { 300, 10, 290, 30 },
          { 10, 48, 580, 0 },
          { 10, 52, 580, 88 },
          { 900, 520 } },
        { 30, 25, { 10, 10, 5, 5 }, { 15, 10, 5, 5 }, { 10, 15, 10, 0 }, { 10, 15, 10, 0 }, { 900, 520 } },
    };

    HostedPluginComponent component (juce::File{});
    const auto labels = childrenOfType<juce::Label> (component);
    const auto keyboards = childrenOfType<juce::MidiKeyboardComponent> (component);
    const auto views = childrenOfType<juce::Viewport> (component);
    ASSERT_EQ (labels.size(), 2u);
    ASSERT_EQ (keyboards.size(), 1u);
    ASSERT_EQ (views.size(), 1u);
    ASSERT_NE (views[0]->getViewedComponent(), nullptr);

    // One component goes through all the sizes, so the holder must also shrink back: it is 980 x
    // 546 after the first case and 900 x 520 after the second.
    for (const auto& c : cases)
    {
        component.setSize (c.width, c.height);
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        EXPECT_EQ (labels[0]->getBounds(), c.title);
        EXPECT_EQ (labels[1]->getBounds(), c.status);
        EXPECT_EQ (views[0]->getBounds(), c.view);
        EXPECT_EQ (keyboards[0]->getBounds(), c.keyboard);
        EXPECT_EQ (views[0]->getViewedComponent()->getWidth(), c.holder.x);
        EXPECT_EQ (views[0]->getViewedComponent()->getHeight(), c.holder.y);
    }

    EXPECT_EQ (keyboards[0]->getRangeStart(), 24);
    EXPECT_EQ (keyboards[0]->getRangeEnd(), 108);
    EXPECT_FLOAT_EQ (keyboards[0]->getKeyWidth(), 18.0f);
}

TEST (HostedPluginComponent, LoadsTheBuiltInstrumentWithItsEditorAndPlaysKeyboardNotes)
{
    const auto bundle = builtInstrumentCopy();
    // The copying helper does not report a failure, so an incomplete bundle shows up here and not
    // as a puzzling load error.
    ASSERT_TRUE (bundle.getChildFile ("Contents/x86_64-linux/Kavrino.so").existsAsFile());
    HostTraceLines::clear();

    HostedPluginComponent component (bundle);
    // Fatal, because the lines below use the instance; the status text says why a load failed.
    ASSERT_NE (component.getPluginInstance(), nullptr) << component.getStatusText();

    EXPECT_EQ (component.getStatusText(),
               "Loaded in isolated host. If this plugin crashes, Kavrino stays open.");
    EXPECT_EQ (component.getTitleText(), component.getPluginInstance()->getName());
    EXPECT_TRUE (component.getTitleText().isNotEmpty());
    EXPECT_EQ (component.getPlayer().getCurrentProcessor(), component.getPluginInstance());
    const auto expected = HostTraceLines::fullLoadSteps (bundle);
    EXPECT_EQ (HostTraceLines::textsWithoutDeviceWarning().joinIntoString ("\n"),
               expected.joinIntoString ("\n"));

    // The editor sits at the holder's origin; the holder is never smaller than it.
    auto* editor = component.getPluginEditor();
    ASSERT_NE (editor, nullptr);
    ASSERT_NE (editor->getParentComponent(), nullptr);
    EXPECT_EQ (editor->getPosition(), juce::Point<int>());
    const auto editorSize = component.getEditorSize();
    EXPECT_EQ (editorSize, juce::Point<int> (editor->getWidth(), editor->getHeight()));
    EXPECT_GE (editorSize.x, 32);
    EXPECT_GE (editorSize.y, 32);

    const auto* holder = editor->getParentComponent();
    const auto views = childrenOfType<juce::Viewport> (component);
    ASSERT_EQ (views.size(), 1u);
    // One size gives a small view and the other a large one. The layout rules make the views 380 x
    // 146 and 2380 x 1446, so an editor of 800 x 600 would give a holder of 800 x 600 and then
    // 2380 x 1446.
    for (const auto& size : { juce::Point<int> (400, 300), juce::Point<int> (2400, 1600) })
    {
        component.setSize (size.x, size.y);
        EXPECT_EQ (holder->getWidth(), juce::jmax (editorSize.x, views[0]->getWidth()));
        EXPECT_EQ (holder->getHeight(), juce::jmax (editorSize.y, views[0]->getHeight()));
    }

    // The window is sized for this editor on the primary display.
    juce::Rectangle<int> userArea{ 1280, 800 };
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        userArea = display->userArea;
    // The component is still 2400 x 1600 from the loop above, so this also shows that the window
    // size comes from the editor and not from the component's current bounds.
    EXPECT_EQ (computeHostWindowSize (component), computeHostContentSize (userArea, editorSize));

    // Keys pressed on the keyboard reach the collector that feeds the next audio block.
    auto& collector = component.getPlayer().getMidiMessageCollector();
    collector.reset (44100.0); // the block clock starts now, not at the load
    component.getKeyboardState().noteOn (2, 60, 0.5f);
    component.getKeyboardState().noteOff (2, 60, 0.0f);

    juce::MidiBuffer block;
    collector.removeNextBlockOfMessages (block, 512);
    std::vector<juce::MidiMessage> messages;
    // Copies the messages out so that they can be counted and read by index.
    for (const auto metadata : block)
        messages.push_back (metadata.getMessage());

    ASSERT_EQ (messages.size(), 2u);
    EXPECT_TRUE (messages[0].isNoteOn());
    EXPECT_EQ (messages[0].getChannel(), 2);
    EXPECT_EQ (messages[0].getNoteNumber(), 60);
    // A velocity of 0.5 becomes 0.5 * 127 = 63.5, which rounds to 64.
    EXPECT_EQ (messages[0].getVelocity(), 64);
    EXPECT_TRUE (messages[1].isNoteOff());
    EXPECT_EQ (messages[1].getNoteNumber(), 60);
}
