/*
 * Fills a parametric and a graphic EQ model from the visual-EQ state of the active preset, points
 * the inherited display at them, and turns edits made on the display into processor control
 * values. State comes in through syncFromProcessor, which reads bands, gains and display options
 * from a private copy. Edits go out through two callbacks that end in sendBandFields, where each
 * field becomes a 0..1 value. Reading and normalising share the same ranges, so a stored band and
 * its control values describe the same span. Each sync ends by noting the processor's change
 * counter.
 */
#include "ExportVisualEQComponent.h"

#include "DSP/VisualEQSettings.h"
#include "ExportedPluginProcessor.h"
#include "Parameters/Identifiers.h"
#include "Parameters/VisualEQState.h"

#include <cmath>

namespace
{
// A NaN passes straight through jlimit, because its comparisons are all false, so it has to be
// replaced before limiting. An infinity also becomes the fallback rather than the nearest limit.
float exportVisualEQFinite (float value, float fallback) { return std::isfinite (value) ? value : fallback; }

/** A band held to the ranges the display shows: 20..20000 Hz, +-24 dB, q 0.1..20. */
Kavrino::DSP::EQBandParameters exportVisualEQLimitBand (Kavrino::DSP::EQBandParameters band)
{
    band.frequency = juce::jlimit (20.0f, 20000.0f, exportVisualEQFinite (band.frequency, 1000.0f));
    band.gain = juce::jlimit (-24.0f, 24.0f, exportVisualEQFinite (band.gain, 0.0f));
    band.q = juce::jlimit (0.1f, 20.0f, exportVisualEQFinite (band.q, 1.0f));
    return band;
}

/** The first place that has the property: the layout node, the EQ state, its VisualOptions. */
juce::var exportVisualEQOption (const juce::ValueTree& node, const juce::ValueTree& state,
                                const juce::Identifier& property, const juce::var& fallback)
{
    // Presence decides, not the value: a false or an empty text on the layout node still hides
    // what the state holds.
    if (node.hasProperty (property))
        return node.getProperty (property);
    if (state.hasProperty (property))
        return state.getProperty (property);
    // A missing VisualOptions child gives an invalid tree, whose getProperty returns the fallback.
    return state.getChildWithName (IDs::VisualOptions).getProperty (property, fallback);
}
} // namespace

ExportVisualEQComponent::ExportVisualEQComponent (ExportedPluginProcessor& p,
                                                  const juce::ValueTree& layoutNode)
    : processor (p)
    , node (layoutNode.createCopy())
{
    // The models run at fixed figures; nothing here passes them the host's sample rate or block
    // size.
    parametric.prepare (44100.0, 512);
    graphic.prepare (44100.0, 512);

    // The first fill comes before the callbacks are installed, so nothing it does can reach the
    // processor through them.
    syncFromProcessor();

    bands = &parametric;
    graphicBands = &graphic;
    setInterceptsMouseClicks (true, true);

    onBandChanged = [this] (int index, Kavrino::DSP::EQBandParameters band)
    { handleBandChanged (index, band); };
    onAddBandRequested = [this] (juce::Point<float> position) { handleAddBandRequested (position); };
}

ExportVisualEQComponent::~ExportVisualEQComponent() = default;

//==============================================================================
void ExportVisualEQComponent::syncFromProcessor()
{
    // Read from a copy: the defaults the reader adds must not land in the preset, where an
    // added visualEQEnabled false would switch off an EQ that its state has on.
    juce::ValueTree preset (IDs::PRESET);
    if (const auto stored = processor.getActivePresetState().getChildWithName (IDs::visualEQState);
        stored.isValid())
        preset.appendChild (stored.createCopy(), nullptr);

    const auto state = getVisualEQState (preset);

    Kavrino::DSP::ParametricEQ::BandList list;
    const auto stored = Kavrino::DSP::readParametricEQBands (state.getChildWithName (IDs::ParametricEQ));
    // Each band is limited on its way in: a stored gain of 40 dB is shown as 24 dB, and a NaN
    // frequency as 1000 Hz.
    for (int i = 0; i < stored.size(); ++i)
        list.add (exportVisualEQLimitBand (stored[i]));
    parametric.setBands (list);

    const auto graphicSettings =
        Kavrino::DSP::readGraphicEQSettings (state.getChildWithName (IDs::GraphicEQ));
    graphic.setLayout (graphicSettings.layout);
    // An empty gain list is not passed on, so the model keeps the gains it has after setLayout.
    if (! graphicSettings.gains.isEmpty())
        graphic.setGains (graphicSettings.gains);

    applyDisplayOptions (state);

    bands = &parametric;
    // The bands were replaced without the display taking part, so its curve is marked stale and
    // its handles are placed anew.
    curveDirty = true;
    updateBandHandlePositions();
    graphicBands = &graphic;
    // Noted after the models are filled; a later difference from the processor's counter means the
    // state has moved on.
    seenRevision = processor.getStateChangeCounter();
    repaint();
}

