/*
 * Turns layout nodes for meters, keyboards, pads, analyzers, images and containers into components
 * and checks their type, bounds, settings and painted pixels. Most tests add nodes and embed
 * images, call build and fetch the controls by index; the test with containers finds them by
 * position instead. Two tests pass nodes straight to loadComponent on a built renderer and look at
 * what was registered. Nodes refer to images by name, so an image has to be embedded before the
 * node that uses it is loaded. The analyzer's wave function is also tested on its own, with fixed
 * inputs and no renderer.
 */
#include "GUIRendererTestFixtures.h"

#include "ExportPanelContainer.h"
#include "ExportPluginToolbar.h"
#include "ExportTabbedContainer.h"
#include "GUI/ControlTestHelpers.h"
#include "GUI/GuiLayoutTree.h"
#include "GUI/KDrumPad.h"
#include "GUI/KKeyboard.h"
#include "GUI/KMeter.h"
#include "GUI/KMidiMeter.h"
#include "GUI/KSpectrumAnalyzer.h"
#include "GUI/KStaticImage.h"
#include "GUI/KVUMeter.h"
#include "GUI/KVendorButton.h"
#include "RendererMeterLoaders.h"
#include "SimpleSamplerSound.h"
#include "TestSupport.h"

using namespace GUIRendererTestFixtures;

namespace
{
/** Two frames side by side, as a drum pad image: the left (off) frame one colour, the right the other. */
juce::Image twoFrames (int frameSize, juce::Colour off, juce::Colour on)
{
    // The image is twice as wide as high, with the off frame starting at x = 0 and the on frame at
    // x = frameSize.
    juce::Image image (juce::Image::ARGB, frameSize * 2, frameSize, true);
    image.clear ({ 0, 0, frameSize, frameSize }, off);
    image.clear ({ frameSize, 0, frameSize, frameSize }, on);
    return image;
}

// Adds lookups by position and helpers for window coordinates and pixels, for tests in which
// controls sit inside other controls.
class MeterLoadersFixture : public RendererFixture
{
protected:
    /** The control registered for a node anywhere in the processor's tree (found by its x and type). */
    template <typename Type> Type* registeredAt (juce::Point<int> origin) const
    {
        // Returns the first match in registration order. Two nodes of one type at the same origin
        // could not be told apart, so a test has to give each its own position; nodes of different
        // types may share one, because the cast sorts them out.
        for (int i = 0; i < GUIRendererTestAccess::numRegistered (*renderer); ++i)
        {
            const auto n = GUIRendererTestAccess::registeredNode (*renderer, i);
            if (readNodeBounds (n).getPosition() == origin)
                if (auto* c = dynamic_cast<Type*> (GUIRendererTestAccess::registered (*renderer, i)))
                    return c;
        }
        return nullptr;
    }

    /** The control's bounds in the renderer's coordinates. */
    juce::Rectangle<int> windowBounds (juce::Component& c) const
    {
        // getBounds is relative to the parent, so the conversion has to start from the parent;
        // starting from the control itself would count its offset twice.
        return renderer->getLocalArea (c.getParentComponent(), c.getBounds());
    }

    // Paints the renderer and its children into an image at scale 1, so a pixel's position equals
    // its position in the renderer.
    juce::Image snapshot() const { return renderer->createComponentSnapshot (renderer->getLocalBounds()); }
};

// Each image has a colour of its own, so a probe that hits the wrong image or the wrong frame
// fails.
const juce::Colour meterOn{ 0xffff0000 }, meterOff{ 0xff0000ff }, midiOff{ 0xff00ff00 }, padOff{ 0xffffff00 },
    padOn{ 0xffff00ff }, picture{ 0xffff8000 };
} // namespace

