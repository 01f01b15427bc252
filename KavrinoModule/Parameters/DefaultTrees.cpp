/*
 * Builds the ValueTrees for new projects, presets, layers and samples, filled with starting
 * values. createBlankProjectRoot is the top: it joins an instrument, which brings one preset with
 * one layer, to a GUI tree with empty layer and image lists. Preset values come from the parameter
 * table through presetProperties, while the other trees use literals written here. Properties are
 * set without undo, and their order matters because a saved project lists them in it. Each call
 * makes new trees, so the caller can change or attach the result freely.
 */
#include "DefaultTrees.h"

#include "Identifiers.h"
#include "ParameterTables.h"

#include <algorithm>
#include <random>
#include <string>

namespace
{
// Some defaults are single-precision constants stored as doubles. Saved projects
// hold the widened value (0.6f -> 0.6000000238418579), so keep producing it that way.
constexpr double widened (float value) noexcept { return static_cast<double> (value); }

// How a preset property is stored; its value is the parameter table's default.
enum class Stored
{
    // Cut to a whole number by the cast in presetDefault, so a table default of 2.9 would be
    // stored as 2.
    integer,
    real,
    // Stored as a bool: a table default other than 0 means on.
    flag
};

struct PresetProperty
{
    // A reference to the identifier held in IDs, not a copy, so that identifier has to outlive the
    // table.
    const juce::Identifier& id;
    Stored stored;
};

// In the order a saved project lists them. arpEnabled has no table row and starts off.
// clang-format off
const PresetProperty presetProperties[] = {
    { IDs::synthMode, Stored::integer },
    { IDs::numVoices, Stored::integer },
    { IDs::glideTime, Stored::real },
    { IDs::pitchBendRange, Stored::real },
    { IDs::attack, Stored::real },
    { IDs::decay, Stored::real },
    { IDs::sustain, Stored::real },
    { IDs::release, Stored::real },
    { IDs::lfoType, Stored::integer },
    { IDs::lfoRate, Stored::real },
    { IDs::lfoDepth, Stored::real },
    { IDs::lfoRouting, Stored::integer },
    { IDs::driveOnOff, Stored::flag },
    { IDs::drive, Stored::real },
    { IDs::filterType, Stored::integer },
    { IDs::filterCutoff, Stored::real },
    { IDs::filterSlope, Stored::integer },
    { IDs::chorusMix, Stored::real },
    { IDs::chorusRate, Stored::real },
    { IDs::chorusDepth, Stored::real },
    { IDs::phaserMix, Stored::real },
    { IDs::phaserRate, Stored::real },
    { IDs::phaserDepth, Stored::real },
    { IDs::phaserFeedback, Stored::real },
    { IDs::phaserCenterFreq, Stored::real },
    { IDs::delayMix, Stored::real },
    { IDs::delayTimeMSec, Stored::real },
    { IDs::delayFeedbackPct, Stored::real },
    { IDs::delaySync, Stored::real },
    { IDs::delayDivision, Stored::real },
    { IDs::reverbMix, Stored::real },
    { IDs::reverbSize, Stored::real },
    { IDs::reverbDamping, Stored::real },
    { IDs::convReverbIR, Stored::real },
    { IDs::convReverbMix, Stored::real },
    { IDs::eqLowFc, Stored::real },
    { IDs::eqLowGain, Stored::real },
    { IDs::eqLowQ, Stored::real },
    { IDs::eqMidFc, Stored::real },
    { IDs::eqMidGain, Stored::real },
    { IDs::eqMidQ, Stored::real },
    { IDs::eqHighFc, Stored::real },
    { IDs::eqHighGain, Stored::real },
    { IDs::eqHighQ, Stored::real },
    { IDs::distInputGain, Stored::real },
    { IDs::distOutputGain, Stored::real },
    { IDs::distFilterFrequency, Stored::real },
    { IDs::distFilterGain, Stored::real },
    { IDs::gain, Stored::real },
    { IDs::limiterOnOff, Stored::real },
    { IDs::synthEnabled, Stored::flag },
    { IDs::synthWaveform, Stored::integer },
    { IDs::synthPulseWidth, Stored::real },
    { IDs::synthDetune, Stored::real },
    { IDs::synthUnison, Stored::integer },
    { IDs::synthSpread, Stored::real },
    { IDs::synthPhase, Stored::real },
    { IDs::synthPan, Stored::real },
    { IDs::arpEnabled, Stored::flag },
    { IDs::arpMode, Stored::integer },
    { IDs::arpSpeed, Stored::real },
    { IDs::arpOctaves, Stored::integer },
    { IDs::arpGate, Stored::integer },
    { IDs::arpSwing, Stored::real },
    { IDs::arpSteps, Stored::integer },
    { IDs::arpPattern, Stored::integer },
    { IDs::compressorThreshold, Stored::real },
    { IDs::compressorRatio, Stored::real },
    { IDs::compressorKnee, Stored::real },
    { IDs::compressorAttack, Stored::real },
    { IDs::compressorRelease, Stored::real },
    { IDs::compressorMakeup, Stored::real },
    { IDs::compressorMix, Stored::real },
};
// clang-format on

juce::var presetDefault (const PresetProperty& property)
{
    // The number comes from the parameter table, so changing a default there changes new presets
    // too. arpEnabled goes through the same calls without a row and stays off because the result
    // for it is 0.
    const auto value = getParameterDefault (findParameterIndexForId (property.id));

    // The type of the returned var is as much a part of the result as its value: int, bool or
    // double. Moving a property to another Stored kind changes what new presets hold, even when
    // the number stays the same.
    switch (property.stored)
    {
        case Stored::integer:
            return static_cast<int> (value);
        case Stored::flag:
            return value != 0.0f;
        case Stored::real:
        // Shares the branch with real so that each path returns a value; a kind added to Stored
        // without its own case would be stored as a double.
        default:
            return widened (value);
    }
}

// The property order below is the order in which a saved project lists them.
void setGuiProperties (juce::ValueTree& gui)
{
    // The form of each literal picks the stored type: 1000 makes an int, 50.0 a double, false a
    // bool and the colour a string. Writing 50 for 50.0 would change the type in new projects.
    gui.setProperty (IDs::guiW, 1000, nullptr);
    gui.setProperty (IDs::guiH, 600, nullptr);
    gui.setProperty (IDs::pluginResizable, false, nullptr);
    gui.setProperty (IDs::bgImageName, juce::String(), nullptr);
    gui.setProperty (IDs::bgImagePath, juce::String(), nullptr);
    gui.setProperty (IDs::bgImageOnOff, false, nullptr);
    gui.setProperty (IDs::bgColor, "ff000000", nullptr);
    gui.setProperty (IDs::hueSaturationOn, false, nullptr);
    gui.setProperty (IDs::hue, 50.0, nullptr);
    gui.setProperty (IDs::saturation, 50.0, nullptr);
    gui.setProperty (IDs::lightness, 0.0, nullptr);
    gui.setProperty (IDs::editorGridW, 30, nullptr);
    gui.setProperty (IDs::editorGridH, 30, nullptr);
    gui.setProperty (IDs::editorGridOffsetX, 0, nullptr);
    gui.setProperty (IDs::editorGridOffsetY, 0, nullptr);
    gui.setProperty (IDs::editorSnapToGrid, true, nullptr);
    gui.setProperty (IDs::editorSnapToRight, false, nullptr);
    gui.setProperty (IDs::editorSnapToBottom, false, nullptr);
    gui.setProperty (IDs::selectedComp, 0, nullptr);
    gui.setProperty (IDs::activeLayerIndex, 0, nullptr);
}
} // namespace

