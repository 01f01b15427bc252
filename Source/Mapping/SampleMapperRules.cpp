/*
 * Decides how samples are spread over the keyboard and puts a preset's effects back to a dry
 * state. Auto-mapping judges each sample by its name, file and folder: drum-like samples get a
 * single key, and the others share the notes 0 to 127, split halfway between neighbouring roots.
 * The effect reset is independent of that: it writes a fixed table of values into the preset tree
 * and then switches off the visual EQ and its bands.
 */
#include "Mapping/SampleMapperRules.h"

#include <Parameters/CreativeControlRanges.h>
#include <Parameters/Identifiers.h>
#include <Parameters/ParameterTables.h>
#include <Parameters/VisualEQState.h>

#include <algorithm>

// Lowercases the text, looks for whole phrases, then cuts it into words and tests each against two
// lists. One hit is enough; empty text gives false.
bool isDrumLikeName (const juce::String& text)
{
    const auto lower = text.toLowerCase();

    // Phrases are searched in the uncut text, so "Hi Hats" counts although its word "hats" is in
    // neither list.
    for (const auto* phrase : { "hi hat", "high hat", "open hat", "closed hat" })
        if (lower.contains (phrase))
            return true;

    // Anything but letters and digits becomes a space, so "Snare_Top-L" is cut into "snare", "top"
    // and "l".
    juce::String spaced;
    for (auto character : lower)
        spaced << (juce::CharacterFunctions::isLetterOrDigit (character) ? character
                                                                         : (juce::juce_wchar) ' ');

    // Matched at the start of a word, so "kickdrum" and "rimshot" count, and so does "808kick".
    static const char* const prefixes[] = { "kick",  "kik",        "snare",   "snr",   "clap",  "rim",
                                            "tom",   "floor",      "crash",   "ride",  "cym",   "cymbal",
                                            "perc",  "percussion", "conga",   "bongo", "clave", "shaker",
                                            "tamb",  "tambourine", "cowbell", "808",   "909",   "drum",
                                            "drums", "stem",       "loop" };
    // These must equal the whole word: as a prefix, "ch" would also take "choir".
    static const char* const words[] = { "bd",    "sd",      "hh",      "ch",        "oh",  "hat",
                                         "hihat", "highhat", "openhat", "closedhat", "chh", "ohh" };

    for (auto token : juce::StringArray::fromTokens (spaced, " \t\r\n", {}))
    {
        token = token.trim();

        // Numbered takes ("kick01") count as their word; a bare "808" is left as "80".
        while (token.length() > 2 && juce::CharacterFunctions::isDigit (token.getLastCharacter()))
            token = token.dropLastCharacters (1);

        // Neighbouring separators leave empty tokens between them.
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

// Tries the name, then the file name, then the folder that directly holds the file; folders
// further up are not looked at. A sample called "take1" at "Kits/Drums/take1.wav" counts because
// of "Drums".
bool isDrumLikeSample (const juce::String& sampleName, const juce::String& sampleFilePath)
{
    if (isDrumLikeName (sampleName))
        return true;

    // Split by hand: a stored path may come from another system, or be empty.
    const auto path = sampleFilePath.replaceCharacter ('\\', '/');
    const auto fileName = path.fromLastOccurrenceOf ("/", false, false);
    // The extension must go, as it would be judged as a word: "take.sd2" would yield "sd2", lose
    // its digit and match "sd".
    const auto stem =
        fileName.containsChar ('.') ? fileName.upToLastOccurrenceOf (".", false, false) : fileName;
    // Without a slash there is no folder. The JUCE calls return the whole string when they find no
    // match, so the file name, extension included, would be judged as the folder.
    const auto folder =
        path.containsChar ('/')
            ? path.upToLastOccurrenceOf ("/", false, false).fromLastOccurrenceOf ("/", false, false)
            : juce::String();

    return isDrumLikeName (stem) || isDrumLikeName (folder);
}

// Takes index and root pairs in any order and returns one zone per pair, ordered by root. Roots
// 48, 60 and 72 give 0 to 54, 55 to 66 and 67 to 127. A single sample gets the whole keyboard, and
// empty input gives no zones.
std::vector<AutoMapZone> computeAutoMapZones (std::vector<std::pair<int, int>> indexAndRoot)
{
    // Each zone is worked out from its neighbours in the vector, so the roots must be in order.
    // Equal roots are ordered by sample index, which makes the result repeatable.
    std::stable_sort (indexAndRoot.begin(), indexAndRoot.end(),
                      [] (const auto& a, const auto& b)
                      { return a.second != b.second ? a.second < b.second : a.first < b.first; });

    std::vector<AutoMapZone> zones;
    const auto count = indexAndRoot.size();

    for (size_t k = 0; k < count; ++k)
    {
        const int root = juce::jlimit (0, 127, indexAndRoot[k].second);
        // One above the midpoint that ends the zone below, so that zones of different roots
        // neither overlap nor leave a gap.
        const int low = k == 0 ? 0 : juce::jlimit (0, 127, (root + indexAndRoot[k - 1].second) / 2 + 1);
        const int high =
            k + 1 == count ? 127 : juce::jlimit (0, 127, (root + indexAndRoot[k + 1].second) / 2);

        AutoMapZone zone;
        zone.sampleIndex = indexAndRoot[k].first;
        zone.rootNote = root;
        // Widened where needed so that a zone contains its own root. Two samples at 60 give high =
        // 60 for the first and low = 61 for the second; the second is pulled back to 60, and both
        // then sound on that note.
        zone.keyStart = juce::jmin (low, root);
        zone.keyEnd = juce::jmax (zone.keyStart, juce::jmax (high, root));
        zones.push_back (zone);
    }

    return zones;
}

// Drum-like samples are set at once, while the others are collected first, because a zone depends
// on the neighbouring roots. Drums take no part in that split, so their keys may lie inside a
// melodic zone.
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
            // The root is written back too, so a stored value outside 0 to 127 is replaced by the
            // limited one.
            sample->setRootNote (root);
            sample->setKeyRange ({ root, root });
        }
        else
        {
            melodic.emplace_back (i, root);
        }
    }

    // The zones come back ordered by root, not by sample, so each is matched through its
    // sampleIndex.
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
    // A reference, not a copy: the Identifier must outlive the static table, so an entry must not
    // be made from a temporary.
    const juce::Identifier& property;
    juce::var value;
};

