/*
 * Carries voice settings from the message thread to the synthesiser's voices. publish numbers a
 * snapshot and hands it over; takeUp compares that number with the last one applied and, if it
 * differs, writes the snapshot into the oscillator voices through applyTo. A copy of the applied
 * settings tells whether the oscillators need rebuilding. The pitch-bend range travels separately,
 * as one atomic value.
 */
#include "ShellVoiceSettings.h"

#include "SimpleSamplerVoice.h"

namespace
{
bool sameOscillator (const ShellVoiceSettings::Oscillator& a,
                     const ShellVoiceSettings::Oscillator& b) noexcept
{
    return a.waveform == b.waveform && a.level == b.level && a.detune == b.detune &&
           a.pulseWidth == b.pulseWidth && a.pan == b.pan && a.shape == b.shape;
}

bool sameSlot (const ShellVoiceSettings::Slot& a, const ShellVoiceSettings::Slot& b) noexcept
{
    return a.shape == b.shape && a.rate == b.rate && a.depth == b.depth && a.routing == b.routing;
}
} // namespace

// Compares just what applyTo writes in its rebuild branch; pan, gain, envelope, filter, drive and
// play mode are left out because they are written every time. A new field in that branch must be
// compared here too, or changing it alone would not reach the voices.
bool ShellVoiceSettings::Settings::sameOscillators (const Settings& other) const noexcept
{
    if (waveform != other.waveform || pulseWidth != other.pulseWidth || phase != other.phase ||
        detune != other.detune || unisonVoices != other.unisonVoices || spread != other.spread ||
        numOscillators != other.numOscillators || numSlots != other.numSlots ||
        ! sameSlot (defaultSlot, other.defaultSlot))
        return false;

    // The counts are known to be equal here, so one bound serves both lists. Entries past the
    // count are ignored.
    for (int i = 0; i < numOscillators; ++i)
        if (! sameOscillator (oscillators[(size_t) i], other.oscillators[(size_t) i]))
            return false;

    for (int i = 0; i < numSlots; ++i)
        if (! sameSlot (slots[(size_t) i], other.slots[(size_t) i]))
            return false;

    return true;
}

// The first snapshot gets serial 1, which differs from the initial applied serial of 0. The
// counter is not atomic, so calls must stay on one thread.
void ShellVoiceSettings::publish (const Settings& settings) noexcept
{
    Published next;
    next.serial = ++publishedSerial;
    next.settings = settings;
    handOver.publish (next);
}

void ShellVoiceSettings::takeUp (juce::Synthesiser& synthesiser) noexcept
{
    const auto& newest = handOver.take();

    if (newest.serial != appliedSerial.load (std::memory_order_relaxed))
    {
        // A move that changed only the envelope, filter or play mode leaves the oscillators (and
        // their running phases) as they are.
        const bool rebuild = ! anyApplied || ! newest.settings.sameOscillators (applied);

        // The cast passes over the sample voices, which share the synthesiser but take only the
        // pitch-bend range.
        for (int v = 0; v < synthesiser.getNumVoices(); ++v)
            if (auto* voice = dynamic_cast<DadiSynthVoice*> (synthesiser.getVoice (v)))
                applyTo (*voice, newest.settings, rebuild);

        // Settings holds its lists in fixed arrays, so this copy allocates nothing.
        applied = newest.settings;
        anyApplied = true;
        // Stored last, with release order, so a thread that reads this serial knows the voices
        // were written before it.
        appliedSerial.store (newest.serial, std::memory_order_release);
    }

    // Stands outside the serial check, so a new range arrives without a publish.
    if (const int range = pitchBendRange.load (std::memory_order_relaxed); range != appliedPitchBendRange)
    {
        for (int v = 0; v < synthesiser.getNumVoices(); ++v)
            if (auto* voice = dynamic_cast<SimpleSamplerVoice*> (synthesiser.getVoice (v)))
                voice->setPitchBendRange (range);

        appliedPitchBendRange = range;
    }
}

void ShellVoiceSettings::applyTo (DadiSynthVoice& voice, const Settings& s, bool rebuildOscillators) noexcept
{
    if (rebuildOscillators)
    {
        // Oscillators are appended below, so the old ones have to go first or they would pile up
        // with each rebuild.
        voice.clearOscillators();

        // Without oscillator modules the voice's single waveform is set up instead, and only this
        // case uses phase and unison.
        if (s.numOscillators == 0)
        {
            voice.setWaveform (s.waveform);
            voice.setPulseWidth (s.pulseWidth);
            voice.setPhase (s.phase);
            voice.setDetune (s.detune);
            voice.setUnison (s.unisonVoices, s.spread);
        }
        else
        {
            for (int i = 0; i < s.numOscillators; ++i)
            {
                const auto& o = s.oscillators[(size_t) i];
                voice.addOscillator (o.waveform, o.level, o.detune, o.pulseWidth, o.pan, o.shape, -1);
            }
        }

        if (s.numSlots == 0)
            voice.setModulationSlot (s.defaultSlot.shape, s.defaultSlot.rate, s.defaultSlot.depth,
                                     s.defaultSlot.routing);
        else
            for (int i = 0; i < s.numSlots; ++i)
            {
                const auto& slot = s.slots[(size_t) i];
                voice.pushModulationSlot (slot.shape, slot.rate, slot.depth, slot.routing, -1);
            }
    }

    voice.setPan (s.pan);
    voice.gain = s.gain;
    voice.setADSR (s.attack, s.decay, s.sustain, s.release);
    voice.setFilter (s.filterType, s.filterCutoff, s.filterSlope);
    voice.setDrive (s.drive);
    voice.setPlayMode (s.mode, s.glide);
}