TEST_F (MeterLoadersFixture, OneOfEachKindIsDrawnAtItsNodesBoundsWithItsLook)
{
    embedImage ("meterOn", solidImage (4, 16, meterOn));
    embedImage ("meterOff", solidImage (4, 16, meterOff));
    embedImage ("vuStrip", filmstrip (8, 8, 3));
    embedImage ("midiOff", solidImage (4, 4, midiOff));
    embedImage ("pad", twoFrames (8, padOff, padOn));
    embedImage ("picture", solidImage (6, 6, picture));
    // The black background matters for the vendor button, whose only pixel check is that something
    // other than black was painted.
    gui.setProperty ("bgColor", "ff000000", nullptr);

    // Readings below the level at rest: the meters show in full, the VU meter its last frame.
    add (placedNode (IDs::METER, { 10, 10, 20, 60 },
                     { { "onImageName", "meterOn" },
                       { "offImageName", "meterOff" },
                       { "minReading", -200 },
                       { "maxReading", -100 } }));
    add (placedNode (IDs::VUMETER, { 40, 10, 40, 40 },
                     { { "stripImageName", "vuStrip" },
                       { "frameHeight", 8 },
                       { "minReading", -200 },
                       { "maxReading", -100 } }));
    add (placedNode (IDs::MIDIMETER, { 90, 10, 20, 20 },
                     { { "onImageName", "meterOn" }, { "offImageName", "midiOff" } }));
    add (placedNode (IDs::ANALYZER, { 120, 10, 80, 40 }, { { "bgColor", "ff304050" } }));
    // The mixed-case type name is accepted here and the upper-case one in the next test, so both
    // spellings have to keep working.
    add (placedNode ("Keyboard", { 10, 80, 200, 50 },
                     { { "whiteNoteColor", "ff10e010" },
                       { "keyWidth", 0.1 },
                       { "keyRangeStart", 60 },
                       { "keyRangeEnd", 72 } }));
    // With colouring switched off the pad shows its image unchanged, and the probe can compare the
    // exact colour of the off frame.
    add (placedNode (IDs::DRUMPAD, { 220, 10, 40, 40 },
                     { { "drumImageName", "pad" }, { "colorizeDrumPad", false }, { "midiNote", 40 } }));
    add (placedNode (IDs::STATICIMAGE, { 270, 10, 30, 30 }, { { "staticImageName", "picture" } }));
    add (placedNode (IDs::VENDORBUTTON, { 310, 10, 50, 20 }));

    auto tabs = placedNode (IDs::TABBEDCONTAINER, { 10, 140, 200, 120 });
    juce::ValueTree tabList (IDs::TABS);
    tabList.appendChild (node (IDs::TAB, { { "tabId", "t1" }, { "tabContentColor", "ff445566" } }), nullptr);
    tabList.appendChild (node (IDs::TAB, { { "tabId", "t2" } }), nullptr);
    tabs.appendChild (tabList, nullptr);
    // This label is a child of the container's node, while the panel's label further down is a
    // sibling of its panel. In both cases parentPanelId names the page or panel it ends up in, and
    // its bounds are given in window coordinates.
    tabs.appendChild (
        placedNode (IDs::LABEL, { 20, 180, 50, 20 }, { { "parentPanelId", "t1" }, { "text", "in tab" } }),
        nullptr);
    add (tabs);

    // The body colour is stored as a number and the header colour as a hex string; both forms must
    // load. The number needs 64 bits because 0xff0000ff does not fit into a signed 32-bit int.
    add (placedNode (
        "PanelContainer", { 220, 140, 150, 100 },
        { { "panelId", "p1" }, { "bgColor", (juce::int64) 0xff0000ff }, { "headerColor", "ff00ff00" } }));
    add (
        placedNode (IDs::LABEL, { 230, 200, 40, 20 }, { { "parentPanelId", "p1" }, { "text", "in panel" } }));
    add (placedNode ("PluginToolbar", { 380, 10, 200, 32 }, { { "toolbarBgColor", "ff202020" } }));

    // The window has to contain each node, or its probe would fall outside the snapshot; the
    // toolbar reaches furthest right, to x = 580.
    build (600, 400);
    const auto image = snapshot();

    // The probe is a point in the window, not an offset into the bounds.
    struct Expected
    {
        juce::Rectangle<int> bounds;
        juce::Point<int> probe;
        juce::Colour colour;
        const char* what;
    };

    auto* meter = registeredAt<KMeter> ({ 10, 10 });
    auto* vu = registeredAt<KVUMeter> ({ 40, 10 });
    auto* midi = registeredAt<KMidiMeter> ({ 90, 10 });
    auto* analyzer = registeredAt<KSpectrumAnalyzer> ({ 120, 10 });
    auto* keyboard = registeredAt<KKeyboard> ({ 10, 80 });
    auto* pad = registeredAt<KDrumPad> ({ 220, 10 });
    auto* still = registeredAt<KStaticImage> ({ 270, 10 });
    auto* vendor = registeredAt<KVendorButton> ({ 310, 10 });
    auto* tabbed = registeredAt<ExportTabbedContainer> ({ 10, 140 });
    auto* tabLabel = registeredAt<juce::Label> ({ 20, 180 });
    auto* panel = registeredAt<ExportPanelContainer> ({ 220, 140 });
    auto* panelLabel = registeredAt<juce::Label> ({ 230, 200 });
    auto* toolbar = registeredAt<ExportPluginToolbar> ({ 380, 10 });

    // The checks below use these pointers without further tests, so a control that was not found
    // has to end the test here.
    for (auto* c :
         std::initializer_list<juce::Component*>{ meter, vu, midi, analyzer, keyboard, pad, still, vendor,
                                                  tabbed, tabLabel, panel, panelLabel, toolbar })
        ASSERT_NE (c, nullptr);

    const Expected looks[] = {
        { { 10, 10, 20, 60 }, { 20, 40 }, meterOn, "meter, lit in full" },
        { { 40, 10, 40, 40 }, { 60, 30 }, juce::Colour::greyLevel (60.0f / 255.0f), "VU meter, last frame" },
        { { 90, 10, 20, 20 }, { 100, 20 }, midiOff, "MIDI meter, no notes" },
        { { 120, 10, 80, 40 }, { 122, 12 }, juce::Colour (0xff304050), "analyzer background" },
        { { 10, 80, 200, 50 }, { 30, 125 }, juce::Colour (0xff10e010), "keyboard, a white key" },
        { { 220, 10, 40, 40 }, { 240, 30 }, padOff, "drum pad, its off frame" },
        { { 270, 10, 30, 30 }, { 285, 25 }, picture, "static image" },
        { { 10, 140, 200, 120 }, { 150, 240 }, juce::Colour (0xff445566), "the first tab's page" },
        { { 220, 140, 150, 100 },
          { 300, 230 },
          juce::Colour (0xff0000ff),
          "panel body, colour stored as a number" },
        { { 220, 140, 150, 100 }, { 355, 160 }, juce::Colour (0xff00ff00), "panel header" },
        { { 380, 10, 200, 32 }, { 383, 26 }, juce::Colour (0xff202020), "toolbar, left of its box" },
    };

    // Runs parallel to looks, entry by entry, so a row added to one array needs its partner at the
    // same place in the other. The panel stands twice because its body and its header are probed
    // separately.
    const juce::Component* byLook[] = { meter, vu,     midi,  analyzer, keyboard, pad,
                                        still, tabbed, panel, panel,    toolbar };
    for (size_t i = 0; i < std::size (looks); ++i)
    {
        const auto& e = looks[i];
        EXPECT_EQ (byLook[i]->getBounds(), e.bounds) << e.what;
        EXPECT_EQ (image.getPixelAt (e.probe.x, e.probe.y), e.colour) << e.what;
    }

    // The vendor button is checked apart from the table because no exact colour is expected of it.
    EXPECT_EQ (vendor->getBounds(), juce::Rectangle<int> (310, 10, 50, 20));
    EXPECT_EQ (vendor->getButtonText(), "Info");
    EXPECT_EQ (vendor->getTooltip(), "Display Vendor Info");
    EXPECT_EQ (vendor->onClick, nullptr);
    EXPECT_NE (image.getPixelAt (335, 20), juce::Colours::black); // the button draws itself

    // Children of containers sit inside them, at their window places.
    EXPECT_EQ (tabLabel->getParentComponent(), tabbed->getContentForTabId ("t1"));
    // The label's own bounds are relative to the tab's page, so they are converted back; the
    // result has to equal the window coordinates stored in the node.
    EXPECT_EQ (windowBounds (*tabLabel), juce::Rectangle<int> (20, 180, 50, 20));
    EXPECT_EQ (panelLabel->getParentComponent(), panel);
    // The panel's origin is taken off the stored position: 230 - 220 = 10 and 200 - 140 = 60.
    EXPECT_EQ (panelLabel->getBounds(), juce::Rectangle<int> (10, 60, 40, 20));
    // A JUCE combo box reports id 0 while nothing is selected, and only then does it show the
    // placeholder text checked next.
    EXPECT_EQ (toolbar->getSettingsBox().getSelectedId(), 0);
    EXPECT_EQ (toolbar->getSettingsBox().getTextWhenNothingSelected(), "Settings");
    // The box leaves 6 pixels free at each side and 4 above and below: 200 - 12 = 188 and 32 - 8 =
    // 24.
    EXPECT_EQ (toolbar->getSettingsBox().getBounds(), juce::Rectangle<int> (6, 4, 188, 24));

    // Things made here: analyzers are animated, pads known by note, static images let clicks through.
    EXPECT_FLOAT_EQ (keyboard->getKeyWidth(), 14.5f);
    EXPECT_EQ (pad->getMidiNote(), 40);
    // Both start as true, so a false result can only come from the call.
    bool clicks = true, childClicks = true;
    still->getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks);
    // Thirteen controls, the two labels inside containers included. The TAB entries only describe
    // pages and are not registered.
    EXPECT_EQ (GUIRendererTestAccess::numRegistered (*renderer), 13);
}

