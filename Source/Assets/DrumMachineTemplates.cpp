/*
 * Assembles two ready-made drum layouts and the pattern grid node they use. DrumLabBuilder starts
 * from a root node, then adds labels, pads, a tabbed container, the contents of its five pages,
 * transport buttons and a keyboard, and builds the layers at the end. One set of counters runs
 * through all these steps, so their order decides the numbers the nodes get. A single bundle id
 * ties the pads to the grid. The pad lab is the same layout with its name and two labels
 * rewritten, so a change to the builder shows up in both.
 */
#include "Assets/DrumMachineTemplates.h"

#include "Assets/DefaultComponentNodes.h"
#include "Assets/ProfessionalTemplateRoots.h"
#include "Assets/TemplateLayers.h"
#include "Assets/TemplateNodeBuilders.h"

#include <Parameters/Identifiers.h>

namespace
{
constexpr int drumLabGuiWidth = 1180;
constexpr int drumLabGuiHeight = 680;
// Besides sizing the kit, this is the lane number at which createPatternGridNode switches from
// drum lanes to step lanes, so changing it alters grids made by other callers as well.
constexpr int drumLabPadCount = 16;

constexpr const char* drumLabHeadingColour = "fff8fbff";
constexpr const char* drumLabTextColour = "c8d6e5ee";
constexpr const char* drumLabCaptionColour = "ffeef6fb";
constexpr const char* drumLabAccentColour = "ffffc977";

const char* const drumLabPadNames[drumLabPadCount] = { "KICK",  "SNARE", "CLAP",  "HAT C", "HAT O", "TOM L",
                                                       "TOM M", "TOM H", "PERC",  "RIDE",  "CRASH", "SHAKER",
                                                       "808",   "FX",    "VOCAL", "OPEN" };

// One entry per row of four pads, picked by pad / 4. More than sixteen pads would need more rows
// here, or the index would run past the end.
const char* const drumLabRowOffColours[4] = { "dd052634", "dd34210a", "dd350814", "dd1a0b38" };
const char* const drumLabRowOnColours[4] = { "ff28e6ff", "ffff9f23", "ffff405f", "ff9a5cff" };

const char* const patternLaneColours[16] = { "Orange", "Cyan",   "Green", "Purple", "Pink",  "Orange",
                                             "Blue",   "Yellow", "Red",   "Cyan",   "Green", "Purple",
                                             "Pink",   "Orange", "Blue",  "Yellow" };

// Lane numbers in property names count from 0: lane 3 with "_label" gives lane3_label, even though
// the default text shown for that lane is "Pad 4".
juce::Identifier patternLaneProperty (int lane, const char* suffix)
{
    return "lane" + juce::String (lane) + suffix;
}

// The suffix follows the step number: lane 3, step 7 gives lane3_step7 for the cell's value and
// lane3_step7_ratchet for its ratchet count.
juce::Identifier patternStepProperty (int lane, int step, const char* suffix = "")
{
    return "lane" + juce::String (lane) + "_step" + juce::String (step) + suffix;
}

juce::String drumLabArtPath (const juce::String& fileName)
{
    return getProfessionalTemplatesFolder().getChildFile (fileName).getFullPathName();
}

// The builder's counters: every node takes the next numbers in the order it is added.
struct DrumLabCounters
{
    // The component number starts at 1, while the counters for the separate kinds start at 0. The
    // page ids used in build() rely on tabbedContainer starting at 0.
    int comp = 1;
    int label = 0;
    int knob = 0;
    int button = 0;
    int dropDown = 0;
    int browser = 0;
    int tabbedContainer = 0;
};

// The members are filled by position, and caption comes before linkID. Both are plain strings, so
// swapping them would still compile and give the knob a caption for a link.
struct DrumLabKnob
{
    int x, y;
    const char* caption;
    const char* linkID;
    const char* colour;
};

// Good for one build: build() appends to the member tree and moves the counters on, so a second
// call would add the whole layout again to the same root. buildDrumMachineLabGui makes a new
// builder for each call.
class DrumLabBuilder
{
public:
    DrumLabBuilder()
        : gui (createProfessionalGuiRoot ("Kavrino Drum Machine Lab", false))
    {
        // The grid is the size of a pattern step so pads and cells line up in the designer.
        gui.setProperty (IDs::bgImageOnOff, true, nullptr);
        gui.setProperty (IDs::bgImageName, "kavrino_drum_machine_lab_bg", nullptr);
        gui.setProperty (IDs::bgImagePath, drumLabArtPath ("kavrino_drum_machine_lab_bg.png"), nullptr);
        gui.setProperty (IDs::bgColor, "ff070b10", nullptr);
        gui.setProperty (IDs::editorShowGrid, true, nullptr);
        gui.setProperty (IDs::editorGridW, 16, nullptr);
        gui.setProperty (IDs::editorGridH, 16, nullptr);
    }