juce::ValueTree createBlankProjectRoot()
{
    // The version is a property of the root, and the instrument is appended before the GUI, which
    // fixes the order of the two children. Two blank projects normally differ in their unique
    // code, as createDefaultInstrumentState draws a new one on each call.
    juce::ValueTree root (IDs::KAVRINO_STATE);
    root.setProperty (IDs::kavrinoVersion, "2.5.8", nullptr);
    root.appendChild (createDefaultInstrumentState(), nullptr);
    root.appendChild (createDefaultGuiStateWithImages(), nullptr);
    return root;
}

juce::ValueTree createDefaultGuiStateWithImages()
{
    // IMAGES is added after createDefaultGuiState has appended LAYERS, so it comes second. A
    // caller of createDefaultGuiState alone gets a GUI tree without an IMAGES child.
    auto gui = createDefaultGuiState();
    gui.appendChild (juce::ValueTree (IDs::IMAGES), nullptr);
    return gui;
}

juce::ValueTree createDefaultGuiState()
{
    juce::ValueTree gui (IDs::GUI);
    setGuiProperties (gui);
    gui.appendChild (juce::ValueTree (IDs::LAYERS), nullptr);
    return gui;
}

juce::ValueTree createDefaultInstrumentState()
{
    juce::ValueTree instrument (IDs::INSTRUMENT);
    instrument.setProperty (IDs::instrumentName, "DefaultInstrument", nullptr);
    instrument.setProperty (IDs::companyName, "MyCompany", nullptr);
    instrument.setProperty (IDs::uniqueCode, generateUniqueCode(), nullptr);
    // Index 0 refers to the one preset appended below; a new instrument has no other.
    instrument.setProperty (IDs::selectedPresetIndex, 0, nullptr);
    instrument.setProperty (IDs::selectedPreset, juce::String(), nullptr);

    // createDefaultPresetState gives a preset without layers, so the first layer is added here. A
    // ValueTree is a shared handle, so appending the preset hands over the same data with its
    // layer and makes no second copy.
    auto preset = createDefaultPresetState ("Preset 1");
    preset.appendChild (createDefaultLayerState (0, "Default Layer"), nullptr);
    instrument.appendChild (preset, nullptr);
    return instrument;
}