TEST_F (MeterLoadersFixture, MissingImagesLeaveMetersAndPicturesOutButNotMidiMetersOrPads)
{
    // The only image embedded, so any other name in the cases below finds nothing.
    embedImage ("a", solidImage (4, 4, meterOn));

    struct Case
    {
        juce::ValueTree node;
        bool created;
    };

    // A meter needs both its images, a VU meter its strip and a static image its picture; without
    // them no control is made. MIDI meters, pads, analyzers and keyboards come into being even
    // from an empty node.
    const Case cases[] = {
        { node (IDs::METER, { { "onImageName", "a" }, { "offImageName", "a" } }), true },
        { node (IDs::METER, { { "onImageName", "a" }, { "offImageName", "missing" } }), false },
        { node (IDs::METER, { { "onImageName", "missing" }, { "offImageName", "a" } }), false },
        { node (IDs::METER, { { "onImageName", "a" }, { "offImagePath", "a.png" } }),
          false }, // no path fallback
        { node (IDs::VUMETER, { { "stripImageName", "a" } }), true },
        { node (IDs::VUMETER, { { "stripImageName", "missing" } }), false },
        { node (IDs::STATICIMAGE, { { "staticImageName", "a" } }), true },
        { node (IDs::STATICIMAGE, { { "staticImageName", "missing" } }), false },
        { node (IDs::MIDIMETER, {}), true },
        { node (IDs::DRUMPAD, {}), true },
        { node (IDs::ANALYZER, {}), true },
        { node ("KEYBOARD", {}), true },
        { node ("keyboard", {}), false }, // types are compared exactly
        { node ("METERS", {}), false },
    };

    auto& r = build();
    for (const auto& c : cases)
    {
        // The controls pile up from case to case, so each case is judged by the change in the
        // count and not by the total.
        const auto before = GUIRendererTestAccess::numRegistered (r);
        r.loadComponent (c.node);
        EXPECT_EQ (GUIRendererTestAccess::numRegistered (r) - before, c.created ? 1 : 0)
            << c.node.toXmlString();
        // A node that is turned down must leave nothing behind: a component that is owned but not
        // registered, or the reverse, shows up here.
        EXPECT_EQ (GUIRendererTestAccess::numOwned (r), GUIRendererTestAccess::numRegistered (r));
    }

    // The index counts created controls, not cases: the three incomplete meters in between were
    // not registered, so the first VU meter is number 1 and the pad number 4.
    auto* vu = dynamic_cast<KVUMeter*> (GUIRendererTestAccess::registered (r, 1));
    ASSERT_NE (vu, nullptr);
    EXPECT_EQ (vu->getNumFrames(), 1); // the frame height defaults to the image's
    auto* pad = dynamic_cast<KDrumPad*> (GUIRendererTestAccess::registered (r, 4));
    ASSERT_NE (pad, nullptr);
    // The pad was created from an empty node, so it has to cope with having no image at all.
    EXPECT_FALSE (pad->hasImage());
}