    juce::ValueTree build()
    {
        // buildPadLabGui finds this title and the subtitle below it by parts of their text, "DRUM
        // MACHINE" and "DROP SAMPLES ON PADS". Reword them here and the pad lab keeps the drum
        // machine's wording unless its tests change too.
        addLabel ({}, 70, 48, 520, 42, "KAVRINO DRUM MACHINE LAB", 34.0, drumLabHeadingColour);
        addLabel ({}, 72, 88, 690, 22, "DROP SAMPLES ON PADS / PATTERN MODE / SONG SKETCH / CREATIVE FX",
                  13.0, "cce0edf4");
        addBrowserToggleControls (gui, n.comp, n.browser, n.dropDown, n.button, false);
        addPadMatrix();
        addLabel ({}, 96, 502, 350, 18, "Drop WAV, AIFF, FLAC, OGG, or MP3 files directly on any pad.", 10.0,
                  drumLabTextColour);

        // The container spans x 528 to 1114 and y 132 to 524. Page contents are placed in canvas
        // coordinates, not relative to the container, so they have to stay inside that area. The
        // three lists run in parallel, one entry per page.
        gui.appendChild (
            createTabbedContainerWithTabs (n.tabbedContainer, n.comp, 528, 132, 586, 392,
                                           { "KIT", "MIXER", "FX", "PATTERN", "SONG" },
                                           { "aa22343d", "aa35280f", "aa2f1420", "aa172f36", "aa211438" },
                                           { "66101922", "6614110b", "66140910", "66091318", "66100920" }),
            nullptr);

        // The ids are spelled out for container index 0 and the page order KIT, MIXER, FX,
        // PATTERN, SONG. Putting another container ahead of this one, or moving a page, means
        // changing these strings, or the controls refer to the wrong page.
        addKitTab ("container_0_tab_0");
        addMixerTab ("container_0_tab_1");
        addFxTab ("container_0_tab_2");
        addPatternTab ("container_0_tab_3");
        addSongTab ("container_0_tab_4");
        addTransport();

        gui.appendChild (createDefaultKeyboardNode (0, n.comp++, 596, 630, 500, 24, 0.27, 36.0, 60.0,
                                                    "fff2f6f7", "ff08090d", "5546d8c6", "662ee8c7",
                                                    "ff2ee8c7"),
                         nullptr);

        // Comes last because it works on the finished tree: a node appended after this call would
        // not be there when the layers are built.
        buildTemplateLayers (gui);
        return gui;
    }

private:
    // Controls outside the container pass {} as tabId, an empty string. Page contents are handed
    // to the same helper with the id of their page.
    void addLabel (const juce::String& tabId, int x, int y, int w, int h, const juce::String& text,
                   double fontHeight, const juce::String& colour)
    {
        appendChildWithParentTab (
            gui, createTemplateLabelNode (n.label, n.comp, x, y, w, h, text, fontHeight, colour, {}), tabId);
    }

    void addHeading (const juce::String& tabId, int x, int y, int w, const juce::String& text)
    {
        addLabel (tabId, x, y, w, 24, text, 17.0, drumLabHeadingColour);
    }

    // Mind the order: the helper takes linkID before caption, the reverse of the struct.
    void addKnob (const juce::String& tabId, int size, const DrumLabKnob& k)
    {
        addTemplateKnob (gui, n.knob, n.comp, n.label, tabId, k.x, k.y, size, k.linkID, k.caption, k.colour);
    }

    void addButton (const juce::String& tabId, int x, int y, int w, int h, const juce::String& linkID,
                    const juce::String& text)
    {
        appendChildWithParentTab (
            gui, addTemplateImageButton (n.button, n.comp, x, y, w, h, linkID, text, false), tabId);
    }

