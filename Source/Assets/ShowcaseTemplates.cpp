/*
 * Assembles the two showcase interfaces as value trees from fixed tables of positions, captions
 * and link names. A builder takes a root from createProfessionalGuiRoot, appends its controls in a
 * set order and finishes with buildTemplateLayers over the filled tree. One ShowcaseCounters runs
 * through the whole build and supplies the numbers of the controls, so the order of the steps
 * decides which number a control gets. Coordinates are pixels of the 1180 x 680 window, also for
 * controls that lie on a panel.
 */
#include "Assets/ShowcaseTemplates.h"

#include "Assets/DefaultComponentNodes.h"
#include "Assets/ProfessionalTemplateRoots.h"
#include "Assets/TemplateLayers.h"
#include "Assets/TemplateNodeBuilders.h"

#include <Parameters/Identifiers.h>

namespace
{
constexpr int showcaseGuiWidth = 1180;
constexpr int showcaseGuiHeight = 680;

// Every number of one template follows the order of building, from these starts.
struct ShowcaseCounters
{
    // Starts at 1 while the per-type counters start at 0. Inserting a control early in a builder
    // shifts the numbers of those after it.
    int component = 1;
    int knob = 0;
    int fader = 0;
    int button = 0;
    int label = 0;
    int dropDown = 0;
    int browser = 0;
    int panel = 0;
};

juce::String showcaseArtPath (const juce::String& fileName)
{
    return getProfessionalTemplatesFolder().getChildFile (fileName).getFullPathName();
}

// Called after a factory has made the node, to replace the size it chose.
void setShowcaseSize (juce::ValueTree& node, int w, int h)
{
    node.setProperty (IDs::w, w, nullptr);
    node.setProperty (IDs::h, h, nullptr);
}

// Name without extension and full path have to point at the same picture. 256 x 128 is the frame
// size paintMeterStrip draws; another size would cut the strip in the wrong places.
void setShowcaseStrip (juce::ValueTree& node, const juce::String& imageName)
{
    node.setProperty (IDs::stripImageName, imageName, nullptr);
    node.setProperty (IDs::stripImagePath, showcaseArtPath (imageName + ".png"), nullptr);
    node.setProperty (IDs::imageWidth, 256, nullptr);
    node.setProperty (IDs::frameHeight, 128, nullptr);
}

void addShowcaseLabel (juce::ValueTree& gui, ShowcaseCounters& c, int x, int y, int w, int h,
                       const juce::String& text, double fontHeight, const juce::String& colour)
{
    gui.appendChild (createTemplateLabelNode (c.label, c.component, x, y, w, h, text, fontHeight, colour, {}),
                     nullptr);
}

//==============================================================================
// Synth panel

struct ShowcaseSynthPanel
{
    const char* panelId;
    const char* title;
    int x, y, w, h;
    // Picks the blue colour set in buildSynthShowcaseGui, otherwise teal.
    bool blue;
};

// The columns at 266, 492 and 718 are 208 wide with 18 between them: 266 + 208 + 18 = 492. AMP
// ADSR spans two of them, 208 + 18 + 208 = 434.
constexpr ShowcaseSynthPanel showcaseSynthPanels[] = {
    { "PANEL_LAYERS", "LAYERS / CONNECT", 42, 156, 202, 292, true },
    { "PANEL_OSC_1", "OSC 1", 266, 156, 208, 132, false },
    { "PANEL_OSC_2", "OSC 2 / UNISON", 492, 156, 208, 132, false },
    { "PANEL_FILTER", "FILTER", 718, 156, 208, 132, false },
    { "PANEL_BROWSERS", "BROWSERS", 948, 156, 180, 316, true },
    { "PANEL_ADSR", "AMP ADSR", 266, 334, 434, 132, true },
    { "PANEL_FX", "MACRO FX", 718, 334, 208, 132, true },
    { "PANEL_LFO_1", "LFO 1", 42, 492, 208, 132, false },
    { "PANEL_LFO_2", "LFO 2 / MOD", 266, 492, 208, 132, false },
    { "PANEL_ARP", "ARP / GATE", 492, 492, 208, 132, false },
    { "PANEL_MASTER", "VOICE / MASTER", 718, 492, 208, 132, true },
};

struct ShowcaseSynthToggle
{
    const char* caption;
    const char* imageBaseName;
    int x, y, w, h;
    const char* linkID;
    const char* accent;
    bool initiallyOn;
};

// Separate from the layer toggles because the browser controls take their numbers between the two
// tables; joining them would renumber buttons.
constexpr ShowcaseSynthToggle showcaseSynthMasterToggles[] = {
    { "SYNTH", "kavrino_synth_enable", 62, 108, 96, 30, "Synth Enabled", "ff35f4cf", true },
    { "HYBRID", "kavrino_hybrid_enable", 172, 108, 96, 30, "toggleHybridMode", "ff7aa7ff", false },
};

constexpr ShowcaseSynthToggle showcaseSynthLayerToggles[] = {
    { "SUB FOUNDATION", "kavrino_layer_sub", 58, 198, 154, 28, "Synth Enabled", "ff35f4cf", true },
    { "HARMONIC STACK", "kavrino_layer_stack", 58, 250, 154, 28, "Synth Unison", "ff7aa7ff", true },
    { "AIR / MOTION", "kavrino_layer_air", 58, 302, 154, 28, "Chorus Mix", "ffcf8cff", true },
    { "OSC", "kavrino_add_osc", 62, 366, 76, 28, "Synth Waveform", "ff35f4cf", true },
    { "LFO", "kavrino_add_lfo", 146, 366, 76, 28, "LFO Depth", "ff7aa7ff", true },
    { "ARP", "kavrino_add_arp", 62, 398, 76, 28, "Arp Mode", "ff35f4cf", true },
    { "FX", "kavrino_add_fx", 146, 398, 76, 28, "Reverb Mix", "ff7aa7ff", true },
};

// Used by both templates: the synth table holds places for 56-pixel knobs, the effect table for
// the large ones.
struct ShowcaseKnob
{
    int x, y;
    const char* caption;
    const char* linkID;
};

// Three-knob sections step by 62, which leaves 6 between 56-pixel knobs. OSC 1 starts at 266, so
// its knobs at 280, 342 and 404 end at 460 and keep 14 free on both sides of the 208-pixel panel.
// Moving a panel means moving its knobs here too.
constexpr ShowcaseKnob showcaseSynthKnobs[] = {
    { 280, 196, "WAVE", "synthWaveform" }, { 342, 196, "WIDTH", "synthPulseWidth" },
    { 404, 196, "DETUNE", "synthDetune" }, { 506, 196, "VOICES", "synthUnison" },
    { 568, 196, "SPREAD", "synthSpread" }, { 630, 196, "PAN", "synthPan" },
    { 732, 196, "TYPE", "filterType" },    { 794, 196, "CUTOFF", "filterCutoff" },
    { 856, 196, "SLOPE", "filterSlope" },

    { 286, 374, "ATTACK", "attack" },      { 378, 374, "DECAY", "decay" },
    { 470, 374, "SUSTAIN", "sustain" },    { 562, 374, "RELEASE", "release" },
    { 732, 374, "DRIVE", "drive" },        { 794, 374, "DELAY", "delayMix" },
    { 856, 374, "SPACE", "reverbMix" },

    { 54, 532, "SHAPE", "lfoType" },       { 116, 532, "RATE", "lfoRate" },
    { 178, 532, "DEPTH", "lfoDepth" },     { 280, 532, "DEST", "lfoRouting" },
    { 342, 532, "MORPH", "synthPhase" },   { 404, 532, "AMT", "chorusMix" },
    { 506, 532, "MODE", "arpMode" },       { 568, 532, "RATE", "arpSpeed" },
    { 630, 532, "GATE", "arpGate" },       { 732, 532, "POLY", "numVoices" },
    { 794, 532, "GLIDE", "glideTime" },
};

void addShowcaseSynthToggle (juce::ValueTree& gui, ShowcaseCounters& c, const ShowcaseSynthToggle& t)
{
    gui.appendChild (createPaintedToggleButton (c.button, c.component, t.x, t.y, t.w, t.h, t.linkID,
                                                t.caption, t.imageBaseName, t.accent, t.initiallyOn),
                     nullptr);
}

//==============================================================================
// Effect rack

constexpr ShowcaseKnob showcaseFxKnobs[] = {
    { 72, 218, "THRESH", "compressorThreshold" },
    { 166, 218, "RATIO", "compressorRatio" },
    { 260, 218, "ATTACK", "compressorAttack" },
    { 354, 218, "RELEASE", "compressorRelease" },
    { 482, 218, "DRIVE", "drive" },
    { 576, 218, "TONE", "distFilterFrequency" },

    { 72, 442, "LOW", "eqLowGain" },
    { 166, 442, "MID", "eqMidGain" },
    { 260, 442, "HIGH", "eqHighGain" },
    { 354, 442, "CHORUS", "chorusMix" },
    { 448, 442, "PHASER", "phaserMix" },
    { 604, 442, "TIME", "delayTimeMSec" },
    { 698, 442, "FDBK", "delayFeedbackPct" },
    { 792, 442, "SPACE", "reverbMix" },
};
} // namespace