TEST_F (MeterLoadersFixture, KeyboardWidthAndRangeAreClampedAndPlayIntoTheProcessor)
{
    struct Case
    {
        // An empty var means that the property is left off the node, which is how the first case
        // reaches the defaults.
        juce::var keyWidth, start, end;
        float width;
        int lowest, highest;
    };

    // The widths fit 5 + 95 * keyWidth with keyWidth held to 0 to 1: 0.5 gives 52.5, 2.0 gives 100
    // and -1.0 gives 5. The range stays within notes 0 to 127 and spans at least two keys, so a
    // start at 127 moves down to 126, as there is no note above it for the end.
    const Case cases[] = {
        { {}, {}, {}, 38.25f, 24, 108 }, // the defaults
        { 2.0, 60, 50, 100.0f, 60, 61 }, // end below start: one key past it
        { -1.0, -5, 300, 5.0f, 0, 127 },      { 0.5, 127, 127, 52.5f, 126, 127 },
        { 0.35, 60.6, 72.4, 38.25f, 61, 72 }, // rounded
    };

    auto& r = build();
    for (const auto& c : cases)
    {
        auto n = node (IDs::KEYBOARD, {});
        for (const auto& [name, value] :
             { std::pair{ "keyWidth", c.keyWidth }, std::pair{ "keyRangeStart", c.start },
               std::pair{ "keyRangeEnd", c.end } })
            if (! value.isVoid())
                n.setProperty (name, value, nullptr);

        r.loadComponent (n);
        // New controls are registered at the end of the list, so the last entry is the keyboard
        // just loaded.
        auto* keyboard = dynamic_cast<KKeyboard*> (
            GUIRendererTestAccess::registered (r, GUIRendererTestAccess::numRegistered (r) - 1));
        ASSERT_NE (keyboard, nullptr);
        EXPECT_FLOAT_EQ (keyboard->getKeyWidth(), c.width) << n.toXmlString();
        EXPECT_EQ (keyboard->getRangeStart(), c.lowest) << n.toXmlString();
        EXPECT_EQ (keyboard->getRangeEnd(), c.highest) << n.toXmlString();
        EXPECT_EQ (keyboard->getMidiChannel(), 1);
        EXPECT_EQ (keyboard->findColour (juce::MidiKeyboardComponent::keyDownOverlayColourId),
                   juce::Colour (0xff37d7ff));
    }
}

