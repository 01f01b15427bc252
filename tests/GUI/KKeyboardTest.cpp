/*
 * Checks the design wrapper that builds an on-screen MIDI keyboard from a ValueTree node. The
 * fixture fills one node, and the tests change its properties, then read the resulting keyboard's
 * range, key width or pixels. Some property changes replace the keyboard object, so tests fetch it
 * again through getKeyboard() and compare addresses to tell a rebuild from an update. Moves and
 * menu actions are checked by what they leave in the node, the undo history or a listener. Live
 * mode is checked through the MidiKeyboardState that the keyboard shares with the fixture.
 */
#include "GUI/KKeyboard.h"
#include "ControlTestHelpers.h"
#include "FakeDesignCanvas.h"
#include "GUI/KKeyboardDesign.h"
#include "Parameters/Identifiers.h"
#include "Parameters/KUndoManager.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
struct KeyboardDuplicateRecorder : KKeyboardDesign::Listener
{
    void duplicateKeyboard (int compIndex) override { requests.push_back (compIndex); }
    std::vector<int> requests;
};

// The undo manager is shared between tests, so its history is cleared before and after each one.
// Designs are locals of the test bodies and are destroyed before the fixture's members, so the
// note state and the node outlive them.
class KKeyboardDesignTest : public testing::Test
{
protected:
    KKeyboardDesignTest()
    {
        KUndoManager::getInstance()->clearUndoHistory();
        canvas.setSize (800, 600);
        canvas.setVisible (true);
        node.setProperty (IDs::compIndex, 3, nullptr)
            .setProperty (IDs::x, 10, nullptr)
            .setProperty (IDs::y, 20, nullptr)
            .setProperty (IDs::w, 316, nullptr)
            .setProperty (IDs::h, 50, nullptr)
            .setProperty (IDs::whiteNoteColor, "ffffffff", nullptr)
            .setProperty (IDs::blackNoteColor, "ff000000", nullptr)
            .setProperty (IDs::lineColor, "66000000", nullptr)
            .setProperty (IDs::keyOverColor, "80ffff00", nullptr)
            .setProperty (IDs::keyDownColor, "ffb6b600", nullptr)
            .setProperty (IDs::keyWidth, 0.25f, nullptr)
            .setProperty (IDs::keyRangeStart, 0, nullptr)
            .setProperty (IDs::keyRangeEnd, 127, nullptr);
        gui.appendChild (node, nullptr);
    }

    ~KKeyboardDesignTest() override { KUndoManager::getInstance()->clearUndoHistory(); }

    // Repeats the node's own x, y, w and h, so placing the design agrees with what is stored. The
    // canvas shows the design but does not own it.
    std::unique_ptr<KKeyboardDesign> makeDesign()
    {
        auto design = std::make_unique<KKeyboardDesign> (node, keyboard);
        canvas.addAndMakeVisible (*design);
        design->setBounds (10, 20, 316, 50);
        return design;
    }

    static juce::Colour pixelOf (juce::Component& c, juce::Point<int> at)
    {
        return c.createComponentSnapshot (c.getLocalBounds(), false, 1.0f).getPixelAt (at.x, at.y);
    }

    juce::MidiKeyboardState keyboard;
    FakeDesignCanvas canvas;
    juce::ValueTree gui{ IDs::GUI };
    juce::ValueTree node{ IDs::KEYBOARD };
};

TEST_F (KKeyboardDesignTest, KeyWidthComesFromTheStoredFraction)
{
    // The width runs from 5 to 100 pixels: 5 + fraction * 95. So 0.25 gives 28.75 and 1 gives 100,
    // while -1 would give -90 and is raised to 1.
    struct Case
    {
        juce::var fraction;
        float expectedWidth;
    };

    // Missing gives the narrowest key; a negative fraction must not reach the framework as a
    // width of zero or less.
    for (const auto& c :
         std::vector<Case>{ { 0.25f, 28.75f }, { 1.0f, 100.0f }, { {}, 5.0f }, { -1.0f, 1.0f } })
    {
        // A void fraction stands for a missing property, which reads as 0 and so gives 5 pixels.
        if (c.fraction.isVoid())
            node.removeProperty (IDs::keyWidth, nullptr);
        else
            node.setProperty (IDs::keyWidth, c.fraction, nullptr);

        KKeyboardDesign design (node, keyboard);
        ASSERT_NE (design.getKeyboard(), nullptr);
        EXPECT_FLOAT_EQ (design.getKeyboard()->getKeyWidth(), c.expectedWidth) << c.fraction.toString();
        EXPECT_EQ (design.getKeyboard()->getMidiChannel(), 1);
        EXPECT_EQ (design.getKeyboard()->getOrientation(), juce::MidiKeyboardComponent::horizontalKeyboard);
    }
}