juce::ValueTree buildSynthShowcaseGui (const juce::String& title)
{
    auto gui = createProfessionalGuiRoot (title, false);
    // New counters for each call, so building twice gives the same numbers.
    ShowcaseCounters c;

    // ARGB panel colours: teal for the sound sections, blue for routing and output.
    constexpr juce::uint32 tealBg = 0x1e0f2128, tealHeader = 0x6635f4cf, tealBorder = 0x7035f4cf;
    // The top byte is alpha: 0x66 is 102 of 255, so the header tint covers about 40 percent.
    constexpr juce::uint32 blueBg = 0x2010182a, blueHeader = 0x665f82ff, blueBorder = 0x705f82ff;

    // Panels go in before the controls that lie on them, so in the tree they precede their knobs.
    for (const auto& p : showcaseSynthPanels)
        gui.appendChild (createPanelContainerNode (c.panel, c.component, p.x, p.y, p.w, p.h, p.title,
                                                   p.panelId, p.blue ? blueBg : tealBg,
                                                   p.blue ? blueHeader : tealHeader,
                                                   p.blue ? blueBorder : tealBorder),
                         nullptr);

    addShowcaseLabel (gui, c, 54, 36, 430, 36, "KAVRINO AURORA", 30.0, "fff8fbff");
    addShowcaseLabel (gui, c, 56, 72, 650, 22, "MODULAR SYNTH / LAYERS / LFO / ARP / PATTERN GRID / FX", 13.0,
                      "aac6d7e4");

    for (const auto& t : showcaseSynthMasterToggles)
        addShowcaseSynthToggle (gui, c, t);

    addBrowserToggleControls (gui, c.component, c.browser, c.dropDown, c.button, false);

    for (const auto& t : showcaseSynthLayerToggles)
        addShowcaseSynthToggle (gui, c, t);

    for (const auto& k : showcaseSynthKnobs)
        addCaptionedKnob (gui, c.knob, c.label, c.component, k.x, k.y, 56, k.linkID, k.caption, false);

    addShowcaseLabel (gui, c, 962, 204, 150, 54,
                      "Preset and expansion browsing lives here. Use the top buttons to open either drawer.",
                      12.0, "b9d8e6f0");

    gui.appendChild (createProfessionalFaderNode (c.fader, c.component, 1030, 492, "gain", false), nullptr);

    addShowcaseLabel (gui, c, 1010, 646, 98, 20, "OUTPUT", 12.0, "dcecf4f7");

    // This factory is given a plain number, so the component counter is advanced here; the 36 x 36
    // size replaces its default.
    auto midiMeter =
        createDefaultMidiMeterNode (0, c.component++, 604, 48, showcaseGuiWidth, showcaseGuiHeight);
    setShowcaseSize (midiMeter, 36, 36);
    gui.appendChild (midiMeter, nullptr);

    // The factory fits its default height above y 630; the strip sits lower, under the panels.
    auto vuMeter = createDefaultVUMeterNode (0, c.component++, 926, 630, showcaseGuiWidth, showcaseGuiHeight);
    vuMeter.setProperty (IDs::x, 926, nullptr);
    vuMeter.setProperty (IDs::y, 630, nullptr);
    setShowcaseStrip (vuMeter, "kavrino_professional_synth_vu");
    // 630 + 24 = 654, which keeps the strip inside the 680 high window.
    setShowcaseSize (vuMeter, 86, 24);
    gui.appendChild (vuMeter, nullptr);

    // Runs from x 60 to 900 and so ends before the VU strip at 926.
    gui.appendChild (createDefaultKeyboardNode (0, c.component++, 60, 628, 840, 24, 0.27, 24.0, 96.0,
                                                "fff2f6f7", "ff08090d", "5546d8c6", "662ee8c7", "ff2ee8c7"),
                     nullptr);

    // Has to stay last: a control appended after this call is not in the tree that the layers are
    // built from.
    buildTemplateLayers (gui);
    return gui;
}