TEST_F (MeterLoadersFixture, DrumPadsPlayTheirClampedNoteAndEnterItInTheNoteMap)
{
    add (placedNode (IDs::DRUMPAD, { 0, 0, 40, 40 }, { { "midiNote", 200 } }));
    add (placedNode (IDs::DRUMPAD, { 50, 0, 40, 40 }, { { "midiNote", -5 } }));
    add (placedNode (IDs::DRUMPAD, { 100, 0, 40, 40 }));
    auto& r = build (200, 100);

    // MIDI notes run from 0 to 127, so 200 becomes 127 and -5 becomes 0. A pad without the
    // property gets 36.
    EXPECT_EQ (controlFor<KDrumPad> (0)->getMidiNote(), 127);
    EXPECT_EQ (controlFor<KDrumPad> (1)->getMidiNote(), 0);
    EXPECT_EQ (controlFor<KDrumPad> (2)->getMidiNote(), 36);

    auto* pad = controlFor<KDrumPad> (0);
    // The press has to show up in the processor's keyboard state on channel 1 under the clamped
    // note, not the stored 200, and the release has to clear it again, or the note would hang.
    pad->mouseDown (pressAt (*pad, { 5.0f, 5.0f }));
    EXPECT_TRUE (processor->getKeyboardState().isNoteOn (1, 127));
    pad->mouseUp (pressAt (*pad, { 5.0f, 5.0f }));
    EXPECT_FALSE (processor->getKeyboardState().isNoteOn (1, 127));

    // The note map finds the pad under a dropped file.
    EXPECT_EQ (GUIRendererTestAccess::drumPadNoteOf (r, controlFor<KDrumPad> (0)), 127);
    // The pad without a midiNote property must be in the map too, under its default note.
    EXPECT_EQ (GUIRendererTestAccess::drumPadNoteOf (r, controlFor<KDrumPad> (2)), 36);
}

