#include "DefaultTrees.h"

#include "Identifiers.h"

#include <algorithm>
#include <random>
#include <string>

namespace
{
// Some defaults are single-precision constants stored as doubles. Saved projects
// hold the widened value (0.6f -> 0.6000000238418579), so keep producing it that way.
constexpr double widened (float value) noexcept { return static_cast<double> (value); }

// The property order below is the order in which a saved project lists them.
void setGuiProperties (juce::ValueTree& gui)
{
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
    juce::ValueTree root (IDs::KAVRINO_STATE);
    root.setProperty (IDs::kavrinoVersion, "2.5.8", nullptr);
    root.appendChild (createDefaultInstrumentState(), nullptr);
    root.appendChild (createDefaultGuiStateWithImages(), nullptr);
    return root;
}

juce::ValueTree createDefaultGuiStateWithImages()
{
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
    instrument.setProperty (IDs::selectedPresetIndex, 0, nullptr);
    instrument.setProperty (IDs::selectedPreset, juce::String(), nullptr);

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

    set (IDs::presetName, presetName);
    set (IDs::synthMode, 1);
    set (IDs::numVoices, 32);
    set (IDs::glideTime, 0.0);
    set (IDs::pitchBendRange, 2.0);
    set (IDs::attack, 0.0);
    set (IDs::decay, widened (0.6f));
    set (IDs::sustain, 1.0);
    set (IDs::release, widened (0.05f));
    set (IDs::lfoType, 0);
    set (IDs::lfoRate, 3.0);
    set (IDs::lfoDepth, 0.0);
    set (IDs::lfoRouting, 0);
    set (IDs::driveOnOff, false);
    set (IDs::drive, 0.0);
    set (IDs::filterType, 0);
    set (IDs::filterCutoff, 20000.0);
    set (IDs::filterSlope, 0);
    set (IDs::chorusMix, 0.0);
    set (IDs::chorusRate, 0.25);
    set (IDs::chorusDepth, 50.0);
    set (IDs::phaserMix, 0.0);
    set (IDs::phaserRate, widened (0.48f));
    set (IDs::phaserDepth, 50.0);
    set (IDs::phaserFeedback, 58.0);
    set (IDs::phaserCenterFreq, 500.0);
    set (IDs::delayMix, 0.0);
    set (IDs::delayTimeMSec, 500.0);
    set (IDs::delayFeedbackPct, 25.0);
    set (IDs::delaySync, 0.0);
    set (IDs::delayDivision, 4.0);
    set (IDs::reverbMix, 0.0);
    set (IDs::reverbSize, 50.0);
    set (IDs::reverbDamping, 20.0);
    set (IDs::convReverbIR, 0.0);
    set (IDs::convReverbMix, 0.0);
    set (IDs::eqLowFc, 125.0);
    set (IDs::eqLowGain, 0.0);
    set (IDs::eqLowQ, widened (0.707f));
    set (IDs::eqMidFc, 1000.0);
    set (IDs::eqMidGain, 0.0);
    set (IDs::eqMidQ, widened (0.707f));
    set (IDs::eqHighFc, 8000.0);
    set (IDs::eqHighGain, 0.0);
    set (IDs::eqHighQ, widened (0.707f));
    set (IDs::distInputGain, 0.0);
    set (IDs::distOutputGain, 0.0);
    set (IDs::distFilterFrequency, 7000.0);
    set (IDs::distFilterGain, 0.0);
    set (IDs::gain, 0.0);
    set (IDs::limiterOnOff, 0.0);
    set (IDs::synthEnabled, false);
    set (IDs::synthWaveform, 0);
    set (IDs::synthPulseWidth, 0.5);
    set (IDs::synthDetune, 0.0);
    set (IDs::synthUnison, 0);
    set (IDs::synthSpread, 0.0);
    set (IDs::synthPhase, 0.0);
    set (IDs::synthPan, 0.0);
    set (IDs::arpEnabled, false);
    set (IDs::arpMode, 0);
    set (IDs::arpSpeed, 1.0);
    set (IDs::arpOctaves, 1);
    set (IDs::arpGate, 2);
    set (IDs::arpSwing, 0.0);
    set (IDs::arpSteps, 3);
    set (IDs::arpPattern, 0);
    set (IDs::compressorThreshold, -20.0);
    set (IDs::compressorRatio, 1.0);
    set (IDs::compressorKnee, widened (0.6f));
    set (IDs::compressorAttack, 15.0);
    set (IDs::compressorRelease, 50.0);
    set (IDs::compressorMakeup, 0.0);
    set (IDs::compressorMix, 0.0);
    return preset;
}

juce::ValueTree createDefaultLayerState (int layerIndex, const juce::String& layerName)
{
    juce::ValueTree layer (IDs::LAYER);
    layer.setProperty (IDs::layerIndex, layerIndex, nullptr);
    layer.setProperty (IDs::layerID, layerIndex, nullptr);
    layer.setProperty (IDs::layerName, layerName, nullptr);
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

juce::ValueTree createSampleTree (int sampleIndex, const juce::File& sampleFile, int rootNote, int keyStart,
                                  int keyEnd, int velStart, int velEnd)
{
    juce::ValueTree sample (IDs::SAMPLE);
    auto set = [&sample] (const juce::Identifier& id, const juce::var& value)
    { sample.setProperty (id, value, nullptr); };

    set (IDs::sampleIndex, sampleIndex);
    set (IDs::sampleID, sampleIndex);
    set (IDs::sampleName, sampleFile.getFileName());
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
    set (IDs::sampleEnd, 1024.0);
    set (IDs::loopMode, 0);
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
    set (IDs::sampleFileExtension, sampleFile.getFileExtension());
    set (IDs::sampleReversed, false);
    set (IDs::sampleTempoBpm, 0.0);
    set (IDs::sampleBeatCount, 0);
    return sample;
}

juce::String generateUniqueCode()
{
    std::string letters ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");

    // A fresh engine per call, so codes made in quick succession are independent.
    std::random_device device;
    std::mt19937 engine (device());
    std::shuffle (letters.begin(), letters.end(), engine);

    return juce::String (letters.substr (0, 4));
}
