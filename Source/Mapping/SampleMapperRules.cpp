#include "Mapping/SampleMapperRules.h"

#include <Parameters/Identifiers.h>
#include <Parameters/VisualEQState.h>

#include <algorithm>

bool isDrumLikeName (const juce::String& text)
{
    const auto lower = text.toLowerCase();

    for (const auto* phrase : { "hi hat", "high hat", "open hat", "closed hat" })
        if (lower.contains (phrase))
            return true;

    juce::String spaced;
    for (auto character : lower)
        spaced << (juce::CharacterFunctions::isLetterOrDigit (character) ? character
                                                                         : (juce::juce_wchar) ' ');

    static const char* const prefixes[] = { "kick",  "kik",        "snare",   "snr",   "clap",  "rim",
                                            "tom",   "floor",      "crash",   "ride",  "cym",   "cymbal",
                                            "perc",  "percussion", "conga",   "bongo", "clave", "shaker",
                                            "tamb",  "tambourine", "cowbell", "808",   "909",   "drum",
                                            "drums", "stem",       "loop" };
    static const char* const words[] = { "bd",    "sd",      "hh",      "ch",        "oh",  "hat",
                                         "hihat", "highhat", "openhat", "closedhat", "chh", "ohh" };

    for (auto token : juce::StringArray::fromTokens (spaced, " \t\r\n", {}))
    {
        token = token.trim();

        // Numbered takes ("kick01") count as their word; a bare "808" is left as "80".
        while (token.length() > 2 && juce::CharacterFunctions::isDigit (token.getLastCharacter()))
            token = token.dropLastCharacters (1);

        if (token.isEmpty())
            continue;

        for (const auto* prefix : prefixes)
            if (token.startsWith (prefix))
                return true;

        for (const auto* word : words)
            if (token == word)
                return true;
    }

    return false;
}

bool isDrumLikeSample (const juce::String& sampleName, const juce::String& sampleFilePath)
{
    if (isDrumLikeName (sampleName))
        return true;

    // Split by hand: a stored path may come from another system, or be empty.
    const auto path = sampleFilePath.replaceCharacter ('\\', '/');
    const auto fileName = path.fromLastOccurrenceOf ("/", false, false);
    const auto stem =
        fileName.containsChar ('.') ? fileName.upToLastOccurrenceOf (".", false, false) : fileName;
    const auto folder =
        path.containsChar ('/')
            ? path.upToLastOccurrenceOf ("/", false, false).fromLastOccurrenceOf ("/", false, false)
            : juce::String();

    return isDrumLikeName (stem) || isDrumLikeName (folder);
}

std::vector<AutoMapZone> computeAutoMapZones (std::vector<std::pair<int, int>> indexAndRoot)
{
    std::stable_sort (indexAndRoot.begin(), indexAndRoot.end(),
                      [] (const auto& a, const auto& b)
                      { return a.second != b.second ? a.second < b.second : a.first < b.first; });

    std::vector<AutoMapZone> zones;
    const auto count = indexAndRoot.size();

    for (size_t k = 0; k < count; ++k)
    {
        const int root = juce::jlimit (0, 127, indexAndRoot[k].second);
        const int low = k == 0 ? 0 : juce::jlimit (0, 127, (root + indexAndRoot[k - 1].second) / 2 + 1);
        const int high =
            k + 1 == count ? 127 : juce::jlimit (0, 127, (root + indexAndRoot[k + 1].second) / 2);

        AutoMapZone zone;
        zone.sampleIndex = indexAndRoot[k].first;
        zone.rootNote = root;
        zone.keyStart = juce::jmin (low, root);
        zone.keyEnd = juce::jmax (zone.keyStart, juce::jmax (high, root));
        zones.push_back (zone);
    }

    return zones;
}

void autoMapLayer (LayerParameters& layer)
{
    std::vector<std::pair<int, int>> melodic;

    for (int i = 0; i < layer.getNumSamples(); ++i)
    {
        auto* sample = layer.getSample (i);
        if (sample == nullptr)
            continue;

        // The stored value, so that a root above 127 counts as 127.
        const int root = juce::jlimit (0, 127, (int) sample->getState().getProperty (IDs::rootNote, 60));

        if (isDrumLikeSample (sample->getSampleName(), sample->getSampleFilePath()))
        {
            sample->setRootNote (root);
            sample->setKeyRange ({ root, root });
        }
        else
        {
            melodic.emplace_back (i, root);
        }
    }

    for (const auto& zone : computeAutoMapZones (std::move (melodic)))
    {
        if (auto* sample = layer.getSample (zone.sampleIndex))
        {
            sample->setRootNote (zone.rootNote);
            sample->setKeyRange ({ zone.keyStart, zone.keyEnd });
        }
    }
}