TEST_F (MeterLoadersFixture, VUMetersReadTheLeftOutputUnlessLinkedToRightOutExactly)
{
    add (node (IDs::VUMETER, { { "stripImageName", "strip" } }));
    add (node (IDs::VUMETER, { { "stripImageName", "strip" }, { "linkID", "R Out" } }));
    // The link name is compared with its case, so this lower-case one counts as not linked and the
    // meter reads the left output.
    add (node (IDs::VUMETER, { { "stripImageName", "strip" }, { "linkID", "r out" } }));
    add (node (IDs::METER,
               { { "onImageName", "strip" }, { "offImageName", "strip" }, { "linkID", "R Out" } }));
    // The nodes hold only the image's name, so embedding it after adding them is fine as long as
    // it comes before the build.
    embedImage ("strip", filmstrip (4, 4, 2));
    build();

    // A sound on the left channel only.
    constexpr int blockSize = 256;
    processor->prepareToPlay (48000.0, blockSize);
    // One second of sound, far more than the 8 * 256 = 2048 samples played below, so it does not
    // run out before the levels are read.
    juce::AudioBuffer<float> audio (2, 48000);
    audio.clear();
    // Only channel 0 is filled; the right channel stays silent so that the two output levels
    // differ.
    juce::FloatVectorOperations::fill (audio.getWritePointer (0), 0.5f, audio.getNumSamples());
    juce::BigInteger notes;
    notes.setRange (0, 128, true);
    // The synthesiser holds its sounds by reference count and so takes over the new object;
    // clearSounds at the end lets it go.
    processor->getSynthesiser().addSound (new SimpleSamplerSound ("left", audio, 48000.0, notes, 60));

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer none, on;
    // The processor is run with no notes until its mute countdown has ended; a note played earlier
    // could be silenced and leave both levels alike.
    while (processor->getMuteSamplesRemaining() > 0)
        processor->processBlock (buffer, none);
    on.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127), 0);
    // The note-on goes into the first block only. No note-off follows, so the note is held through
    // the other seven.
    for (int block = 0; block < 8; ++block)
        processor->processBlock (buffer, block == 0 ? on : none);

    // The meters are compared with exactly these floats, so no further block may be processed
    // between these readings and the checks.
    const auto left = processor->getOutputMeterLevel ("L Out");
    const auto right = processor->getOutputMeterLevel ("R Out");
    // With both sides this close the test could not tell which output a meter reads, so it is
    // skipped instead of passing without meaning.
    if (std::abs (left - right) < 6.0f)
        GTEST_SKIP() << "the voices spread the left channel to both sides: " << left << " " << right;

    // The meters poll their levels on their timers.
    TestSupport::pumpUntil (
        [&]
        {
            return controlFor<KVUMeter> (0)->getCurrentLevel() == left &&
                   controlFor<KVUMeter> (1)->getCurrentLevel() == right &&
                   controlFor<KVUMeter> (2)->getCurrentLevel() == left &&
                   controlFor<KMeter> (3)->getCurrentLevel() == right;
        });
    // Repeats the four conditions of the wait, whose outcome is not used; here a failure shows
    // which meter disagrees and by how much.
    EXPECT_FLOAT_EQ (controlFor<KVUMeter> (0)->getCurrentLevel(), left);
    EXPECT_FLOAT_EQ (controlFor<KVUMeter> (1)->getCurrentLevel(), right);
    EXPECT_FLOAT_EQ (controlFor<KVUMeter> (2)->getCurrentLevel(), left);
    EXPECT_FLOAT_EQ (controlFor<KMeter> (3)->getCurrentLevel(), right);

    processor->releaseResources();
    processor->getSynthesiser().clearSounds();
}

