/*
 * Turns a template name into a row of controls: a constant table gives each effect its title and
 * controls, a lookup finds the entry, and the layout function walks the controls from left to
 * right, wrapping to a new row when the design is too narrow. The table is the only state and does
 * not change after it is built. The target does the placing, while this code only works out the
 * points.
 */
#include "Assets/FXTemplateLayouts.h"

#include "Assets/TemplateGranularVisuals.h"

#include <Parameters/Identifiers.h>

namespace
{
using FXKind = FXTemplateControl::Kind;

constexpr int fxLayoutMargin = 30;
// The first row starts below the title, which is placed at y 20. Faders are lifted by 30, so the
// highest control on the first row starts at y 60.
constexpr int fxLayoutFirstRowY = 90;
constexpr int fxLayoutRowHeight = 100;
constexpr int fxLayoutSpacing = 15;
constexpr int fxLayoutFallbackWidth = 800;
} // namespace

const std::vector<FXTemplate>& getFXTemplates()
{
    // Built once, on the first call, and kept until the program ends, so the pointers
    // findFXTemplate returns stay valid and callers need not copy an entry.
    static const std::vector<FXTemplate> templates{
        { "Simple Reverb",
          "REVERB",
          "Room/Hall reverb with Size, Damp, Mix, Width",
          { { FXKind::knob, "Reverb Mix", "Mix" },
            { FXKind::knob, "Reverb Size", "Size" },
            { FXKind::knob, "Reverb Damping", "Damp" },
            { FXKind::knob, "stereoWidth", "Width" },
            { FXKind::fader, "Gain", "Output" } } },
        { "Simple Delay",
          "DELAY",
          "Echo/delay with Time, Feedback, Mix",
          { { FXKind::knob, "Delay Mix", "Mix" },
            { FXKind::knob, "Delay Time", "Time" },
            { FXKind::knob, "Delay Feedback", "Feedback" },
            { FXKind::fader, "Gain", "Output" } } },
        { "Chorus Flanger",
          "CHORUS/FLANGER",
          "Modulation effect with Rate, Depth, Feedback",
          { { FXKind::knob, "Chorus Mix", "Mix" },
            { FXKind::knob, "Chorus Rate", "Rate" },
            { FXKind::knob, "Chorus Depth", "Depth" },
            { FXKind::fader, "Gain", "Output" } } },
        { "Compressor",
          "COMPRESSOR",
          "Dynamics processor with Threshold, Ratio, Attack, Release",
          { { FXKind::knob, "Compressor Threshold", "Thresh" },
            { FXKind::knob, "Compressor Ratio", "Ratio" },
            { FXKind::knob, "Compressor Attack", "Attack" },
            { FXKind::knob, "Compressor Release", "Release" },
            { FXKind::knob, "compressorMakeup", "Makeup" },
            { FXKind::fader, "Gain", "Output" } } },
        { "3-Band EQ",
          "3-BAND EQ",
          "Equalizer with Low, Mid, High bands",
          { { FXKind::knob, "EQ Low Gain", "Low" },
            { FXKind::knob, "EQ Mid Gain", "Mid" },
            { FXKind::knob, "EQ High Gain", "High" },
            { FXKind::fader, "Gain", "Output" } } },
        { "Distortion",
          "DISTORTION",
          "Saturation/overdrive with Drive, Tone, Mix",
          { { FXKind::knob, "Drive", "Drive" },
            { FXKind::button, "Drive On/Off", "Enable" },
            { FXKind::fader, "Gain", "Output" } } },
        { "Phaser",
          "PHASER",
          "Phase modulation with Rate, Depth, Feedback",
          { { FXKind::knob, "Phaser Mix", "Mix" },
            { FXKind::knob, "Phaser Rate", "Rate" },
            { FXKind::knob, "Phaser Depth", "Depth" },
            { FXKind::knob, "Phaser Feedback", "Feedback" },
            { FXKind::fader, "Gain", "Output" } } },
        { "Tremolo",
          "TREMOLO",
          "Amplitude modulation with Rate, Depth, Wave shape",
          { { FXKind::knob, "Tremolo Mix", "Mix" },
            { FXKind::knob, "Tremolo Rate", "Rate" },
            { FXKind::knob, "Tremolo Depth", "Depth" },
            { FXKind::fader, "Gain", "Output" } } },
        { "Bit Crusher",
          "BIT CRUSHER",
          "Lo-fi effect with Bit Depth, Downsample",
          { { FXKind::knob, "bitcrusherMix", "Mix" },
            { FXKind::knob, "bitcrusherBits", "Bits" },
            { FXKind::knob, "bitcrusherDownsample", "Rate" },
            { FXKind::fader, "Gain", "Output" } } },
        { "Gate",
          "GATE",
          "Noise gate with Threshold, Ratio, Attack, Release",
          { { FXKind::button, "Noise Gate On/Off", "Enable" },
            { FXKind::knob, "Noise Gate Threshold", "Thresh" },
            { FXKind::knob, "Noise Gate Ratio", "Ratio" },
            { FXKind::knob, "Noise Gate Attack", "Attack" },
            { FXKind::knob, "Noise Gate Release", "Release" },
            { FXKind::fader, "Gain", "Output" } } },
    };

    return templates;
}

const FXTemplate* findFXTemplate (const juce::String& templateName)
{
    // The comparison is exact and case-sensitive: "gate" does not find "Gate". If two entries
    // shared a name, the first would win.
    for (const auto& fxTemplate : getFXTemplates())
        if (templateName == fxTemplate.name)
            return &fxTemplate;

    return nullptr;
}

void createFXTemplateLayout (juce::ValueTree project, const juce::String& templateName,
                             FXTemplateLayoutTarget& target)
{
    // A project without a GUI node gives an invalid tree, whose missing property reads as 0, so
    // the fallback below covers that case too.
    int guiWidth = project.getChildWithName (IDs::GUI)[IDs::guiW];

    if (guiWidth < 1)
        guiWidth = fxLayoutFallbackWidth;

    if (const auto* fxTemplate = findFXTemplate (templateName))
    {
        target.addLabel (fxLayoutMargin, 20, fxTemplate->title);

        // The right edge keeps the same margin as the left: a width of 800 lets controls reach x
        // 770.
        const auto available = guiWidth - fxLayoutMargin;
        auto x = fxLayoutMargin;
        auto y = fxLayoutFirstRowY;

        for (const auto& control : fxTemplate->controls)
        {
            const auto width = control.getLayoutWidth();

            // With a width of 400 the limit is 370. Knobs go to x 30, 115, 200 and 285, and a
            // fifth would end at 440, so it moves to x 30 one row down, at y 190. The second test
            // keeps a control that is wider than the whole row from skipping a row: it is placed
            // at the margin anyway.
            if (x + width > available && x > fxLayoutMargin)
            {
                x = fxLayoutMargin;
                y += fxLayoutRowHeight;
            }

            // Each kind sits on the row line by its own height.
            switch (control.kind)
            {
                case FXKind::knob:
                    target.addKnob (x, y - 10, control.linkID, control.caption);
                    break;
                case FXKind::fader:
                    target.addFader (x, y - 30, control.linkID, control.caption);
                    break;
                case FXKind::button:
                    target.addButton (x, y, control.linkID, control.caption);
                    break;
            }

            // A knob moves the next control on by 70 + 15 = 85, a fader or button by 95.
            x += width + fxLayoutSpacing;
        }
    }

    // Stands outside the lookup, so it runs for an unknown name too. It comes last so that it sees
    // the project after the target has placed the controls.
    updateGranularVisualNodesInProject (project);
}