TEST_F (KKeyboardDesignTest, MovingWritesTheKeyWidthBackAndTheBoundsAsOneUndoStep)
{
    // 0.3 becomes a key of 33.5 pixels, and (33.5 - 5) / 95 leads back to 0.3. The conversion goes
    // through floats, hence the tolerance below.
    node.setProperty (IDs::keyWidth, 0.3f, nullptr);
    auto design = makeDesign();
    auto* before = design->getKeyboard();
    auto* undo = KUndoManager::getInstance();
    // Building the design may have touched the history; with it cleared, the single undo() below
    // can only revert the move.
    undo->clearUndoHistory();

    beginUndoTransaction ("Moving keyboard");
    design->setBoundsFromRect ({ 40, 60, 316, 50 });

    EXPECT_NEAR ((double) node[IDs::keyWidth], 0.3, 1.0e-6);
    EXPECT_EQ (design->getKeyboard(), before); // writing the width back does not rebuild
    EXPECT_EQ ((int) node[IDs::x], 40);
    EXPECT_EQ ((int) node[IDs::y], 60);

    // One undo brings back both x and y, so the two writes belong to the same transaction.
    undo->undo();
    EXPECT_EQ ((int) node[IDs::x], 10);
    EXPECT_EQ ((int) node[IDs::y], 20);
    EXPECT_NEAR ((double) node[IDs::keyWidth], 0.3, 1.0e-6);
}

TEST_F (KKeyboardDesignTest, OldWidthAndHeightMoveIntoTheNode)
{
    // Without w and h, the constructor takes the size from the width and height properties.
    node.removeProperty (IDs::w, nullptr);
    node.removeProperty (IDs::h, nullptr);
    node.setProperty (IDs::width, 200, nullptr).setProperty (IDs::height, 40, nullptr);

    KKeyboardDesign design (node, keyboard);
    EXPECT_EQ ((int) node[IDs::w], 200);
    EXPECT_EQ ((int) node[IDs::h], 40);
}

TEST_F (KKeyboardDesignTest, RangeIsClampedAndAReversedRangeIsPutInOrder)
{
    struct Case
    {
        int start, end, expectedStart, expectedEnd;
    };

    auto design = makeDesign();

    for (const auto& c :
         std::vector<Case>{ { 36, 72, 36, 72 }, { 80, 20, 20, 80 }, { -5, 200, 0, 127 }, { 60, 60, 60, 60 } })
    {
        // The start is written first and the pointer taken afterwards, so the comparison covers
        // only the change of the end. The ends run 127, 72, 20, 200, 60: each differs from the
        // last, as it must, because an equal value sends no notification. In between, the range
        // can be reversed, for instance 80 to 72.
        node.setProperty (IDs::keyRangeStart, c.start, nullptr);
        auto* previous = design->getKeyboard();
        node.setProperty (IDs::keyRangeEnd, c.end, nullptr);

        auto* current = design->getKeyboard();
        EXPECT_NE (current, previous) << "a changed end rebuilds the keyboard";
        EXPECT_EQ (current->getRangeStart(), c.expectedStart);
        EXPECT_EQ (current->getRangeEnd(), c.expectedEnd);

        // Painting the odd ranges must not trip over them either.
        const auto shot = current->createComponentSnapshot (current->getLocalBounds(), false, 1.0f);
        EXPECT_TRUE (shot.isValid());
        EXPECT_TRUE (std::isfinite (current->getTotalKeyboardWidth()));
    }
}

