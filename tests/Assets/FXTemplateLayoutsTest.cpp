/*
 * Checks the effect templates by letting the layout code draw into a recorder in place of a real
 * GUI. The layout calls the target's add methods, and the recorder turns each call into text, with
 * contents and positions kept apart. One test can then compare titles, links and captions without
 * caring about coordinates, and another can compare coordinates for many GUI widths. The project
 * tree passed in supplies only the width. Names that match no template must leave the recorder
 * empty.
 */
#include "Assets/FXTemplateLayouts.h"

#include <Parameters/CreativeControlRanges.h>
#include <Parameters/Identifiers.h>
#include <Parameters/ParameterTables.h>

#include <gtest/gtest.h>

namespace
{
/** Writes down what a layout places, one "kind x,y link/caption" line each. */
class FXLayoutRecorder final : public FXTemplateLayoutTarget
{
public:
    // A label has no link, so its text goes in the link's place with an empty caption. It is
    // recorded as "label REVERB", without a slash.
    void addLabel (int x, int y, const juce::String& text) override { add ("label", x, y, text, {}); }

    void addKnob (int x, int y, const juce::String& linkID, const juce::String& caption) override
    {
        add ("knob", x, y, linkID, caption);
    }

    void addFader (int x, int y, const juce::String& linkID, const juce::String& caption) override
    {
        add ("fader", x, y, linkID, caption);
    }

    void addButton (int x, int y, const juce::String& linkID, const juce::String& caption) override
    {
        add ("button", x, y, linkID, caption);
    }

    // The three lists grow together, so the same index means the same control in each. Placed
    // joins the other two and serves the failure messages and the check for emptiness.
    juce::StringArray placed, contents, positions;

private:
    // One call adds one entry to each list. A knob at 30,80 gives "knob Reverb Mix/Mix" in
    // contents, "30,80" in positions and both, joined by a space, in placed.
    void add (const char* kind, int x, int y, const juce::String& link, const juce::String& caption)
    {
        const auto at = juce::String (x) + "," + juce::String (y);
        const auto what = juce::String (kind) + " " + link + (caption.isEmpty() ? "" : "/" + caption);
        placed.add (what + " " + at);
        contents.add (what);
        positions.add (at);
    }
};

// Builds the smallest project the layout needs: a root with one GUI child. The returned tree keeps
// the child alive, so the local handles may go.
juce::ValueTree fxLayoutProject (const juce::var& guiWidth)
{
    juce::ValueTree project (IDs::KAVRINO_STATE);
    juce::ValueTree gui (IDs::GUI);

    // A void width leaves the property out altogether, which is a different case from a stored 0.
    // The width table uses both.
    if (! guiWidth.isVoid())
        gui.setProperty (IDs::guiW, guiWidth, nullptr);

    project.appendChild (gui, nullptr);
    return project;
}
} // namespace

TEST (FXTemplateLayoutsTest, EachTemplatePlacesItsTitleAndLinkedControlsInOrder)
{
    struct Case
    {
        const char* name;
        const char* contents; // the title, then kind link/caption per control
    };

    const Case cases[] = {
        { "Simple Reverb",
          "label REVERB; knob Reverb Mix/Mix; knob Reverb Size/Size; knob Reverb Damping/Damp; "
          "knob stereoWidth/Width; fader Gain/Output" },
        { "Simple Delay",
          "label DELAY; knob Delay Mix/Mix; knob Delay Time/Time; knob Delay Feedback/Feedback; "
          "fader Gain/Output" },
        { "Chorus Flanger", "label CHORUS/FLANGER; knob Chorus Mix/Mix; knob Chorus Rate/Rate; "
                            "knob Chorus Depth/Depth; fader Gain/Output" },
        { "Compressor", "label COMPRESSOR; knob Compressor Threshold/Thresh; knob Compressor Ratio/Ratio; "
                        "knob Compressor Attack/Attack; knob Compressor Release/Release; "
                        "knob compressorMakeup/Makeup; fader Gain/Output" },
        { "3-Band EQ", "label 3-BAND EQ; knob EQ Low Gain/Low; knob EQ Mid Gain/Mid; knob EQ High Gain/High; "
                       "fader Gain/Output" },
        { "Distortion", "label DISTORTION; knob Drive/Drive; button Drive On/Off/Enable; fader Gain/Output" },
        { "Phaser", "label PHASER; knob Phaser Mix/Mix; knob Phaser Rate/Rate; knob Phaser Depth/Depth; "
                    "knob Phaser Feedback/Feedback; fader Gain/Output" },
        { "Tremolo", "label TREMOLO; knob Tremolo Mix/Mix; knob Tremolo Rate/Rate; knob Tremolo Depth/Depth; "
                     "fader Gain/Output" },
        { "Bit Crusher", "label BIT CRUSHER; knob bitcrusherMix/Mix; knob bitcrusherBits/Bits; "
                         "knob bitcrusherDownsample/Rate; fader Gain/Output" },
        { "Gate",
          "label GATE; button Noise Gate On/Off/Enable; knob Noise Gate Threshold/Thresh; "
          "knob Noise Gate Ratio/Ratio; knob Noise Gate Attack/Attack; knob Noise Gate Release/Release; "
          "fader Gain/Output" },
    };

    // Asserted because the loop reads the template list by the index of the case table. A new
    // template needs a new row here, in the same place.
    ASSERT_EQ (getFXTemplates().size(), std::size (cases));
    for (size_t i = 0; i < std::size (cases); ++i)
    {
        const auto& c = cases[i];
        SCOPED_TRACE (c.name);
        // STREQ compares the characters. EXPECT_EQ on two char pointers would compare addresses.
        EXPECT_STREQ (getFXTemplates()[i].name, c.name) << "menu order";

        FXLayoutRecorder recorder;
        // The name is passed as text, so the layout has to find the template itself, while the
        // list is read by index only for comparison.
        createFXTemplateLayout (fxLayoutProject (1000), c.name, recorder);
        EXPECT_EQ (recorder.contents.joinIntoString ("; "), c.contents);

        // Every link reaches a parameter or a creative effect's setting.
        for (const auto& control : getFXTemplates()[i].controls)
        {
            // The link is first brought to its canonical id and then looked for in two places. An
            // index of 0 is a valid find, hence the test for >= 0.
            const auto id = canonicalParameterId (control.linkID);
            juce::NormalisableRange<float> range;
            float defaultValue = 0.0f;
            EXPECT_TRUE (getParameterIndex (id) >= 0 || getCreativeControlRange (id, range, defaultValue))
                << control.linkID;
        }
    }
}