// Same order as in the synth builder, without panels or synth toggles: labels, browser controls,
// knobs, fader, meters, layers.
juce::ValueTree buildFxShowcaseGui()
{
    auto gui = createProfessionalGuiRoot ("Kavrino FX Showcase", true);
    ShowcaseCounters c;

    addShowcaseLabel (gui, c, 54, 36, 320, 36, "KAVRINO FORGE", 30.0, "fff8fbff");
    addShowcaseLabel (gui, c, 56, 72, 570, 22, "MODERN FX RACK / DYNAMICS / COLOR / MOTION / SPACE", 13.0,
                      "aac6d7e4");

    addBrowserToggleControls (gui, c.component, c.browser, c.dropDown, c.button, true);

    addShowcaseLabel (gui, c, 752, 256, 320, 42,
                      "A customer-ready FX layout with real preset and expansion browser buttons, macro "
                      "controls, meters, and chain labeling.",
                      13.0, "bbe9d8cf");

    // The columns step by 94 pixels inside a group: 72, 166, 260, 354.
    for (const auto& k : showcaseFxKnobs)
        addLargeCaptionedKnob (gui, c.knob, c.label, c.component, k.x, k.y, k.linkID, k.caption, true);

    // The plain fader factory is used here, so both counters are advanced at the call and the
    // thumb's picture is named together with its path.
    gui.appendChild (
        createDefaultFaderNode (c.fader++, c.component++, 1024, 412, 42, 176, "kavrino_professional_fx_fader",
                                showcaseArtPath ("kavrino_professional_fx_fader.png"), "gain", false),
        nullptr);

    addShowcaseLabel (gui, c, 1004, 586, 94, 22, "OUTPUT", 13.0, "ffe9d8cf");

    // Unlike in the synth panel, x and y stay as the factory set them; only strip and size are
    // replaced.
    auto vuMeter = createDefaultVUMeterNode (0, c.component++, 744, 570, showcaseGuiWidth, showcaseGuiHeight);
    setShowcaseStrip (vuMeter, "kavrino_professional_fx_vu");
    setShowcaseSize (vuMeter, 168, 42);
    gui.appendChild (vuMeter, nullptr);

    // Meter 0 is left free; the pair reads the two output channels.
    for (const auto& [meterIndex, x, linkID] : { std::tuple (1, 58, "L Out"), std::tuple (2, 88, "R Out") })
    {
        // The second round makes meter 2 at x 88, 8 pixels to the right of the first one's end: 58
        // + 22 = 80.
        auto meter =
            createDefaultMeterNode (meterIndex, c.component++, x, 574, showcaseGuiWidth, showcaseGuiHeight);
        setShowcaseSize (meter, 22, 42);
        meter.setProperty (IDs::linkID, juce::String (linkID), nullptr);
        gui.appendChild (meter, nullptr);
    }

    addShowcaseLabel (gui, c, 130, 570, 560, 38, "INPUT -> DYNAMICS -> COLOR -> MOTION -> AMBIENCE", 18.0,
                      "dcecf4f7");

    buildTemplateLayers (gui);
    return gui;
}