    void addPadMatrix()
    {
        for (int pad = 0; pad < drumLabPadCount; ++pad)
        {
            // Pads fill rows of four from the top left. Pad 5 is in row 1, column 1, so x = 92 +
            // 92 = 184 and y = 182 + 76 = 258.
            const auto row = pad / 4;
            const auto x = 92 + (pad % 4) * 92;
            const auto y = 182 + row * 76;

            // The factory fits a pad of 102 by 102, and the size is replaced right after. No
            // position is shifted by that: the last pad, at (368, 410), is well below the limits
            // of 1180 - 102 = 1078 and 680 - 102 = 578.
            auto node = createDefaultDrumPadNode (pad, n.comp++, x, y, drumLabGuiWidth, drumLabGuiHeight);
            node.setProperty (IDs::w, 70, nullptr);
            node.setProperty (IDs::h, 58, nullptr);
            node.setProperty (IDs::name, "Pad " + juce::String (pad + 1) + " " + drumLabPadNames[pad],
                              nullptr);
            // Runs from 36 for the first pad to 51 for the last. The text on the KIT page states
            // this range as C1-D#2, so the two have to change together.
            node.setProperty (IDs::midiNote, 36 + pad, nullptr);
            node.setProperty (IDs::drumPadOffColor, drumLabRowOffColours[row], nullptr);
            node.setProperty (IDs::drumPadOnColor, drumLabRowOnColours[row], nullptr);
            node.setProperty (IDs::colorizeDrumPad, true, nullptr);
            // The pads and the grid share one bundle, so a sample dropped on either reaches both.
            node.setProperty (IDs::patternGridBundleId, bundleId, nullptr);
            gui.appendChild (node, nullptr);

            // The caption is 12 wider than the 70 wide pad, hence the 6 to the left to centre it.
            // It starts 2 below the pad and ends at y + 76, exactly where the next row begins.
            addLabel ({}, x - 6, y + 60, 82, 16, drumLabPadNames[pad], 8.5, "ddeef6fb");
        }
    }

    void addKitTab (const juce::String& tab)
    {
        addHeading (tab, 556, 214, 420, "RUNTIME SAMPLE PADS");
        addLabel (
            tab, 558, 248, 500, 56,
            "The exported plugin accepts audio files dropped directly on the pad matrix. Each pad maps the "
            "sample to C1-D#2 and saves the assignment in the DAW session.",
            11.0, drumLabTextColour);

        for (const auto& k : { DrumLabKnob{ 562, 338, "KIT LEVEL", "layer0Gain", drumLabAccentColour },
                               DrumLabKnob{ 654, 338, "KIT PAN", "layer0Pan", drumLabAccentColour },
                               DrumLabKnob{ 746, 338, "ATTACK", "Attack", drumLabCaptionColour },
                               DrumLabKnob{ 838, 338, "RELEASE", "Release", drumLabCaptionColour } })
            addKnob (tab, 60, k);

        addButton (tab, 940, 352, 116, 30, "drumTransportPlay", "PLAY PATTERN");
    }

    void addMixerTab (const juce::String& tab)
    {
        addHeading (tab, 556, 214, 440, "MIX BUS AND MASTER SHAPE");

        for (const auto& k :
             { DrumLabKnob{ 562, 258, "KIT", "layer0Gain", drumLabCaptionColour },
               DrumLabKnob{ 642, 258, "THRESH", "Compressor Threshold", drumLabCaptionColour },
               DrumLabKnob{ 722, 258, "RATIO", "Compressor Ratio", drumLabCaptionColour },
               DrumLabKnob{ 802, 258, "COMP", "Compressor Mix", drumLabCaptionColour },
               DrumLabKnob{ 882, 258, "WIDTH", "stereoWidth", "ffbdefff" },
               DrumLabKnob{ 962, 258, "MASTER", "Gain", drumLabAccentColour } })
            addKnob (tab, 58, k);

        // As with the pads, the factory's default size and image are only a starting point. The
        // strip's frame size is replaced along with its image, since the factory's 256 by 256
        // belongs to the default strip.
        auto meter = createDefaultVUMeterNode (0, n.comp++, 570, 430, drumLabGuiWidth, drumLabGuiHeight);
        meter.setProperty (IDs::stripImageName, "kavrino_professional_synth_vu", nullptr);
        meter.setProperty (IDs::stripImagePath, drumLabArtPath ("kavrino_professional_synth_vu.png"),
                           nullptr);
        meter.setProperty (IDs::imageWidth, 256, nullptr);
        meter.setProperty (IDs::frameHeight, 128, nullptr);
        meter.setProperty (IDs::w, 330, nullptr);
        meter.setProperty (IDs::h, 34, nullptr);
        appendChildWithParentTab (gui, meter, tab);

        auto fader =
            createDefaultFaderNode (0, n.comp++, 936, 366, 42, 176, "kavrino_professional_synth_fader",
                                    drumLabArtPath ("kavrino_professional_synth_fader.png"), "gain", false);
        // The final size overrides the one passed to the factory. From y 366 the fader now ends at
        // 484, inside the container's lower edge at 524.
        fader.setProperty (IDs::w, 34, nullptr);
        fader.setProperty (IDs::h, 118, nullptr);
        appendChildWithParentTab (gui, fader, tab);
    }