namespace
{
struct SampleMapperDryValue
{
    const juce::Identifier& property;
    juce::var value;
};

// The single-precision constants of the effect tables, widened as the engine reads them.
juce::var sampleMapperWidened (float value) { return (double) value; }

const std::vector<SampleMapperDryValue>& sampleMapperDryValues()
{
    static const std::vector<SampleMapperDryValue> values{
        { IDs::synthEnabled, false },
        { IDs::toggleHybridMode, false },
        { IDs::driveOnOff, false },
        { IDs::drive, 0.0 },
        { IDs::filterType, 0 },
        { IDs::filterCutoff, 20000.0 },
        { IDs::filterSlope, 0 },
        { IDs::chorusMix, 0.0 },
        { IDs::chorusRate, 0.25 },
        { IDs::chorusDepth, 0.0 },
        { IDs::phaserMix, 0.0 },
        { IDs::phaserRate, 0.25 },
        { IDs::phaserDepth, 0.0 },
        { IDs::phaserFeedback, 0.0 },
        { IDs::phaserCenterFreq, 500.0 },
        { IDs::delayMix, 0.0 },
        { IDs::delayTimeMSec, 500.0 },
        { IDs::delayFeedbackPct, 0.0 },
        { IDs::delaySync, false },
        { IDs::delayDivision, 4 },
        { IDs::reverbMix, 0.0 },
        { IDs::reverbSize, 50.0 },
        { IDs::reverbDamping, 20.0 },
        { IDs::convReverbIR, 0 },
        { IDs::convReverbMix, 0.0 },
        { IDs::eqLowFc, 125.0 },
        { IDs::eqLowGain, 0.0 },
        { IDs::eqLowQ, sampleMapperWidened (0.707f) },
        { IDs::eqMidFc, 1000.0 },
        { IDs::eqMidGain, 0.0 },
        { IDs::eqMidQ, sampleMapperWidened (0.707f) },
        { IDs::eqHighFc, 8000.0 },
        { IDs::eqHighGain, 0.0 },
        { IDs::eqHighQ, sampleMapperWidened (0.707f) },
        { IDs::distInputGain, 0.0 },
        { IDs::distOutputGain, 0.0 },
        { IDs::distFilterFrequency, 7000.0 },
        { IDs::distFilterGain, 0.0 },
        { IDs::gain, 0.0 },
        { IDs::limiterOnOff, false },
        { IDs::compressorThreshold, -20.0 },
        { IDs::compressorRatio, 1.0 },
        { IDs::compressorKnee, sampleMapperWidened (0.6f) },
        { IDs::compressorAttack, 15.0 },
        { IDs::compressorRelease, 50.0 },
        { IDs::compressorMakeup, 0.0 },
        { IDs::compressorMix, 0.0 },
        { IDs::flangerOnOff, false },
        { IDs::flangerMix, 0.0 },
        { IDs::flangerRate, 0.25 },
        { IDs::flangerDepth, 0.0 },
        { IDs::flangerFeedback, 0.0 },
        { IDs::flangerDelay, 2.5 },
        { IDs::tremoloOnOff, false },
        { IDs::tremoloMix, 0.0 },
        { IDs::tremoloRate, 4.0 },
        { IDs::tremoloDepth, 0.0 },
        { IDs::tremoloWaveform, 0 },
        { IDs::autoPanMix, 0.0 },
        { IDs::autoPanRate, 0.5 },
        { IDs::autoPanDepth, 0.0 },
        { IDs::bitcrusherMix, 0.0 },
        { IDs::bitcrusherBits, 16.0 },
        { IDs::bitcrusherDownsample, 1.0 },
        { IDs::ringModMix, 0.0 },
        { IDs::ringModFrequency, 30.0 },
        { IDs::ringModDepth, 0.0 },
        { IDs::granularMix, 0.0 },
        { IDs::granularSizeMs, 120.0 },
        { IDs::granularTexture, 35.0 },
        { IDs::granularFreeze, 0.0 },
        { IDs::granularDensity, 35.0 },
        { IDs::granularSpray, 0.0 },
        { IDs::granularDirection, 0.0 },
        { IDs::granularPitch, 0.0 },
        { IDs::granularSpread, 50.0 },
        { IDs::granularFeedback, 0.0 },
        { IDs::granularMotionRate, sampleMapperWidened (0.35f) },
        { IDs::granularMotionDepth, 0.0 },
        { IDs::shimmerMix, 0.0 },
        { IDs::shimmerSize, 60.0 },
        { IDs::shimmerFeedback, 35.0 },
        { IDs::stereoWidth, 100.0 },
        { IDs::monoBassHz, 0.0 },
        { IDs::visualEQEnabled, false },
    };

    return values;
}
} // namespace

void resetSampleMapperFXTree (juce::ValueTree& presetTree, juce::UndoManager* undoManager)
{
    if (! presetTree.isValid() || ! presetTree.hasType (IDs::PRESET))
        return;

    for (const auto& entry : sampleMapperDryValues())
        presetTree.setProperty (entry.property, entry.value, undoManager);

    // With an undo manager a missing state is added as part of the step, so that undoing the
    // reset also takes it away again.
    if (undoManager != nullptr && ! presetTree.getChildWithName (IDs::visualEQState).isValid())
        presetTree.appendChild (juce::ValueTree (IDs::visualEQState), undoManager);

    auto eqState = getVisualEQState (presetTree);

    for (const auto* property : { &IDs::enabled, &IDs::showPreEQ, &IDs::showPostEQ, &IDs::showSpectrogram })
        eqState.setProperty (*property, false, undoManager);

    for (auto band : eqState)
    {
        if (band.hasProperty (IDs::enabled))
            band.setProperty (IDs::enabled, false, undoManager);
        if (band.hasProperty (IDs::bandEnabled))
            band.setProperty (IDs::bandEnabled, false, undoManager);
        if (band.hasProperty (IDs::gain))
            band.setProperty (IDs::gain, 0.0, undoManager);
        if (band.hasProperty (IDs::makeupGain))
            band.setProperty (IDs::makeupGain, 0.0, undoManager);
    }
}
