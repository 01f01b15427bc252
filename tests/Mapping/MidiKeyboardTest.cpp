/*
 * Drives the keyboard component in a real window and checks the notes it puts into the shared
 * keyboard state, its right-click callbacks and its pixels. Mouse events enter through the
 * window's peer and so take the normal route to the component, while computer keys are simulated
 * by a set of held key codes. Drawing is read from snapshots or from a record of the white keys
 * painted as pressed. Each test has its own fixture, but the mouse pointer is common to the whole
 * process, so set-up parks it beside the keys.
 */
#include "Mapping/MidiKeyboard.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

namespace
{
/** The keyboard with the computer keys it is told are held, and a record of what it draws. */
class MidiKeyboardTestKeyboard : public MidiKeyboard
{
public:
    using MidiKeyboard::MidiKeyboard;

    std::set<int> heldKeys;
    std::vector<int> notesDrawnDown;

    // Records the note and then draws it as usual. Black keys are not recorded, so a test that
    // reads notesDrawnDown has to use a white note, such as 64.
    void drawWhiteNote (int note, juce::Graphics& g, juce::Rectangle<float> area, bool isDown, bool isOver,
                        juce::Colour lineColour, juce::Colour textColour) override
    {
        if (isDown)
            notesDrawnDown.push_back (note);

        MidiKeyboard::drawWhiteNote (note, g, area, isDown, isOver, lineColour, textColour);
    }

protected:
    // Replaces the query of the physical keyboard, so keyStateChanged sees exactly the keys a test
    // has put into heldKeys.
    bool isKeyCurrentlyDown (const juce::KeyPress& key) const override
    {
        return heldKeys.count (key.getKeyCode()) > 0;
    }
};

struct MidiKeyboardTestListener : MidiKeyboard::Listener
{
    void keyRightClicked (int midiNote) override { notes.push_back (midiNote); }
    std::vector<int> notes;
};

class MidiKeyboardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // This range leaves an empty strip at the right of the 400 pixel wide window, which
        // pastTheKeys needs.
        keyboard.setAvailableRange (48, 72);
        window.setBounds (0, 0, 400, 100);
        keyboard.setBounds (window.getLocalBounds());
        window.addAndMakeVisible (keyboard);
        // The window has a peer only once it is on the desktop, and without a peer mouse() sends
        // nothing.
        window.addToDesktop (0);
        window.setVisible (true);
        keyboard.addListener (&listener);
        TestSupport::pumpMessages (50);

        // The pointer is shared with earlier tests: park it past the keys.
        mouse (pastTheKeys(), {});
    }

    juce::Point<int> pastTheKeys() const { return { keyboard.getWidth() - 2, 50 }; }

    void TearDown() override
    {
        // Members are destroyed in reverse order, the window and the listener before the keyboard.
        // Detaching it here keeps it from holding a pointer to either of them.
        keyboard.removeListener (&listener);
        window.removeChildComponent (&keyboard);
        window.removeFromDesktop();
    }

    /** A point in the key's plain fill: a white key below the black ones and above its name, a
        black key below its lighter inner rectangle. */
    juce::Point<int> onKey (int note) const
    {
        // Tests compare a single pixel here with an exact colour, so the point has to lie in one
        // flat colour.
        auto key = keyboard.getRectangleForKey (note);
        return { juce::roundToInt (key.getCentreX()),
                 juce::MidiMessage::isMidiNoteBlack (note) ? juce::roundToInt (key.getBottom()) - 4 : 78 };
    }

    // Sends one event with the buttons that are down after it: with a button it is a press,
    // without one it is the release of an earlier press or else a plain move. The point is
    // relative to the keyboard.
    void mouse (juce::Point<int> at, juce::ModifierKeys buttons)
    {
        if (auto* peer = window.getPeer())
        {
            // Each event is stamped 100 ms after the last, so event times rise however fast the
            // test runs.
            eventTime += 100;
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse,
                                    window.getLocalPoint (&keyboard, at).toFloat(), buttons,
                                    juce::MouseInputSource::defaultPressure,
                                    juce::MouseInputSource::defaultOrientation, eventTime);
        }
    }

    juce::Colour pixelAt (juce::Point<int> at)
    {
        // Paints the keyboard anew at scale 1, so component coordinates equal image pixels and no
        // screen repaint has to be awaited.
        auto image = keyboard.createComponentSnapshot (keyboard.getLocalBounds(), true, 1.0f);
        return image.getPixelAt (at.x, at.y);
    }

    bool anyNoteOn() const
    {
        // The mask 0xffff has a bit for each of the 16 MIDI channels, so a note left on outside
        // channel 1 is found too.
        for (int n = 0; n < 128; ++n)
            if (state.isNoteOnForChannels (0xffff, n))
                return true;

        return false;
    }

    // Declared before the keyboard, which is built on it, so it is constructed first and destroyed
    // last.
    juce::MidiKeyboardState state;
    MidiKeyboardTestKeyboard keyboard{ state, MidiKeyboard::horizontalKeyboard };
    MidiKeyboardTestListener listener;
    juce::Component window;
    juce::int64 eventTime = juce::Time::currentTimeMillis();
};