TEST_F (MeterLoadersFixture, AnalyzersTakeTheirColoursAndOpacityAndSitLowInSilence)
{
    add (node (IDs::ANALYZER, {}));
    add (
        node (IDs::ANALYZER, { { "bgColor", "ff010203" }, { "freqColor", "ff040506" }, { "opacity", 0.4 } }));
    add (node (IDs::ANALYZER, { { "opacity", 1.5 } }));
    auto& r = build();

    auto* plain = controlFor<KSpectrumAnalyzer> (0);
    EXPECT_EQ (plain->getBackgroundColour(), juce::Colour (0xaa05080c));
    EXPECT_EQ (plain->getLineColour(), juce::Colour (0xff26d9ff));
    EXPECT_EQ (controlFor<KSpectrumAnalyzer> (1)->getBackgroundColour(), juce::Colour (0xff010203));
    EXPECT_EQ (controlFor<KSpectrumAnalyzer> (1)->getLineColour(), juce::Colour (0xff040506));
    // JUCE keeps a component's alpha in eight bits, so a fraction is compared with some tolerance.
    // The 1.5 of the third analyzer is limited to 1, which is stored exactly.
    EXPECT_NEAR (controlFor<KSpectrumAnalyzer> (1)->getAlpha(), 0.4f, 0.01f);
    EXPECT_FLOAT_EQ (controlFor<KSpectrumAnalyzer> (2)->getAlpha(), 1.0f);

    // A level of -96 dB lies below the -72 dB at which the wave has shrunk to nothing, so the
    // values rest on the floor of 0.02 whatever the time is. That is why this test needs no clock
    // of its own.
    r.timerCallback(); // no output: -96 dB
    for (int i = 0; i < 3; ++i)
        for (int level = 0; level < KSpectrumAnalyzer::numLevels; level += 37)
            EXPECT_FLOAT_EQ (controlFor<KSpectrumAnalyzer> (i)->getLevel (level), 0.02f);
}

TEST (RendererMeterLoaders, TheAnalyzerWaveFollowsTimeAndLevel)
{
    struct Case
    {
        int index;
        double seconds;
        float levelDb;
        float value;
    };

    // The rows fit a sine between 0.25 and 1, that is 0.625 + 0.375 * sin, multiplied by (dB + 72)
    // / 72 and held to at least 0.02. At the top of the wave, -36 dB gives 1 * 36 / 72 = 0.5. Time
    // moves the wave by one period a second, and index 16 of 512 is a quarter of one of the eight
    // periods, which puts it at the top as well.
    const Case cases[] = {
        { 0, 0.0, 0.0f, 0.625f },   // the wave's middle at full level
        { 0, 0.25, 0.0f, 1.0f },    // its top
        { 0, 0.75, 0.0f, 0.25f },   // its bottom
        { 0, 10.25, 0.0f, 1.0f },   // only the fraction of the second counts
        { 0, 0.25, -36.0f, 0.5f },  // half way up from -72 dB
        { 0, 0.25, 12.0f, 1.0f },   // louder than 0 dB counts as 0 dB
        { 0, 0.75, -66.0f, 0.02f }, // never below 0.02
        { 511, 0.25, 0.0f, 1.0f },  // eight whole periods across
        { 16, 0.0, 0.0f, 1.0f },    // a quarter of one of the eight periods in
    };

    for (const auto& c : cases)
        EXPECT_NEAR (RendererMeterLoaders::analyzerValue (c.index, c.seconds, c.levelDb), c.value, 0.002f)
            << c.index << " " << c.seconds << " " << c.levelDb;
}

TEST_F (MeterLoadersFixture, StaticImagesAreRecolouredOnTheirOwnCopy)
{
    embedImage ("grey", solidImage (4, 4, juce::Colour (0xff808080)));
    // Both nodes name the same embedded image, but only this one asks for recolouring.
    add (placedNode (
        IDs::STATICIMAGE, { 0, 0, 20, 20 },
        { { "staticImageName", "grey" }, { "hueSaturationOn", true }, { "hue", 30 }, { "saturation", 80 } }));
    add (placedNode (IDs::STATICIMAGE, { 20, 0, 20, 20 }, { { "staticImageName", "grey" } }));
    build (40, 20);

    auto expected = solidImage (4, 4, juce::Colour (0xff808080));
    // The expected colour comes from the same function on a separate image, so the test checks
    // that the loader passes on hue and saturation, not the colour arithmetic itself.
    applyHueSaturation (expected, 30.0f, 80.0f, 0.0f);
    // If the adjustment changed nothing, the checks below could not tell a recoloured image from a
    // plain one.
    ASSERT_NE (expected.getPixelAt (0, 0), juce::Colour (0xff808080));

    const auto image = snapshot();
    EXPECT_EQ (image.getPixelAt (10, 10), expected.getPixelAt (0, 0));
    EXPECT_EQ (image.getPixelAt (30, 10), juce::Colour (0xff808080));
    // Copies of a juce::Image share their pixels, so recolouring without a separate copy would
    // change the processor's stored image and with it the second control.
    EXPECT_EQ (processor->findImage ("grey")->image.getPixelAt (0, 0), juce::Colour (0xff808080));
}