void ExportVisualEQComponent::applyDisplayOptions (const juce::ValueTree& state)
{
    // Starts from the current settings, so whatever is not assigned below keeps its value.
    auto s = getSettings();
    const auto option = [this, &state] (const juce::Identifier& property, const juce::var& fallback)
    { return exportVisualEQOption (node, state, property, fallback); };

    // A mode outside 0..2 goes to the nearest end, so 7 becomes 2.
    s.displayMode = juce::jlimit (0, 2, (int) option (IDs::displayMode, 0));
    s.showSpectrum = (bool) option (IDs::showSpectrum, false);
    s.showPreEQ = (bool) option (IDs::showPreEQ, false);
    s.showPostEQ = (bool) option (IDs::showPostEQ, false);
    s.showSpectrogram = (bool) option (IDs::showSpectrogram, false);
    s.spectrumOpacity = (float) option (IDs::spectrumOpacity, 0.5);
    s.enableGlow = (bool) option (IDs::enableGlow, true);
    s.glowIntensity = (float) option (IDs::glowIntensity, 0.6);
    s.enableGradient = (bool) option (IDs::enableGradient, true);
    s.gradientOpacity = (float) option (IDs::gradientOpacity, 0.3);
    s.enableAnimations = (bool) option (IDs::enableAnimations, true);
    s.animationSpeed = (float) option (IDs::animationSpeed, 1.0);

    // An empty text keeps the colour the display has.
    const auto colour = [&option] (const juce::Identifier& property, juce::Colour& target)
    {
        if (const auto text = option (property, juce::String()).toString(); text.isNotEmpty())
            target = juce::Colour::fromString (text);
    };

    colour (IDs::backgroundColor, s.backgroundColour);
    colour (IDs::gridColor, s.gridColour);
    colour (IDs::curveColor, s.curveColour);
    colour (IDs::glowColor, s.glowColour);
    colour (IDs::spectrumColor, s.spectrumColour);
    colour (IDs::nodeColor, s.handleColour);
    colour (IDs::nodeActiveColor, s.activeHandleColour);

    setSettings (s);
}

//==============================================================================
juce::String ExportVisualEQComponent::bandControlId (int bandIndex, const juce::String& field)
{
    return "veq:band:" + juce::String (bandIndex) + ":" + field;
}

// Gain is linear: -24 dB gives 0, 0 dB gives 0.5 and +24 dB gives 1. Type is divided by 7, so type
// 7 gives 1, while q and frequency go through a logarithmic scale. An unknown field name gives 0.
float ExportVisualEQComponent::normaliseBandField (const juce::String& field,
                                                   const Kavrino::DSP::EQBandParameters& band)
{
    float value = 0.0f;

    if (field == "enabled")
        value = band.enabled ? 1.0f : 0.0f;
    else if (field == "type")
        value = (float) band.type / 7.0f;
    else if (field == "q")
        value = normaliseLogarithmic (juce::jlimit (0.1f, 20.0f, exportVisualEQFinite (band.q, 0.1f)), 0.1f,
                                      20.0f);
    else if (field == "frequency")
        value = normaliseLogarithmic (
            juce::jlimit (20.0f, 20000.0f, exportVisualEQFinite (band.frequency, 20.0f)), 20.0f, 20000.0f);
    else if (field == "gain")
        value = (band.gain + 24.0f) / 48.0f;

    // Gain and type are not limited above, so this catches them: a gain of 30 dB gives 1.125 and
    // is cut to 1, and a non-finite one gives 0.
    return std::isfinite (value) ? juce::jlimit (0.0f, 1.0f, value) : 0.0f;
}

void ExportVisualEQComponent::sendBandFields (int bandIndex, const Kavrino::DSP::EQBandParameters& band,
                                              std::initializer_list<const char*> fields)
{
    // One call per field in the caller's order, so the processor receives the band piece by piece.
    for (auto* field : fields)
        processor.setControlValue (bandControlId (bandIndex, field), normaliseBandField (field, band));
}

void ExportVisualEQComponent::handleBandChanged (int bandIndex, Kavrino::DSP::EQBandParameters band)
{
    // The display has written the band into the model already.
    sendBandFields (bandIndex, band, { "frequency", "gain" });
}

void ExportVisualEQComponent::handleAddBandRequested (juce::Point<float> frequencyAndGain)
{
    Kavrino::DSP::EQBandParameters band;
    band.enabled = true;
    band.type = 0;
    band.frequency = frequencyAndGain.x;
    band.gain = frequencyAndGain.y;
    band.q = 1.0f;
    // A request outside the shown ranges is pulled in, for example 15 Hz to 20 Hz, before it is
    // stored or sent.
    band = exportVisualEQLimitBand (band);

    auto list = parametric.getBandParameters();
    if (! list.add (band))
        return; // the model holds no more bands; nothing is sent for one it does not show

    parametric.setBands (list);
    // The new band was appended, so with three bands already present its index is 3.
    const int index = parametric.getNumBands() - 1;

    curveDirty = true;
    updateBandHandlePositions();
    repaint();

    // All five fields go out, not just the two a drag sends, so none of them keeps an earlier
    // value at this index.
    sendBandFields (index, band, { "enabled", "type", "q", "frequency", "gain" });
    repaint();
}