TEST_F (MidiKeyboardTest, ARightClickOnAKeyNotifiesItsNoteAndPlaysItUntilRelease)
{
    // One white and one black key, as onKey picks its point differently for each.
    for (int note : { 60, 61 })
    {
        listener.notes.clear();
        mouse (onKey (note), juce::ModifierKeys::rightButtonModifier);

        EXPECT_EQ (listener.notes, std::vector<int>{ note });
        EXPECT_TRUE (state.isNoteOn (1, note)) << note;

        mouse (onKey (note), {});
        EXPECT_FALSE (state.isNoteOn (1, note)) << note;
        EXPECT_FALSE (anyNoteOn());
    }

    // A left click plays but tells nobody.
    listener.notes.clear();
    mouse (onKey (64), juce::ModifierKeys::leftButtonModifier);
    EXPECT_TRUE (state.isNoteOn (1, 64));
    mouse (onKey (64), {});
    EXPECT_TRUE (listener.notes.empty());
}

TEST_F (MidiKeyboardTest, ARightClickPastTheLastKeyNotifiesMinusOneAndPlaysNothing)
{
    // Checks the test's own premise: the click lands more than 40 pixels beyond the last key.
    ASSERT_GT (pastTheKeys().x, keyboard.getRectangleForKey (72).getRight() + 40);

    mouse (pastTheKeys(), juce::ModifierKeys::rightButtonModifier);
    // The callback comes even when no key was hit, so a listener has to expect -1 as well as real
    // notes.
    EXPECT_EQ (listener.notes, std::vector<int>{ -1 });
    EXPECT_FALSE (anyNoteOn());
    mouse (pastTheKeys(), {});
    EXPECT_FALSE (anyNoteOn());
}

TEST_F (MidiKeyboardTest, ComputerKeysSoundFromOctaveSixAndStopOnFocusLoss)
{
    EXPECT_EQ (keyboard.getKeyPressBaseOctave(), 6);
    EXPECT_TRUE (keyboard.keyPressed (juce::KeyPress ('a')));
    EXPECT_TRUE (keyboard.keyPressed (juce::KeyPress ('k')));
    EXPECT_FALSE (keyboard.keyPressed (juce::KeyPress ('z')));

    keyboard.heldKeys = { 'a', 'k' };
    EXPECT_TRUE (keyboard.keyStateChanged (true));
    // 'a' is the first key of the row and plays 6 * 12 = 72; 'k' lies 12 semitones higher at 84.
    EXPECT_TRUE (state.isNoteOn (1, 72));
    EXPECT_TRUE (state.isNoteOn (1, 84));

    // Still held: nothing new to play.
    EXPECT_FALSE (keyboard.keyStateChanged (true));

    // heldKeys still contains both keys, as when the focus goes while they are pressed, so the
    // notes have to stop without a key release.
    keyboard.focusLost (juce::Component::focusChangedDirectly);
    EXPECT_FALSE (anyNoteOn());

    // Releasing the keys afterwards sends nothing more.
    keyboard.heldKeys.clear();
    EXPECT_FALSE (keyboard.keyStateChanged (false));
}