    void addFxTab (const juce::String& tab)
    {
        addHeading (tab, 556, 214, 440, "CREATIVE DRUM FX");

        for (const auto& k : { DrumLabKnob{ 562, 254, "DRIVE", "Drive", drumLabAccentColour },
                               DrumLabKnob{ 636, 254, "CRUSH", "bitcrusherMix", drumLabCaptionColour },
                               DrumLabKnob{ 710, 254, "BITS", "bitcrusherBits", drumLabCaptionColour },
                               DrumLabKnob{ 784, 254, "RING", "ringModMix", drumLabCaptionColour },
                               DrumLabKnob{ 858, 254, "FREQ", "ringModFrequency", drumLabCaptionColour },
                               DrumLabKnob{ 932, 254, "MONO", "monoBassHz", drumLabCaptionColour },
                               DrumLabKnob{ 562, 364, "DELAY", "Delay Mix", drumLabCaptionColour },
                               DrumLabKnob{ 636, 364, "FDBK", "Delay Feedback", drumLabCaptionColour },
                               DrumLabKnob{ 710, 364, "SPACE", "Reverb Mix", drumLabCaptionColour },
                               DrumLabKnob{ 784, 364, "SHIM", "shimmerMix", drumLabCaptionColour },
                               DrumLabKnob{ 858, 364, "LIMIT", "Limiter On/Off", drumLabCaptionColour },
                               DrumLabKnob{ 932, 364, "OUT", "Gain", drumLabAccentColour } })
            addKnob (tab, 54, k);
    }

    void addPatternTab (const juce::String& tab)
    {
        addHeading (tab, 556, 198, 430, juce::String::fromUTF8 ("PATTERN GRID \xe2\x80\x94 16 PAD LANES"));
        addLabel (
            tab, 558, 222, 520, 18,
            "Drop samples on lane labels or the header drop zone (auto-sorted by name). Ctrl+click cells "
            "for ratchets. Double-click for cell editor.",
            9.0, drumLabTextColour);

        // The grid ends at x 1104 and y 516, just inside the container. It gets the same bundle id
        // as the pads, and its lanes are the sixteen pads in the same order.
        auto grid = createPatternGridNode (n.comp++, 556, 248, 548, 268, drumLabPadCount, 16, bundleId);
        grid.setProperty (IDs::borderShape, "Rounded", nullptr);

        for (int lane = 0; lane < drumLabPadCount; ++lane)
        {
            // Replaces the factory's "Pad 1" to "Pad 16" with the kit's names. The other lane
            // properties set here have the values the factory gives a drum lane.
            grid.setProperty (patternLaneProperty (lane, "_label"), drumLabPadNames[lane], nullptr);
            grid.setProperty (patternLaneProperty (lane, "_linkID"), "drum:" + juce::String (lane), nullptr);
            grid.setProperty (patternLaneProperty (lane, "_mode"), "drum", nullptr);
            grid.setProperty (patternLaneProperty (lane, "_style"), "Gate", nullptr);
        }

        // A first beat to press PLAY on: four on the floor, backbeat snare, eighth-note closed hats.
        const auto setSteps = [&grid] (int lane, std::initializer_list<int> steps)
        {
            for (const auto step : steps)
                grid.setProperty (patternStepProperty (lane, step), 1.0, nullptr);
        };
        // Lanes are pad indices: 0 is KICK, 1 is SNARE and 3 is HAT C. Steps count from 0 and must
        // stay below 16, because a higher one would add a property outside the grid's step count
        // instead of switching on a cell.
        setSteps (0, { 0, 4, 8, 12 });
        setSteps (1, { 4, 12 });
        setSteps (3, { 0, 2, 4, 6, 8, 10, 12, 14 });

        appendChildWithParentTab (gui, grid, tab);
    }

    void addSongTab (const juce::String& tab)
    {
        addHeading (tab, 556, 214, 420, "SONG MODE SKETCH");
        addLabel (tab, 558, 250, 500, 42,
                  "Build sections from drum patterns, then export the plugin as a playable beat workstation. "
                  "Pattern playback is active now; full chained song playback is the next extension point.",
                  11.0, drumLabTextColour);

        const char* const sections[] = { "INTRO", "VERSE",   "FILL",   "HOOK",
                                         "BREAK", "VERSE 2", "FILL 2", "OUTRO" };
        // Two rows of four: section 5, "VERSE 2", lands at x = 564 + 124 = 688 and y = 318 + 58 =
        // 376. The empty linkID leaves these buttons without a link target.
        for (int s = 0; s < 8; ++s)
            addButton (tab, 564 + (s % 4) * 124, 318 + (s / 4) * 58, 104, 38, {}, sections[s]);
    }