TEST (FXTemplateLayoutsTest, ControlsWrapIntoRowsAgainstTheGuiWidth)
{
    struct Case
    {
        const char* what;
        const char* name;
        juce::var guiWidth;
        const char* positions; // title, then each control
    };

    // The usable right edge is the GUI width minus 30. Knobs are 70 wide, buttons and faders 80,
    // with a gap of 15, so the second knob starts at 30 + 70 + 15 = 115. A control that would pass
    // the edge starts a new row 100 lower. Within a row, knobs sit 10 above the row line and
    // faders 30 above it. In the Gate case the edge is 220: after the button and one knob the next
    // would end at 210 + 70 = 280, so it wraps to 30,180.
    const Case cases[] = {
        { "one row at 1000", "Simple Reverb", 1000, "30,20 30,80 115,80 200,80 285,80 370,60" },
        // 200 + 70 ends exactly at the available 270 and stays on the row.
        { "two rows at 300", "Simple Reverb", 300, "30,20 30,80 115,80 200,80 30,180 115,160" },
        { "0 lays out against 800", "Simple Reverb", 0, "30,20 30,80 115,80 200,80 285,80 370,60" },
        { "negative lays out against 800", "Simple Reverb", -20, "30,20 30,80 115,80 200,80 285,80 370,60" },
        { "none lays out against 800", "Simple Reverb", {}, "30,20 30,80 115,80 200,80 285,80 370,60" },
        // A control wider than the room still starts its row: no empty rows.
        { "narrower than a control", "Simple Reverb", 50, "30,20 30,80 30,180 30,280 30,380 30,460" },
        // A fader wraps by its own width of 80, where a knob's 70 would have fitted.
        { "fader wraps at 470", "Simple Reverb", 470, "30,20 30,80 115,80 200,80 285,80 30,160" },
        // Buttons sit on the row line.
        { "button first at 250", "Gate", 250, "30,20 30,90 125,80 30,180 115,180 30,280 115,260" },
        { "six at 800", "Compressor", 800, "30,20 30,80 115,80 200,80 285,80 370,80 455,60" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        FXLayoutRecorder recorder;
        createFXTemplateLayout (fxLayoutProject (c.guiWidth), c.name, recorder);
        // On a failure the full record is printed too, since bare coordinates do not say which
        // control moved.
        EXPECT_EQ (recorder.positions.joinIntoString (" "), c.positions)
            << recorder.placed.joinIntoString ("\n");
    }
}

TEST (FXTemplateLayoutsTest, AnUnknownOrInexactNamePlacesNothing)
{
    // The match is exact: another case or a leading space is enough to miss. A miss places not
    // even the title, so a caller gets an empty layout and no partial one.
    for (const auto* name : { "Channel Strip", "Multi-FX", "simple reverb", " Simple Reverb", "" })
    {
        SCOPED_TRACE (name);
        FXLayoutRecorder recorder;
        createFXTemplateLayout (fxLayoutProject (1000), name, recorder);
        EXPECT_TRUE (recorder.placed.isEmpty());
        EXPECT_EQ (findFXTemplate (name), nullptr);
    }

    // Here the GUI child itself is missing, not just its width. The layout still runs, and its
    // three knobs and fader stay on one row, the fader ending at 285 + 80 = 365.
    FXLayoutRecorder withoutGui;
    createFXTemplateLayout (juce::ValueTree (IDs::KAVRINO_STATE), "Simple Delay", withoutGui);
    EXPECT_EQ (withoutGui.positions.joinIntoString (" "), "30,20 30,80 115,80 200,80 285,60");
}
