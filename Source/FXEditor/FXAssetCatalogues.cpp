/*
 * Holds the fixed tables behind the asset panel and the colours for module categories. Each table
 * is a function-local static, built on the first call and then returned by const reference, so
 * callers share one copy and must copy an entry to change it. The component table goes through a
 * helper that stamps the category name on every entry, the module table is written out in full,
 * and the template table is expanded from name and description pairs. Vector order is listing
 * order, so moving a row here moves it for whoever walks the table.
 */
#include "FXEditor/FXAssetCatalogues.h"

#include <array>

namespace FXAssetCatalogues
{
namespace
{
// Turns rows of name, parameter and kind into a category whose entries all carry its name. The
// std::array fixes the row at three columns: a fourth string does not compile, but a missing one
// does and is left as a null pointer.
FXComponentCategory fxCatalogueCategory (const char* name, juce::uint8 r, juce::uint8 g, juce::uint8 b,
                                         std::initializer_list<std::array<const char*, 3>> entries)
{
    FXComponentCategory category{ name, juce::Colour (r, g, b), {} };

    // The category name goes in second place, so the row "Reverb Mix", "reverbMix", "knob" under
    // "Reverb" becomes "Reverb Mix", "Reverb", "reverbMix", "knob". Swapping the last two columns
    // would still compile, as both are strings.
    for (const auto& [entryName, parameter, type] : entries)
        category.items.push_back ({ entryName, name, parameter, type });

    return category;
}
} // namespace

// The reference stays valid until static objects are destroyed at program exit, so callers may
// keep it or pointers to its entries while the program runs.
const std::vector<FXComponentCategory>& components()
{
    // Initialised once, even if several threads make the first call together. A parameter may
    // serve more than one entry: "visualEQEnabled" is linked by both "Visual EQ" and "Visual EQ
    // Enable", so a parameter id is no unique key here; the entry names are. The kind is matched
    // as exact lower-case text when a row's icon is drawn, so "Knob" would lose the knob's circle.
    static const std::vector<FXComponentCategory> catalogue{
        fxCatalogueCategory ("Reverb", 100, 180, 220,
                             { { "Reverb Mix", "reverbMix", "knob" },
                               { "Reverb Size", "reverbSize", "knob" },
                               { "Reverb Damping", "reverbDamping", "knob" } }),
        fxCatalogueCategory ("Delay", 180, 140, 200,
                             { { "Delay Mix", "delayMix", "knob" },
                               { "Delay Time", "delayTimeMSec", "knob" },
                               { "Delay Feedback", "delayFeedbackPct", "knob" },
                               { "Delay Sync", "delaySync", "button" },
                               { "Delay Division", "delayDivision", "dropdown" } }),
        fxCatalogueCategory ("Modulation", 140, 200, 160,
                             { { "Chorus Mix", "chorusMix", "knob" },
                               { "Chorus Rate", "chorusRate", "knob" },
                               { "Chorus Depth", "chorusDepth", "knob" },
                               { "Phaser Mix", "phaserMix", "knob" },
                               { "Phaser Rate", "phaserRate", "knob" } }),
        fxCatalogueCategory ("Filter & EQ", 220, 180, 100,
                             { { "Filter Cutoff", "filterCutoff", "knob" },
                               { "Filter Type", "filterType", "button" },
                               { "EQ Low", "eqLowGain", "knob" },
                               { "EQ Mid", "eqMidGain", "knob" },
                               { "EQ High", "eqHighGain", "knob" },
                               { "Visual EQ", "visualEQEnabled", "visualeq" },
                               { "Visual EQ Enable", "visualEQEnabled", "button" } }),
        fxCatalogueCategory (
            "Distortion", 255, 140, 80,
            { { "Drive Amount", "drive", "knob" }, { "Drive Enable", "driveOnOff", "button" } }),
        fxCatalogueCategory ("Lo-Fi", 180, 100, 180,
                             { { "Bit Depth", "bitcrusherBits", "knob" },
                               { "Downsample", "bitcrusherDownsample", "knob" },
                               { "Bit Crusher Mix", "bitcrusherMix", "knob" } }),
        fxCatalogueCategory ("Ring Modulator", 140, 120, 230,
                             { { "Ring Mod Mix", "ringModMix", "knob" },
                               { "Ring Mod Frequency", "ringModFrequency", "knob" },
                               { "Ring Mod Depth", "ringModDepth", "knob" } }),
        fxCatalogueCategory ("Shimmer", 175, 120, 235,
                             { { "Shimmer Mix", "shimmerMix", "knob" },
                               { "Shimmer Size", "shimmerSize", "knob" },
                               { "Shimmer Feedback", "shimmerFeedback", "knob" } }),
        fxCatalogueCategory (
            "Stereo Tools", 110, 190, 210,
            { { "Stereo Width", "stereoWidth", "knob" }, { "Mono Bass", "monoBassHz", "knob" } }),
        // The flanger and auto-pan controls are listed with the tremolo ones.
        fxCatalogueCategory ("Tremolo", 120, 180, 140,
                             { { "Flanger Mix", "flangerMix", "knob" },
                               { "Tremolo Rate", "tremoloRate", "knob" },
                               { "Tremolo Depth", "tremoloDepth", "knob" },
                               { "Tremolo Mix", "tremoloMix", "knob" },
                               { "Tremolo Shape", "tremoloWaveform", "dropdown" },
                               { "Flanger Rate", "flangerRate", "knob" },
                               { "Flanger Depth", "flangerDepth", "knob" },
                               { "Flanger Feedback", "flangerFeedback", "knob" },
                               { "Auto-Pan Mix", "autoPanMix", "knob" },
                               { "Auto-Pan Rate", "autoPanRate", "knob" },
                               { "Auto-Pan Depth", "autoPanDepth", "knob" } }),
        fxCatalogueCategory ("Master", 200, 200, 200,
                             { { "Master Gain", "gain", "fader" }, { "Limiter", "limiterOnOff", "button" } }),
    };

    return catalogue;
}

// Module categories are a separate set from those of components(): "Filter" and "EQ" stand apart
// here, where the other table has a single "Filter & EQ", and "Dynamics" or "Time Effects" occur
// only here. Code that matches the two tables by category name will miss some.
const std::vector<FXModuleItem>& modules()
{
    // Entries of one category need not be neighbours: "Modulation" stands at places 3, 9 and 17 to
    // 19, so a listing by category has to gather them rather than start a new group at each
    // change. The parameter lists also reach beyond components(); the compressor and granular ids,
    // for example, have no single control there. A parameter may occur in several modules, as
    // "reverbMix" does in the strip, the time rack and the full chain.
    static const std::vector<FXModuleItem> catalogue{
        { "Reverb Control Strip",
          "Reverb",
          "Complete reverb controls in vertical layout",
          { "reverbMix", "reverbSize", "reverbDamping" },
          false },
        { "Delay Control Strip",
          "Delay",
          "Full delay controls with time sync",
          { "delayMix", "delayTimeMSec", "delayFeedbackPct", "delaySync", "delayDivision" },
          false },
        { "Chorus Module",
          "Modulation",
          "Chorus with rate, depth and mix",
          { "chorusMix", "chorusRate", "chorusDepth" },
          false },
        { "Compressor Panel",
          "Dynamics",
          "Full compressor with all controls",
          { "compressorThreshold", "compressorRatio", "compressorAttack", "compressorRelease",
            "compressorMakeup" },
          true },
        { "3-Band EQ Panel",
          "EQ",
          "Low/Mid/High EQ in tabbed container",
          { "eqLowGain", "eqMidGain", "eqHighGain" },
          true },
        { "Drive Section", "Distortion", "Drive and saturation controls", { "drive", "driveOnOff" }, false },
        { "Filter Module",
          "Filter",
          "Filter with cutoff and type selector",
          { "filterCutoff", "filterType" },
          false },
        { "Master Section", "Master", "Output gain with limiter", { "gain", "limiterOnOff" }, true },
        { "Modulation FX Rack",
          "Modulation",
          "Chorus + Phaser in tabbed panel",
          { "chorusMix", "chorusRate", "chorusDepth", "phaserMix", "phaserRate" },
          true },
        { "Time FX Rack",
          "Time Effects",
          "Delay + Reverb in tabbed panel",
          { "delayMix", "delayTimeMSec", "delayFeedbackPct", "delaySync", "delayDivision", "reverbMix",
            "reverbSize", "reverbDamping" },
          true },
        { "Full FX Chain",
          "Complete",
          "All effects in organized tabbed layout",
          { "compressorThreshold", "compressorRatio", "drive", "filterCutoff", "chorusMix", "phaserMix",
            "delayMix", "reverbMix", "gain" },
          true },
        { "Bit Crusher Module",
          "Lo-Fi",
          "Bit reduction and downsampling",
          { "bitcrusherBits", "bitcrusherDownsample", "bitcrusherMix" },
          false },
        { "Ring Modulator",
          "Creative FX",
          "Metallic modulation with frequency, depth and mix",
          { "ringModMix", "ringModFrequency", "ringModDepth" },
          false },
        { "Shimmer Space",
          "Creative FX",
          "Pitchy ambient shimmer with size and feedback",
          { "shimmerMix", "shimmerSize", "shimmerFeedback" },
          false },
        { "Granular Texture",
          "Creative FX",
          "Cloud texture controls without auto-adding a visual display",
          { "granularMix", "granularSizeMs", "granularTexture", "granularDensity", "granularSpray",
            "granularPitch", "granularMotionDepth" },
          false },
        { "Stereo Tools",
          "Creative FX",
          "Stereo width and mono bass utility controls",
          { "stereoWidth", "monoBassHz" },
          false },
        { "Tremolo Module",
          "Modulation",
          "Amplitude modulation with mix, rate, depth and waveform",
          { "tremoloMix", "tremoloRate", "tremoloDepth", "tremoloWaveform" },
          false },
        { "Flanger Module",
          "Modulation",
          "Flanger with mix, rate, depth and feedback",
          { "flangerMix", "flangerRate", "flangerDepth", "flangerFeedback" },
          false },
        { "Auto-Pan Module",
          "Modulation",
          "Auto-pan with mix, rate and depth",
          { "autoPanMix", "autoPanRate", "autoPanDepth" },
          false },
    };

    return catalogue;
}

// As with the other tables, the vector is built on the first call and the same object is returned
// from then on.
const std::vector<FXTemplateItem>& templates()
{
    // The lambda is called on the spot, which lets the vector be filled in a loop and still be
    // const afterwards. It runs only for the first call.
    static const std::vector<FXTemplateItem> catalogue = []
    {
        // Only the two texts differ from template to template, so they alone are listed; the array
        // is needed no longer than the lambda runs.
        const std::pair<const char*, const char*> entries[] = {
            { "Channel Strip", "EQ + Compressor + Output" },
            { "Multi-FX", "Reverb + Delay + Chorus" },
            { "Simple Reverb", "Room/Hall reverb" },
            { "Simple Delay", "Echo/delay effect" },
            { "Chorus Flanger", "Modulation effect" },
            { "Compressor", "Dynamics processor" },
            { "3-Band EQ", "Equalizer" },
            { "Distortion", "Saturation/overdrive" },
            { "Phaser", "Phase modulation" },
            { "Tremolo", "Amplitude mod" },
            { "Bit Crusher", "Lo-fi effect" },
            { "Gate", "Noise gate" },
        };

        // The three empty braces in the loop value-initialise the remaining fields, so each
        // template starts with nothing but its name and description. The order of the pairs is
        // kept.
        std::vector<FXTemplateItem> items;
        for (const auto& [name, description] : entries)
            items.push_back ({ name, description, {}, {}, {} });
        return items;
    }();

    return catalogue;
}

// Maps a category to its colour by whole, case-sensitive text, so the order of the tests does not
// matter. "EQ" matches, while "Filter & EQ" matches nothing and gets the colour at the end. A new
// module category needs a test here only if it should differ from that colour.
juce::Colour moduleHeaderColour (const juce::String& category)
{
    // The braces build an opaque juce::Colour from red, green and blue. A constant above 255 would
    // be a narrowing conversion and fail to compile. This is the same colour that components()
    // gives "Ring Modulator".
    if (category == "Creative FX")
        return { 140, 120, 230 };
    if (category == "Modulation")
        return { 140, 200, 160 };
    // The same colour as "Delay" has in components(); a change to one does not carry over to the
    // other.
    if (category == "Time Effects")
        return { 180, 140, 200 };
    if (category == "Dynamics")
        return { 120, 170, 220 };
    if (category == "EQ" || category == "Filter")
        return { 220, 180, 100 };
    // These share one colour here, although components() gives "Lo-Fi" a colour of its own, 180,
    // 100, 180.
    if (category == "Lo-Fi" || category == "Distortion")
        return { 255, 140, 80 };
    if (category == "Master" || category == "Complete")
        return { 200, 200, 200 };
    // Reached by every category not named above, including "Reverb" and "Delay" from modules(),
    // whose colours therefore differ from those in components().
    return { 110, 160, 210 };
}
} // namespace FXAssetCatalogues