TEST_F (KKeyboardDesignTest, DrawsItsKeysInTheNodeColoursAndRedrawsWhenTheyChange)
{
    node.setProperty (IDs::keyRangeStart, 60, nullptr).setProperty (IDs::keyRangeEnd, 72, nullptr);
    auto design = makeDesign();
    auto* keys = design->getKeyboard();
    // Eight pixels into a key 28.75 wide, and at row 42 of 50, below the black keys. The point is
    // worked out once, before the colour changes.
    const juce::Point<int> lowOnWhiteC (juce::roundToInt (keys->getKeyStartPosition (60)) + 8, 42);

    // The framework shades its keys a little: compare loosely.
    const auto near = [] (juce::Colour a, juce::Colour b)
    {
        return std::abs (a.getRed() - b.getRed()) < 0x20 && std::abs (a.getGreen() - b.getGreen()) < 0x20 &&
               std::abs (a.getBlue() - b.getBlue()) < 0x20 && std::abs (a.getAlpha() - b.getAlpha()) < 0x30;
    };

    EXPECT_TRUE (near (pixelOf (*design, lowOnWhiteC), juce::Colours::white));

    node.setProperty (IDs::whiteNoteColor, "ff00ff00", nullptr);
    EXPECT_TRUE (near (pixelOf (*design, lowOnWhiteC), juce::Colour (0xff00ff00)));

    // With all colours missing the key must come out nearly transparent, not in a default colour;
    // the limit leaves room for the framework's shading.
    for (const auto* id : { &IDs::whiteNoteColor, &IDs::blackNoteColor, &IDs::lineColor, &IDs::keyOverColor,
                            &IDs::keyDownColor })
        node.removeProperty (*id, nullptr);

    EXPECT_LT (pixelOf (*design, lowOnWhiteC).getAlpha(), 0x30);
}

TEST_F (KKeyboardDesignTest, LiveKeyboardPlaysNotesOnChannelOne)
{
    node.setProperty (IDs::keyRangeStart, 48, nullptr).setProperty (IDs::keyRangeEnd, 72, nullptr);
    auto design = makeDesign();

    bool clicks = true, childClicks = true;
    design->getKeyboard()->getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks);

    // The framework plays only where the mouse really reaches the key: in a window.
    canvas.addToDesktop (0);
    design->setLiveMode (true);
    // Fetched after the mode switch, so the test does not depend on the keyboard object surviving
    // it.
    auto* keys = design->getKeyboard();
    keys->getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_TRUE (clicks);

    // From 48 to 60 there are seven white keys, about 201 pixels, so this C lies inside the
    // 316-pixel component.
    const juce::Point<float> onC (keys->getKeyStartPosition (60) + 10.0f, 45.0f);
    ASSERT_EQ (keys->getNoteAndVelocityAtPosition (onC).note, 60);
    keys->mouseDown (pressAt (*keys, onC));
    EXPECT_TRUE (keyboard.isNoteOn (1, 60));
    EXPECT_FALSE (keyboard.isNoteOn (2, 60));

    keys->mouseUp (pressAt (*keys, onC));
    // The mask 0xffff covers all 16 channels, so no channel may still hold the note.
    EXPECT_FALSE (keyboard.isNoteOnForChannels (0xffff, 60));

    canvas.removeFromDesktop();
}

TEST_F (KKeyboardDesignTest, MenuDuplicatesRemovesAndWritesTheIndex)
{
    auto design = makeDesign();
    // The keyboard index is a property of its own: the duplicate request below still carries the
    // compIndex, 3.
    design->setKeyboardIndex (5);
    EXPECT_EQ ((int) node[IDs::keyboardIndex], 5);

    // Opens the menu twice, because a second build must not add its items or submenu to those of
    // the first.
    for (int opening = 0; opening < 2; ++opening)
    {
        const auto menu = design->buildMenuForOpening();
        EXPECT_EQ (menuItemTexts (menu),
                   "Keyboard Actions:|Duplicate Keyboard|Remove Keyboard|Move to Layer");
        EXPECT_EQ (countSubMenus (menu), 1);
    }

    KeyboardDuplicateRecorder recorder;
    design->addListener (&recorder);
    design->handleMenuResult (DesignWrapper::duplicateResult);
    EXPECT_EQ (recorder.requests, std::vector<int>{ 3 });
    // The recorder is destroyed before the design, so it has to leave the listener list first.
    design->removeListener (&recorder);

    design->handleMenuResult (DesignWrapper::removeResult);
    EXPECT_FALSE (node.getParent().isValid());
}
} // namespace