    void addTransport()
    {
        addButton ({}, 74, 566, 116, 30, "drumTransportPlay", "PLAY");
        addButton ({}, 74, 602, 116, 30, "drumTransportStop", "STOP");
        addLabel ({}, 210, 568, 390, 22,
                  "Pattern transport uses the host tempo. Click PLAY, then tap pads or drop samples.", 10.0,
                  drumLabTextColour);
    }

    juce::ValueTree gui;
    DrumLabCounters n;
    // Made once per builder and fixed from then on, so the pads and the grid of one layout agree
    // while two layouts built separately get different ids.
    const juce::String bundleId = juce::Uuid().toString().toLowerCase();
};
} // namespace

juce::ValueTree buildDrumMachineLabGui() { return DrumLabBuilder().build(); }

juce::ValueTree buildPadLabGui()
{
    auto gui = buildDrumMachineLabGui();
    gui.setProperty (IDs::name, "Kavrino Pad Lab", nullptr);

    // Only the title and the subtitle name the layout; the layers keep the names they were built with.
    for (auto child : gui)
    {
        if (! child.hasType (IDs::LABEL))
            continue;

        const auto text = child[IDs::text].toString();
        // The search is case-sensitive, which keeps it off the page text: "Drop samples on lane
        // labels" on the PATTERN page does not match the upper-case subtitle test.
        if (text.contains ("DRUM MACHINE"))
            child.setProperty (IDs::text, "KAVRINO PAD LAB", nullptr);
        else if (text.contains ("DROP SAMPLES ON PADS"))
            child.setProperty (IDs::text, "16-PAD GRID / MIXER LANES / PATTERN GRID / RUNTIME SAMPLE ZONES",
                               nullptr);
    }

    return gui;
}

// Writes every cell explicitly, so the node grows with lanes times steps: 16 lanes of 16 steps
// take 16 * (5 + 2 * 16) = 592 lane and step properties. A count of zero or less simply adds none
// of them.
juce::ValueTree createPatternGridNode (int compIndex, int x, int y, int w, int h, int laneCount,
                                       int stepCount, const juce::String& bundleId)
{
    juce::ValueTree node (IDs::PatternGrid);
    node.setProperty (IDs::x, x, nullptr);
    node.setProperty (IDs::y, y, nullptr);
    node.setProperty (IDs::w, w, nullptr);
    node.setProperty (IDs::h, h, nullptr);
    node.setProperty (IDs::compIndex, compIndex, nullptr);
    node.setProperty (IDs::numSteps, stepCount, nullptr);
    node.setProperty (IDs::numLanes, laneCount, nullptr);

    // An empty id leaves the property out altogether, so a grid without a bundle differs from one
    // with an empty bundle id.
    if (bundleId.isNotEmpty())
        node.setProperty (IDs::patternGridBundleId, bundleId, nullptr);

    for (int lane = 0; lane < laneCount; ++lane)
    {
        // The first sixteen lanes play the pads; any further lane steps the arpeggiator's pitch.
        const auto isDrumLane = lane < drumLabPadCount;
        // Labels count from 1 while links count from 0: lane 0 is "Pad 1" with "drum:0". Lane 16,
        // the first beyond the pads, is "Lane 17" and links to "arpPitch".
        node.setProperty (patternLaneProperty (lane, "_label"),
                          (isDrumLane ? "Pad " : "Lane ") + juce::String (lane + 1), nullptr);
        node.setProperty (patternLaneProperty (lane, "_linkID"),
                          isDrumLane ? "drum:" + juce::String (lane) : "arpPitch", nullptr);
        // The palette repeats after sixteen lanes, so lane 16 is "Orange" again, like lane 0.
        node.setProperty (patternLaneProperty (lane, "_color"), patternLaneColours[lane % 16], nullptr);
        node.setProperty (patternLaneProperty (lane, "_style"), isDrumLane ? "Gate" : "Bar", nullptr);
        node.setProperty (patternLaneProperty (lane, "_mode"), isDrumLane ? "drum" : "step", nullptr);

        for (int step = 0; step < stepCount; ++step)
        {
            // A cell starts switched off at 0.0 with a ratchet of 1. Callers turn it on by setting
            // the value to 1.0, as the drum lab does for its first beat.
            node.setProperty (patternStepProperty (lane, step), 0.0, nullptr);
            node.setProperty (patternStepProperty (lane, step, "_ratchet"), 1, nullptr);
        }
    }

    return node;
}