// The single-precision constants of the effect tables, widened as the engine reads them.
juce::var sampleMapperWidened (float value) { return (double) value; }

// Most parameters go back to their table default, stored as the engine reads them.
float sampleMapperTableDefault (const juce::Identifier& property)
{
    // Only for properties that have a row in the parameter table; the others are given as plain
    // values in the list below.
    return getParameterDefault (findParameterIndexForId (property));
}

SampleMapperDryValue tableReal (const juce::Identifier& property)
{
    return { property, sampleMapperWidened (sampleMapperTableDefault (property)) };
}

SampleMapperDryValue tableInt (const juce::Identifier& property)
{
    // Stored as an int, not a double; the cast drops any fraction.
    return { property, static_cast<int> (sampleMapperTableDefault (property)) };
}

SampleMapperDryValue tableFlag (const juce::Identifier& property)
{
    // Any default other than zero becomes true, stored as a bool.
    return { property, sampleMapperTableDefault (property) != 0.0f };
}

// Built on the first call and then shared unchanged. A local static also avoids reading the
// Identifiers during start-up, when they may not be constructed yet.
const std::vector<SampleMapperDryValue>& sampleMapperDryValues()
{
    // A dry preset keeps depths, feedback and some rates lower than a new preset's: those
    // and the settings without a table row give their own value.
    static const std::vector<SampleMapperDryValue> values{
        tableFlag (IDs::synthEnabled),
        { IDs::toggleHybridMode, false },
        tableFlag (IDs::driveOnOff),
        tableReal (IDs::drive),
        tableInt (IDs::filterType),
        tableReal (IDs::filterCutoff),
        tableInt (IDs::filterSlope),
        tableReal (IDs::chorusMix),
        tableReal (IDs::chorusRate),
        { IDs::chorusDepth, 0.0 }, // own dry value
        tableReal (IDs::phaserMix),
        { IDs::phaserRate, 0.25 },    // own dry value
        { IDs::phaserDepth, 0.0 },    // own dry value
        { IDs::phaserFeedback, 0.0 }, // own dry value
        tableReal (IDs::phaserCenterFreq),
        tableReal (IDs::delayMix),
        tableReal (IDs::delayTimeMSec),
        { IDs::delayFeedbackPct, 0.0 }, // own dry value
        tableFlag (IDs::delaySync),
        tableInt (IDs::delayDivision),
        tableReal (IDs::reverbMix),
        tableReal (IDs::reverbSize),
        tableReal (IDs::reverbDamping),
        tableInt (IDs::convReverbIR),
        tableReal (IDs::convReverbMix),
        tableReal (IDs::eqLowFc),
        tableReal (IDs::eqLowGain),
        tableReal (IDs::eqLowQ),
        tableReal (IDs::eqMidFc),
        tableReal (IDs::eqMidGain),
        tableReal (IDs::eqMidQ),
        tableReal (IDs::eqHighFc),
        tableReal (IDs::eqHighGain),
        tableReal (IDs::eqHighQ),
        tableReal (IDs::distInputGain),
        tableReal (IDs::distOutputGain),
        tableReal (IDs::distFilterFrequency),
        tableReal (IDs::distFilterGain),
        tableReal (IDs::gain),
        tableFlag (IDs::limiterOnOff),
        tableReal (IDs::compressorThreshold),
        tableReal (IDs::compressorRatio),
        tableReal (IDs::compressorKnee),
        tableReal (IDs::compressorAttack),
        tableReal (IDs::compressorRelease),
        tableReal (IDs::compressorMakeup),
        tableReal (IDs::compressorMix),
        { IDs::flangerOnOff, false },
        tableReal (IDs::flangerMix),
        tableReal (IDs::flangerRate),
        tableReal (IDs::flangerDepth),
        tableReal (IDs::flangerFeedback),
        { IDs::flangerDelay, 2.5 }, // own dry value
        { IDs::tremoloOnOff, false },
        tableReal (IDs::tremoloMix),
        { IDs::tremoloRate, 4.0 }, // own dry value
        tableReal (IDs::tremoloDepth),
        tableInt (IDs::tremoloWaveform),
        tableReal (IDs::autoPanMix),
        { IDs::autoPanRate, 0.5 }, // own dry value
        tableReal (IDs::autoPanDepth),
        { IDs::bitcrusherMix, 0.0 },
        { IDs::bitcrusherBits, 16.0 },
        { IDs::bitcrusherDownsample, 1.0 },
        { IDs::ringModMix, 0.0 },
        { IDs::ringModFrequency, 30.0 },
        { IDs::ringModDepth, 0.0 },
        { IDs::granularMix, 0.0 },
        { IDs::granularSizeMs, (double) defaultGranularSizeMs },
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
        tableFlag (IDs::visualEQEnabled),
    };

    return values;
}
} // namespace