juce::ValueTree createDefaultPresetState (const juce::String& presetName)
{
    juce::ValueTree preset (IDs::PRESET);
    auto set = [&preset] (const juce::Identifier& id, const juce::var& value)
    { preset.setProperty (id, value, nullptr); };

    // The name is set before the table's properties so that it comes first in the saved order.
    set (IDs::presetName, presetName);
    for (const auto& property : presetProperties)
        set (property.id, presetDefault (property));

    return preset;
}

juce::ValueTree createDefaultLayerState (int layerIndex, const juce::String& layerName)
{
    juce::ValueTree layer (IDs::LAYER);
    // The index and the ID start with the same number. They are separate properties, so a later
    // change to one leaves the other as it is.
    layer.setProperty (IDs::layerIndex, layerIndex, nullptr);
    layer.setProperty (IDs::layerID, layerIndex, nullptr);
    layer.setProperty (IDs::layerName, layerName, nullptr);
    // Keys 0 to 127 are the whole MIDI note range, so a new layer answers to every key.
    layer.setProperty (IDs::keyStart, 0, nullptr);
    layer.setProperty (IDs::keyEnd, 127, nullptr);
    layer.setProperty (IDs::layerGain, 0.0, nullptr);
    layer.setProperty (IDs::layerPan, 0.0, nullptr);
    layer.setProperty (IDs::attackPct, 100.0, nullptr);
    layer.setProperty (IDs::decayPct, 100.0, nullptr);
    layer.setProperty (IDs::sustainPct, 100.0, nullptr);
    layer.setProperty (IDs::releasePct, 100.0, nullptr);
    return layer;
}

// The file is not opened: its name, path and extension are taken from the File object alone, so a
// file that is missing still gives a complete tree. The note, key and velocity numbers are stored
// just as the caller passes them.
juce::ValueTree createSampleTree (int sampleIndex, const juce::File& sampleFile, int rootNote, int keyStart,
                                  int keyEnd, int velStart, int velEnd)
{
    juce::ValueTree sample (IDs::SAMPLE);
    auto set = [&sample] (const juce::Identifier& id, const juce::var& value)
    { sample.setProperty (id, value, nullptr); };

    set (IDs::sampleIndex, sampleIndex);
    set (IDs::sampleID, sampleIndex);
    set (IDs::sampleName, sampleFile.getFileName());
    // The full path is stored next to the bare name, so the entry depends on where the file lies
    // on this machine.
    set (IDs::sampleFilePath, sampleFile.getFullPathName());
    set (IDs::hasBeenCopied, false);
    // Placeholders until the real length is read from the file.
    set (IDs::sampleLength, 1024);
    set (IDs::rootNote, rootNote);
    set (IDs::keyStart, keyStart);
    set (IDs::keyEnd, keyEnd);
    set (IDs::velStart, velStart);
    set (IDs::velEnd, velEnd);
    set (IDs::sampleStart, 0.0);
    // Matches the sampleLength placeholder of 1024 set above, so that the sample spans its whole
    // supposed length. The two have to change together, both here and when the real length is
    // filled in.
    set (IDs::sampleEnd, 1024.0);
    set (IDs::loopMode, 0);
    // Loop start and end are both 0, so a new sample has an empty loop region.
    set (IDs::loopStart, 0.0);
    set (IDs::loopEnd, 0.0);
    set (IDs::loopFade, 0.0);
    set (IDs::oneShot, false);
    set (IDs::sampleGain, 0.0);
    set (IDs::samplePan, 0.0);
    set (IDs::sampleTune, 0.0);
    set (IDs::sampleFadein, 0.0);
    set (IDs::sampleFadeout, 0.0);
    set (IDs::decayPct, 100.0);
    set (IDs::sustainPct, 100.0);
    // getFileExtension keeps the dot, so "kick.wav" is stored as ".wav".
    set (IDs::sampleFileExtension, sampleFile.getFileExtension());
    set (IDs::sampleReversed, false);
    set (IDs::sampleTempoBpm, 0.0);
    set (IDs::sampleBeatCount, 0);
    return sample;
}

juce::String generateUniqueCode()
{
    // The code is the first four letters of a shuffled alphabet. Each of the 52 letters occurs
    // once, so the four differ from each other, and upper and lower case count as different. That
    // leaves 52 x 51 x 50 x 49 = 6,497,400 possible codes; two calls can still draw the same one.
    std::string letters ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");

    // A fresh engine per call, so codes made in quick succession are independent.
    std::random_device device;
    std::mt19937 engine (device());
    std::shuffle (letters.begin(), letters.end(), engine);

    return juce::String (letters.substr (0, 4));
}