TEST_F (MidiKeyboardTest, ReleasingOneComputerKeyStopsOnlyItsNote)
{
    keyboard.heldKeys = { 'a', ';' };
    keyboard.keyStateChanged (true);
    EXPECT_TRUE (state.isNoteOn (1, 72));
    // ';' lies 16 semitones above 'a': 72 + 16 = 88.
    EXPECT_TRUE (state.isNoteOn (1, 88));

    keyboard.heldKeys = { ';' };
    EXPECT_TRUE (keyboard.keyStateChanged (false));
    EXPECT_FALSE (state.isNoteOn (1, 72));
    EXPECT_TRUE (state.isNoteOn (1, 88));

    keyboard.setKeyPressBaseOctave (4);
    keyboard.heldKeys = { 'a', ';' };
    keyboard.keyStateChanged (true);
    // With base octave 4, 'a' plays 4 * 12 = 48.
    EXPECT_TRUE (state.isNoteOn (1, 48));

    keyboard.focusLost (juce::Component::focusChangedByMouseClick);
    // Looks at all 128 notes, so it also covers 88, which was started before the octave changed.
    EXPECT_FALSE (anyNoteOn());
}

TEST_F (MidiKeyboardTest, FocusLossAlsoReleasesAHeldMouseNote)
{
    mouse (onKey (60), juce::ModifierKeys::leftButtonModifier);
    ASSERT_TRUE (state.isNoteOn (1, 60));

    keyboard.focusLost (juce::Component::focusChangedDirectly);
    EXPECT_FALSE (anyNoteOn());
    // The note is already off; this release keeps the shared pointer from entering the next test
    // with its button down.
    mouse (onKey (60), {});
}

TEST_F (MidiKeyboardTest, TheHighlightedKeyIsDrawnInItsColourPressedOrNot)
{
    const auto highlight = juce::Colour (MidiKeyboard::highlightColour);
    const auto white = keyboard.findColour (MidiKeyboard::whiteNoteColourId);

    for (int note : { 60, 61 })
    {
        keyboard.setHighlightedNote (note);
        EXPECT_EQ (keyboard.getHighlightedNote(), note);
        EXPECT_EQ (pixelAt (onKey (note)), highlight) << note;

        // The note is set in the state and not by a click, so the pointer stays away and no hover
        // colour mixes in.
        state.noteOn (1, note, 1.0f);
        EXPECT_EQ (pixelAt (onKey (note)), highlight) << note << " pressed";
        state.noteOff (1, note, 0.0f);
    }

    keyboard.setHighlightedNote (60);
    // A move without buttons: the hover overlay has to be blended over the highlight and not be
    // hidden by it.
    mouse (onKey (60), {});
    EXPECT_EQ (pixelAt (onKey (60)),
               highlight.overlaidWith (keyboard.findColour (MidiKeyboard::mouseOverKeyOverlayColourId)));
    mouse (pastTheKeys(), {});

    keyboard.setHighlightedNote (-1);
    EXPECT_EQ (pixelAt (onKey (60)), white);

    // A note outside the shown range leaves every key as it was.
    keyboard.setHighlightedNote (100);
    auto image = keyboard.createComponentSnapshot (keyboard.getLocalBounds(), true, 1.0f);
    // Steps of 2 read a quarter of the pixels, which is still dense enough to meet a filled key.
    for (int y = 0; y < image.getHeight(); y += 2)
        for (int x = 0; x < image.getWidth(); x += 2)
            ASSERT_NE (image.getPixelAt (x, y), highlight) << x << "," << y;
}

TEST_F (MidiKeyboardTest, ANoteOnFromAnotherThreadRepaintsItsKeyOnTheTimer)
{
    // Three ticks of the 20 Hz timer let earlier repaints finish, so an entry for 64 after the
    // clear comes from this note.
    TestSupport::pumpMessages (150);
    keyboard.notesDrawnDown.clear();

    std::thread audioSide ([this] { state.noteOn (1, 64, 1.0f); });
    // The note is on before the wait starts, and the second thread never touches notesDrawnDown.
    audioSide.join();

    // The callback only raised the flag; the 20 Hz timer repaints the key.
    TestSupport::pumpUntil (
        [&]
        {
            return std::find (keyboard.notesDrawnDown.begin(), keyboard.notesDrawnDown.end(), 64) !=
                   keyboard.notesDrawnDown.end();
        });
    EXPECT_NE (std::find (keyboard.notesDrawnDown.begin(), keyboard.notesDrawnDown.end(), 64),
               keyboard.notesDrawnDown.end());

    state.noteOff (1, 64, 0.0f);
}
} // namespace