void resetSampleMapperFXTree (juce::ValueTree& presetTree, juce::UndoManager* undoManager)
{
    // An invalid tree or one of another type is left untouched.
    if (! presetTree.isValid() || ! presetTree.hasType (IDs::PRESET))
        return;

    // Every write goes through the caller's undo manager, and no transaction is begun here, so the
    // caller decides what forms one undo step. With a null manager the changes cannot be undone.
    for (const auto& entry : sampleMapperDryValues())
        presetTree.setProperty (entry.property, entry.value, undoManager);

    // With an undo manager a missing state is added as part of the step, so that undoing the
    // reset also takes it away again.
    if (undoManager != nullptr && ! presetTree.getChildWithName (IDs::visualEQState).isValid())
        presetTree.appendChild (juce::ValueTree (IDs::visualEQState), undoManager);

    // Fetched after the append above, so that with an undo manager the child is already there to
    // be found.
    auto eqState = getVisualEQState (presetTree);

    // Set without asking whether they exist, so a state that lacks these flags gains them as
    // false.
    for (const auto* property : { &IDs::enabled, &IDs::showPreEQ, &IDs::showPostEQ, &IDs::showSpectrogram })
        eqState.setProperty (*property, false, undoManager);

    // A ValueTree is a handle to shared data, so writing through this copy changes the band in the
    // preset.
    for (auto band : eqState)
    {
        // Only properties a band already has are changed, so none gains a field it did not use.
        // Its other settings, such as a frequency, stay as they are.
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
