/*
 * Gives the code that writes a tree and the code that reads it one shared juce::Identifier for
 * each text. An Identifier holds a pooled string, so two of them with equal text are equal and a
 * comparison needs no walk through the characters. Nothing here ties a property to a node type or
 * to a kind of value; that agreement lies in the code that uses the names, such as the FX preset
 * list, the image path list and the font import. A wrong constant therefore shows up at run time
 * as a missing property or an unmatched node, not as a compile error.
 */
#pragma once

#include <juce_core/juce_core.h>

// Every node type and property name of the trees the system keeps. The texts
// are the vocabulary of the project file, the exported state files and the
// plug-in shells; they are compared exactly, so spell them as they stand.
// Inline variables: a constant is built before any later definition in a
// unit that includes this header, so tables built at start-up may copy them.
namespace IDs
{
// Node types
inline const juce::Identifier KAVRINO_STATE{ "KAVRINO_STATE" };
inline const juce::Identifier INSTRUMENT{ "INSTRUMENT" };
// PRESET, PRESETS, Presets and preset are four separate identifiers in this namespace, because
// case counts. hasType (IDs::PRESET) is false for a node of type "Presets", so choose the constant
// by the exact text the tree holds.
inline const juce::Identifier PRESET{ "PRESET" };
// The whole text has to match, not just its beginning: a test for LAYER accepts neither LAYERS nor
// LAYERGROUP.
inline const juce::Identifier LAYER{ "LAYER" };
// Mixed case, unlike its neighbours, and it has to stay so: "VISUALEQ" would not find a node
// stored as "VisualEQ". visualEQState, visualEQEnabled and visualEQIndex are further identifiers
// and cannot stand in for it.
inline const juce::Identifier VisualEQ{ "VisualEQ" };
// The spelling Led, declared further down, is a separate identifier. A plain hasType (IDs::LED)
// does not match it, so code that must take both spellings has to test for both.
inline const juce::Identifier LED{ "LED" };
inline const juce::Identifier LAYERS{ "LAYERS" };
inline const juce::Identifier LAYERGROUP{ "LAYERGROUP" };
inline const juce::Identifier SAMPLE{ "SAMPLE" };
inline const juce::Identifier EXPANSION{ "EXPANSION" };
inline const juce::Identifier EXPANSIONS{ "EXPANSIONS" };
inline const juce::Identifier EXPANSION_RUNTIME{ "EXPANSION_RUNTIME" };
inline const juce::Identifier KAVRINO_APP_STATE{ "KAVRINO_APP_STATE" };
inline const juce::Identifier RECENTLY_OPENED{ "RECENTLY_OPENED" };
inline const juce::Identifier GUI{ "GUI" };
inline const juce::Identifier IMAGES{ "IMAGES" };
inline const juce::Identifier STATICIMAGE{ "STATICIMAGE" };
inline const juce::Identifier COMPONENTS{ "COMPONENTS" };
inline const juce::Identifier KNOB{ "KNOB" };
inline const juce::Identifier LAYERLINKIDS{ "LAYERLINKIDS" };
inline const juce::Identifier LINKID{ "LINKID" };
inline const juce::Identifier LABEL{ "LABEL" };
inline const juce::Identifier BUTTON{ "BUTTON" };
inline const juce::Identifier ASSETBROWSER{ "ASSETBROWSER" };
inline const juce::Identifier DROPDOWN{ "DROPDOWN" };
inline const juce::Identifier FADER{ "FADER" };
inline const juce::Identifier METER{ "METER" };
inline const juce::Identifier VUMETER{ "VUMETER" };
inline const juce::Identifier KEYBOARD{ "KEYBOARD" };
inline const juce::Identifier DRUMPAD{ "DRUMPAD" };
inline const juce::Identifier VENDORBUTTON{ "VENDORBUTTON" };
inline const juce::Identifier MIDIMETER{ "MIDIMETER" };
inline const juce::Identifier ANALYZER{ "ANALYZER" };
// TabbedContainer, among the alternative type names further down, is not equal to this one; a test
// for a single spelling misses nodes stored under the other.
inline const juce::Identifier TABBEDCONTAINER{ "TABBEDCONTAINER" };
inline const juce::Identifier TABS{ "TABS" };
inline const juce::Identifier TAB{ "TAB" };
inline const juce::Identifier FONT{ "FONT" };
// FontLibrary::loadImportedFont() looks for this type among the direct children of the tree it is
// given and skips the rest. A node of this type nested one level deeper is not found, and a FONT
// node is passed over.
inline const juce::Identifier IMPORTEDFONT{ "IMPORTEDFONT" };
// Stands with the node types although its text begins in lower case like a property name. Types
// and properties share the C++ type juce::Identifier, so the compiler does not notice when one is
// passed where the other is meant.
inline const juce::Identifier visualEQState{ "visualEQState" };

// Project root and instrument header
inline const juce::Identifier kavrinoVersion{ "kavrinoVersion" };
inline const juce::Identifier eula{ "eula" };
inline const juce::Identifier instrumentName{ "instrumentName" };
// A project's one-line description, shown on the home page.
inline const juce::Identifier description{ "description" };
inline const juce::Identifier companyName{ "companyName" };
inline const juce::Identifier uniqueCode{ "uniqueCode" };

// Preset sound and effect parameters
inline const juce::Identifier synthMode{ "synthMode" };
inline const juce::Identifier numVoices{ "numVoices" };
inline const juce::Identifier glideTime{ "glideTime" };
inline const juce::Identifier pitchBendRange{ "pitchBendRange" };
// attack, attackPct, attackTime and attackAmount are four properties, and effects have prefixed
// ones such as compressorAttack. Setting one leaves the others as they are, so the writer and the
// reader must use the same constant.
inline const juce::Identifier attack{ "attack" };
inline const juce::Identifier decay{ "decay" };
inline const juce::Identifier sustain{ "sustain" };
// Common words like release, name and gain are the reason to keep the IDs:: prefix at the point of
// use. With a using-directive, a member or local of the same name, such as FontLibrary::release(),
// would hide the constant.
inline const juce::Identifier release{ "release" };
inline const juce::Identifier lfoType{ "lfoType" };
inline const juce::Identifier lfoRate{ "lfoRate" };
inline const juce::Identifier lfoDepth{ "lfoDepth" };
inline const juce::Identifier lfoRouting{ "lfoRouting" };
// driveOnOff, drive and the three filter names after them are copied into an FX chain preset
// through getFXPresetPropertyNames(). Renaming a constant there is a compile error until the list
// follows, but changing its text silently changes the attribute in newly saved files and leaves
// the value in older files unread.
inline const juce::Identifier driveOnOff{ "driveOnOff" };
inline const juce::Identifier drive{ "drive" };
inline const juce::Identifier filterType{ "filterType" };
inline const juce::Identifier filterCutoff{ "filterCutoff" };
inline const juce::Identifier filterSlope{ "filterSlope" };
// The expander, noise gate and de-esser names are absent from getFXPresetPropertyNames(), so
// createFXChainPreset() leaves them out even when the FX state has them. A name added to that list
// needs numFXPresetProperties raised with it: 47 names in an array of 46 do not compile, while 46
// names in an array of 47 compile and leave a null Identifier at the end.
inline const juce::Identifier expanderOnOff{ "expanderOnOff" };
inline const juce::Identifier expanderThreshold{ "expanderThreshold" };
inline const juce::Identifier expanderRatio{ "expanderRatio" };
inline const juce::Identifier expanderAttack{ "expanderAttack" };
inline const juce::Identifier expanderRelease{ "expanderRelease" };
inline const juce::Identifier noiseGateOnOff{ "noiseGateOnOff" };
inline const juce::Identifier noiseGateThreshold{ "noiseGateThreshold" };
inline const juce::Identifier noiseGateRatio{ "noiseGateRatio" };
inline const juce::Identifier noiseGateAttack{ "noiseGateAttack" };
inline const juce::Identifier noiseGateRelease{ "noiseGateRelease" };
inline const juce::Identifier deEsserOnOff{ "deEsserOnOff" };
inline const juce::Identifier deEsserAmount{ "deEsserAmount" };
inline const juce::Identifier deEsserFrequency{ "deEsserFrequency" };
// The eighteen names from here to convReverbMix are all part of an FX chain preset. Their order in
// this header has no effect on the file; the order of the list in getFXPresetPropertyNames() has.
inline const juce::Identifier chorusMix{ "chorusMix" };
inline const juce::Identifier chorusRate{ "chorusRate" };
inline const juce::Identifier chorusDepth{ "chorusDepth" };
inline const juce::Identifier phaserMix{ "phaserMix" };
inline const juce::Identifier phaserRate{ "phaserRate" };
inline const juce::Identifier phaserDepth{ "phaserDepth" };
inline const juce::Identifier phaserFeedback{ "phaserFeedback" };
inline const juce::Identifier phaserCenterFreq{ "phaserCenterFreq" };
inline const juce::Identifier delayMix{ "delayMix" };
// The ending is MSec here but Ms in delayMs, slewMs and granularSizeMs. The names follow no single
// pattern, so use the constant and do not build the text by analogy.
inline const juce::Identifier delayTimeMSec{ "delayTimeMSec" };
// The Pct ending sets this name apart from phaserFeedback, flangerFeedback and shimmerFeedback; a
// lookup of "delayFeedback" would find nothing.
inline const juce::Identifier delayFeedbackPct{ "delayFeedbackPct" };
inline const juce::Identifier delaySync{ "delaySync" };
inline const juce::Identifier delayDivision{ "delayDivision" };
inline const juce::Identifier reverbMix{ "reverbMix" };
inline const juce::Identifier reverbSize{ "reverbSize" };
inline const juce::Identifier reverbDamping{ "reverbDamping" };
inline const juce::Identifier convReverbIR{ "convReverbIR" };
inline const juce::Identifier convReverbMix{ "convReverbMix" };
// Three bands, Low, Mid and High, times Fc, Gain and Q make nine names, and an FX chain preset
// carries all nine. A fourth band would need three more constants and three more list entries.
inline const juce::Identifier eqLowFc{ "eqLowFc" };
inline const juce::Identifier eqLowGain{ "eqLowGain" };
inline const juce::Identifier eqLowQ{ "eqLowQ" };
inline const juce::Identifier eqMidFc{ "eqMidFc" };
inline const juce::Identifier eqMidGain{ "eqMidGain" };
inline const juce::Identifier eqMidQ{ "eqMidQ" };
inline const juce::Identifier eqHighFc{ "eqHighFc" };
inline const juce::Identifier eqHighGain{ "eqHighGain" };
inline const juce::Identifier eqHighQ{ "eqHighQ" };
inline const juce::Identifier distInputGain{ "distInputGain" };
inline const juce::Identifier distOutputGain{ "distOutputGain" };
// Spelt with Frequency in full, while the eq names use Fc, the phaser uses CenterFreq and the
// visual-EQ state has a plain frequency.
inline const juce::Identifier distFilterFrequency{ "distFilterFrequency" };
inline const juce::Identifier distFilterGain{ "distFilterGain" };
// The last name in the FX preset list, so it is the last attribute written when the state has it.
// It is a different property from gains, layerGain and sampleGain.
inline const juce::Identifier gain{ "gain" };
inline const juce::Identifier limiterOnOff{ "limiterOnOff" };
// The seven compressor names are in the FX preset list. The multibandCompressor names further down
// are not, so a preset file keeps the settings of the one and not of the other.
inline const juce::Identifier compressorThreshold{ "compressorThreshold" };
inline const juce::Identifier compressorRatio{ "compressorRatio" };
inline const juce::Identifier compressorKnee{ "compressorKnee" };
inline const juce::Identifier compressorAttack{ "compressorAttack" };
inline const juce::Identifier compressorRelease{ "compressorRelease" };
inline const juce::Identifier compressorMakeup{ "compressorMakeup" };
inline const juce::Identifier compressorMix{ "compressorMix" };
inline const juce::Identifier arpMode{ "arpMode" };
inline const juce::Identifier arpEnabled{ "arpEnabled" };
inline const juce::Identifier arpSpeed{ "arpSpeed" };
inline const juce::Identifier arpOctaves{ "arpOctaves" };
inline const juce::Identifier arpGate{ "arpGate" };
inline const juce::Identifier arpSwing{ "arpSwing" };
inline const juce::Identifier arpSteps{ "arpSteps" };
inline const juce::Identifier arpPattern{ "arpPattern" };
inline const juce::Identifier synthEnabled{ "synthEnabled" };
inline const juce::Identifier toggleHybridMode{ "toggleHybridMode" };
inline const juce::Identifier synthWaveform{ "synthWaveform" };
inline const juce::Identifier synthPulseWidth{ "synthPulseWidth" };
inline const juce::Identifier synthDetune{ "synthDetune" };
inline const juce::Identifier synthUnison{ "synthUnison" };
inline const juce::Identifier synthSpread{ "synthSpread" };
inline const juce::Identifier synthPhase{ "synthPhase" };
inline const juce::Identifier synthPan{ "synthPan" };
// The one visual-EQ name in the FX preset list. The file carries this property, but none of the
// names listed under the visual-EQ state further down.
inline const juce::Identifier visualEQEnabled{ "visualEQEnabled" };
inline const juce::Identifier fmAlgorithm{ "fmAlgorithm" };
// The operator names are built as fmOperator, a number from 1 to 4 and a field: "fmOperator" + "3"
// + "Ratio" is the text of fmOperator3Ratio. Ten fields times four operators give the forty
// constants from here to fmOperator4EnvEnabled, so a fifth operator would need ten more.
inline const juce::Identifier fmOperator1Level{ "fmOperator1Level" };
inline const juce::Identifier fmOperator2Level{ "fmOperator2Level" };
inline const juce::Identifier fmOperator3Level{ "fmOperator3Level" };
inline const juce::Identifier fmOperator4Level{ "fmOperator4Level" };
// The names are grouped by field and not by operator: the next field of operator 1 is four lines
// down, and the next line is the same field of operator 2.
inline const juce::Identifier fmOperator1Ratio{ "fmOperator1Ratio" };
inline const juce::Identifier fmOperator2Ratio{ "fmOperator2Ratio" };
inline const juce::Identifier fmOperator3Ratio{ "fmOperator3Ratio" };
inline const juce::Identifier fmOperator4Ratio{ "fmOperator4Ratio" };
inline const juce::Identifier fmOperator1Detune{ "fmOperator1Detune" };
inline const juce::Identifier fmOperator2Detune{ "fmOperator2Detune" };
inline const juce::Identifier fmOperator3Detune{ "fmOperator3Detune" };
inline const juce::Identifier fmOperator4Detune{ "fmOperator4Detune" };
inline const juce::Identifier fmOperator1Feedback{ "fmOperator1Feedback" };
inline const juce::Identifier fmOperator2Feedback{ "fmOperator2Feedback" };
inline const juce::Identifier fmOperator3Feedback{ "fmOperator3Feedback" };
inline const juce::Identifier fmOperator4Feedback{ "fmOperator4Feedback" };
inline const juce::Identifier fmOperator1Waveform{ "fmOperator1Waveform" };
inline const juce::Identifier fmOperator2Waveform{ "fmOperator2Waveform" };
inline const juce::Identifier fmOperator3Waveform{ "fmOperator3Waveform" };
inline const juce::Identifier fmOperator4Waveform{ "fmOperator4Waveform" };
inline const juce::Identifier fmOperator1Attack{ "fmOperator1Attack" };
inline const juce::Identifier fmOperator2Attack{ "fmOperator2Attack" };
inline const juce::Identifier fmOperator3Attack{ "fmOperator3Attack" };
inline const juce::Identifier fmOperator4Attack{ "fmOperator4Attack" };
inline const juce::Identifier fmOperator1Decay{ "fmOperator1Decay" };
inline const juce::Identifier fmOperator2Decay{ "fmOperator2Decay" };
inline const juce::Identifier fmOperator3Decay{ "fmOperator3Decay" };
inline const juce::Identifier fmOperator4Decay{ "fmOperator4Decay" };
inline const juce::Identifier fmOperator1Sustain{ "fmOperator1Sustain" };
inline const juce::Identifier fmOperator2Sustain{ "fmOperator2Sustain" };
inline const juce::Identifier fmOperator3Sustain{ "fmOperator3Sustain" };
inline const juce::Identifier fmOperator4Sustain{ "fmOperator4Sustain" };
inline const juce::Identifier fmOperator1Release{ "fmOperator1Release" };
inline const juce::Identifier fmOperator2Release{ "fmOperator2Release" };
inline const juce::Identifier fmOperator3Release{ "fmOperator3Release" };
inline const juce::Identifier fmOperator4Release{ "fmOperator4Release" };
inline const juce::Identifier fmOperator1EnvEnabled{ "fmOperator1EnvEnabled" };
inline const juce::Identifier fmOperator2EnvEnabled{ "fmOperator2EnvEnabled" };
inline const juce::Identifier fmOperator3EnvEnabled{ "fmOperator3EnvEnabled" };
inline const juce::Identifier fmOperator4EnvEnabled{ "fmOperator4EnvEnabled" };
// The bare beginning of the forty numbered names, and equal to none of them. Joining text to it
// gives one of them: fmOperator.toString() + "2Level" makes an Identifier equal to
// fmOperator2Level.
inline const juce::Identifier fmOperator{ "fmOperator" };
inline const juce::Identifier fmMasterLevel{ "fmMasterLevel" };
inline const juce::Identifier fmGlobalFeedback{ "fmGlobalFeedback" };
inline const juce::Identifier fmVelocitySensitivity{ "fmVelocitySensitivity" };
// The flanger, tremolo, auto-pan and multiband compressor names are not in the FX preset list. Two
// more flanger names, flangerLfoShape and flangerPhase, stand apart from this group under the
// parameters that exist only as table entries.
inline const juce::Identifier flangerOnOff{ "flangerOnOff" };
inline const juce::Identifier flangerMix{ "flangerMix" };
inline const juce::Identifier flangerRate{ "flangerRate" };
inline const juce::Identifier flangerDepth{ "flangerDepth" };
inline const juce::Identifier flangerFeedback{ "flangerFeedback" };
inline const juce::Identifier flangerDelay{ "flangerDelay" };
inline const juce::Identifier tremoloOnOff{ "tremoloOnOff" };
inline const juce::Identifier tremoloMix{ "tremoloMix" };
inline const juce::Identifier tremoloRate{ "tremoloRate" };
inline const juce::Identifier tremoloDepth{ "tremoloDepth" };
inline const juce::Identifier tremoloWaveform{ "tremoloWaveform" };
// This group has a mix, a rate and a depth but no OnOff name, unlike the flanger and tremolo
// groups, so code that loops over effects cannot count on finding a switch for each prefix.
inline const juce::Identifier autoPanMix{ "autoPanMix" };
inline const juce::Identifier autoPanRate{ "autoPanRate" };
inline const juce::Identifier autoPanDepth{ "autoPanDepth" };
// Three bands times Threshold, Ratio, Attack and Release give twelve names; with OnOff and Mix the
// group has fourteen. The band stands before the field, as in multibandCompressorLowRatio, which
// matters to code that puts the name together from parts.
inline const juce::Identifier multibandCompressorOnOff{ "multibandCompressorOnOff" };
inline const juce::Identifier multibandCompressorLowThreshold{ "multibandCompressorLowThreshold" };
inline const juce::Identifier multibandCompressorMidThreshold{ "multibandCompressorMidThreshold" };
inline const juce::Identifier multibandCompressorHighThreshold{ "multibandCompressorHighThreshold" };
inline const juce::Identifier multibandCompressorLowRatio{ "multibandCompressorLowRatio" };
inline const juce::Identifier multibandCompressorMidRatio{ "multibandCompressorMidRatio" };
inline const juce::Identifier multibandCompressorHighRatio{ "multibandCompressorHighRatio" };
inline const juce::Identifier multibandCompressorLowAttack{ "multibandCompressorLowAttack" };
inline const juce::Identifier multibandCompressorMidAttack{ "multibandCompressorMidAttack" };
inline const juce::Identifier multibandCompressorHighAttack{ "multibandCompressorHighAttack" };
inline const juce::Identifier multibandCompressorLowRelease{ "multibandCompressorLowRelease" };
inline const juce::Identifier multibandCompressorMidRelease{ "multibandCompressorMidRelease" };
inline const juce::Identifier multibandCompressorHighRelease{ "multibandCompressorHighRelease" };
inline const juce::Identifier multibandCompressorMix{ "multibandCompressorMix" };
// Starts with a small p, while ParametricEQ with a capital belongs to the visual-EQ state further
// down. The same holds for the graphicEQ names and GraphicEQ.
inline const juce::Identifier parametricEQFc{ "parametricEQFc" };
inline const juce::Identifier parametricEQGain{ "parametricEQGain" };
// The text ends in two capital Qs because the beginning parametricEQ is followed by the field Q.
inline const juce::Identifier parametricEQQ{ "parametricEQQ" };
inline const juce::Identifier graphicEQLow{ "graphicEQLow" };
inline const juce::Identifier graphicEQMid{ "graphicEQMid" };
inline const juce::Identifier graphicEQHigh{ "graphicEQHigh" };
inline const juce::Identifier shelvingFiltersLowGain{ "shelvingFiltersLowGain" };
inline const juce::Identifier shelvingFiltersHighGain{ "shelvingFiltersHighGain" };
// The high-pass and low-pass pairs have a Slope, while the band-pass, notch and all-pass pairs
// have a Q. None of them is filterCutoff or filterSlope, which are the ones an FX chain preset
// keeps.
inline const juce::Identifier highPassFilterCutoff{ "highPassFilterCutoff" };
inline const juce::Identifier highPassFilterSlope{ "highPassFilterSlope" };
inline const juce::Identifier lowPassFilterCutoff{ "lowPassFilterCutoff" };
inline const juce::Identifier lowPassFilterSlope{ "lowPassFilterSlope" };
inline const juce::Identifier bandPassFilterCutoff{ "bandPassFilterCutoff" };
inline const juce::Identifier bandPassFilterQ{ "bandPassFilterQ" };
inline const juce::Identifier notchFilterCutoff{ "notchFilterCutoff" };
inline const juce::Identifier notchFilterQ{ "notchFilterQ" };
inline const juce::Identifier allPassFilterCutoff{ "allPassFilterCutoff" };
inline const juce::Identifier allPassFilterQ{ "allPassFilterQ" };

// Parameters that exist only as table entries
inline const juce::Identifier expanderMix{ "expanderMix" };
// Search the whole header before adding a name, since a prefix can occur in more than one section.
// Defining a constant twice does not compile, but a second constant of another name with the same
// text does, and the two are then equal and address the same property.
inline const juce::Identifier noiseGateHold{ "noiseGateHold" };
inline const juce::Identifier deEsserMix{ "deEsserMix" };
inline const juce::Identifier flangerLfoShape{ "flangerLfoShape" };
inline const juce::Identifier flangerPhase{ "flangerPhase" };
// A property name and not a count. numFXPresetProperties in FXChainPreset.h, by contrast, is a
// number that the size of an array depends on.
inline const juce::Identifier numParams{ "numParams" };

// Panels and LEDs
inline const juce::Identifier parentPanelId{ "parentPanelId" };
inline const juce::Identifier panelToggleGroup{ "panelToggleGroup" };
inline const juce::Identifier name{ "name" };
inline const juce::Identifier isOn{ "isOn" };
// ledColour, primaryColour and secondaryColour are spelt with "our", names such as textColor and
// bgColor with "or". Making them uniform would cut the code off from values already stored under
// the old text.
inline const juce::Identifier ledColour{ "ledColour" };

// Layers of the GUI designer and of the instrument
inline const juce::Identifier layerID{ "layerID" };
// layerID, layerIndex, layerUuid and, at the end of the header, layerId are four properties.
// Reading one that a node lacks gives an empty var, which turns into 0 as an int, so a mix-up can
// pass for a valid layer number.
inline const juce::Identifier layerIndex{ "layerIndex" };
inline const juce::Identifier layerName{ "layerName" };
inline const juce::Identifier layerUuid{ "layerUuid" };
inline const juce::Identifier activeLayerIndex{ "activeLayerIndex" };
inline const juce::Identifier layerVisible{ "layerVisible" };
inline const juce::Identifier layerLocked{ "layerLocked" };
inline const juce::Identifier layerGroupExpanded{ "layerGroupExpanded" };
inline const juce::Identifier layerGroupID{ "layerGroupID" };
inline const juce::Identifier layerGain{ "layerGain" };
inline const juce::Identifier layerPan{ "layerPan" };
// The Pct names stand beside attack, decay, sustain and release from the preset parameters and do
// not replace them; a node can hold both sets at once.
inline const juce::Identifier attackPct{ "attackPct" };
inline const juce::Identifier decayPct{ "decayPct" };
inline const juce::Identifier sustainPct{ "sustainPct" };
inline const juce::Identifier releasePct{ "releasePct" };
inline const juce::Identifier pitchShift{ "pitchShift" };

// Mapped samples
inline const juce::Identifier sampleID{ "sampleID" };
inline const juce::Identifier sampleIndex{ "sampleIndex" };
inline const juce::Identifier sampleName{ "sampleName" };
// Not in getGuiImagePathProperties(), which lists image paths only. Code that copies or rebinds
// files by walking that list does not touch this path, nor runtimeDroppedSamplePath or
// importedFontPath.
inline const juce::Identifier sampleFilePath{ "sampleFilePath" };
inline const juce::Identifier hasBeenCopied{ "hasBeenCopied" };
inline const juce::Identifier sampleLength{ "sampleLength" };
inline const juce::Identifier rootNote{ "rootNote" };
// A ValueTree checks neither range nor order: it stores a keyEnd below keyStart without complaint,
// and the same goes for the velocity, sample and loop pairs below. Limits are up to the code that
// writes and reads the values.
inline const juce::Identifier keyStart{ "keyStart" };
inline const juce::Identifier keyEnd{ "keyEnd" };
inline const juce::Identifier velStart{ "velStart" };
inline const juce::Identifier velEnd{ "velEnd" };
inline const juce::Identifier sampleStart{ "sampleStart" };
inline const juce::Identifier sampleEnd{ "sampleEnd" };
inline const juce::Identifier loopMode{ "loopMode" };
inline const juce::Identifier loopStart{ "loopStart" };
inline const juce::Identifier loopEnd{ "loopEnd" };
inline const juce::Identifier loopFade{ "loopFade" };
inline const juce::Identifier sampleGain{ "sampleGain" };
inline const juce::Identifier samplePan{ "samplePan" };
// The i is lower case, as is the o of sampleFadeout. Writing "sampleFadeIn" would start a new
// property beside the stored one.
inline const juce::Identifier sampleFadein{ "sampleFadein" };
inline const juce::Identifier sampleFadeout{ "sampleFadeout" };
inline const juce::Identifier oneShot{ "oneShot" };
inline const juce::Identifier sampleTune{ "sampleTune" };
inline const juce::Identifier sampleFileExtension{ "sampleFileExtension" };
inline const juce::Identifier sampleReversed{ "sampleReversed" };
inline const juce::Identifier rrGroup{ "rrGroup" };
inline const juce::Identifier sampleTempoBpm{ "sampleTempoBpm" };
inline const juce::Identifier sampleBeatCount{ "sampleBeatCount" };

// Expansions
inline const juce::Identifier expansionName{ "expansionName" };
inline const juce::Identifier expansionAuthor{ "expansionAuthor" };
// kavrinoVersion, professionalTemplateVersion and the plain version are other properties, so a
// check of one says nothing about the others.
inline const juce::Identifier expansionVersion{ "expansionVersion" };
inline const juce::Identifier expansionDescription{ "expansionDescription" };
inline const juce::Identifier expansionUuid{ "expansionUuid" };
// ExpansionManager starts with a selected index of -1 for no selection. A missing property read as
// an int gives 0, which would be the first expansion, so a reader that must tell "none" apart has
// to pass a default such as -1 to getProperty().
inline const juce::Identifier selectedExpansionIndex{ "selectedExpansionIndex" };
// Where presets and samples made from rendered one-shots came from; nothing reads them back.
inline const juce::Identifier runtimeExpansionAuthoring{ "runtimeExpansionAuthoring" };
inline const juce::Identifier sourcePlugin{ "sourcePlugin" };
inline const juce::Identifier captureLengthSeconds{ "captureLengthSeconds" };

// Preset selection and pseudo-parameters
inline const juce::Identifier selectedPreset{ "selectedPreset" };
// selectedPreset, selectedPresetIndex and presetIndex are three properties, and nothing in the
// tree keeps them in step. Code that changes one has to update the others itself where they are
// meant to agree.
inline const juce::Identifier selectedPresetIndex{ "selectedPresetIndex" };
inline const juce::Identifier presetIndex{ "presetIndex" };
inline const juce::Identifier presetName{ "presetName" };
inline const juce::Identifier presetType{ "presetType" };
inline const juce::Identifier lOut{ "lOut" };
inline const juce::Identifier rOut{ "rOut" };
inline const juce::Identifier midiMonitor{ "midiMonitor" };
inline const juce::Identifier presetSelect{ "presetSelect" };

// Application state
inline const juce::Identifier lastEditedFileName{ "lastEditedFileName" };
// XML attributes are texts, so a bool does not keep its type on the way through a file: true is
// written as "1" and comes back as the text "1". Converting the value to bool works in both cases,
// whereas asking the var whether it is a bool does not.
inline const juce::Identifier existingProjectIsLoaded{ "existingProjectIsLoaded" };
inline const juce::Identifier currentLoadedFileName{ "currentLoadedFileName" };
inline const juce::Identifier siteAddress{ "siteAddress" };
inline const juce::Identifier projectName{ "projectName" };
inline const juce::Identifier projectFilePath{ "projectFilePath" };
inline const juce::Identifier lastOpenedAt{ "lastOpenedAt" };

// Designer grid
inline const juce::Identifier editorShowGrid{ "editorShowGrid" };
inline const juce::Identifier editorDarkGrid{ "editorDarkGrid" };
inline const juce::Identifier editorGridW{ "editorGridW" };
inline const juce::Identifier editorGridH{ "editorGridH" };
inline const juce::Identifier editorGridOffsetX{ "editorGridOffsetX" };
inline const juce::Identifier editorGridOffsetY{ "editorGridOffsetY" };
inline const juce::Identifier editorSnapToGrid{ "editorSnapToGrid" };
inline const juce::Identifier editorSnapToRight{ "editorSnapToRight" };
inline const juce::Identifier editorSnapToBottom{ "editorSnapToBottom" };

// GUI root and images
inline const juce::Identifier guiW{ "guiW" };
inline const juce::Identifier guiH{ "guiH" };
inline const juce::Identifier bgImageName{ "bgImageName" };
// First of the seven names in getGuiImagePathProperties(). The list holds the Path names and not
// the Name ones, so code that walks it handles bgImagePath and leaves bgImageName as it stands.
inline const juce::Identifier bgImagePath{ "bgImagePath" };
inline const juce::Identifier bgImageOnOff{ "bgImageOnOff" };
inline const juce::Identifier selectedComp{ "selectedComp" };
inline const juce::Identifier pendingShortcutLink{ "pendingShortcutLink" };
// Shares its beginning with bgImagePath but is not in the list of image paths. A new property that
// names an image file has to be added to that list by hand, or the code that walks it passes the
// file over.
inline const juce::Identifier bgImage{ "bgImage" };
inline const juce::Identifier imageScale{ "imageScale" };
inline const juce::Identifier imageData{ "imageData" };

// Static images and colour adjustment
inline const juce::Identifier staticImageIndex{ "staticImageIndex" };
inline const juce::Identifier staticImageName{ "staticImageName" };
inline const juce::Identifier staticImagePath{ "staticImagePath" };
inline const juce::Identifier hueSaturationOn{ "hueSaturationOn" };
inline const juce::Identifier hue{ "hue" };
inline const juce::Identifier saturation{ "saturation" };
inline const juce::Identifier lightness{ "lightness" };
inline const juce::Identifier lockAspectRatio{ "lockAspectRatio" };

// Properties common to every control node
inline const juce::Identifier compIndex{ "compIndex" };
// The first property isGranularVisualNode() reads when the node's own type is not a granular one.
// A guiType of "Granular Cloud" counts as a match, because case and spaces are dropped to give
// "granularcloud".
inline const juce::Identifier guiType{ "guiType" };
inline const juce::Identifier x{ "x" };
inline const juce::Identifier y{ "y" };
inline const juce::Identifier w{ "w" };
inline const juce::Identifier h{ "h" };
// width and height are separate from w and h. Setting one name does not alter the other, so check
// which of them the reader of the node asks for.
inline const juce::Identifier width{ "width" };
inline const juce::Identifier height{ "height" };
inline const juce::Identifier componentValue{ "componentValue" };
// A property of the node and not a C++ flag, so a copy of the tree and its XML carry it along
// unless the code removes it first.
inline const juce::Identifier suppressComponentValueCallback{ "suppressComponentValueCallback" };
inline const juce::Identifier opacity{ "opacity" };
inline const juce::Identifier textColor{ "textColor" };
inline const juce::Identifier bgColor{ "bgColor" };
inline const juce::Identifier popupTextColor{ "popupTextColor" };
inline const juce::Identifier popupBgColor{ "popupBgColor" };
inline const juce::Identifier popupHighlightTextColor{ "popupHighlightTextColor" };
inline const juce::Identifier popupHighlightBgColor{ "popupHighlightBgColor" };
// Differs from the node type LINKID in case only. A tree can use both without conflict, since node
// types and property names are kept apart.
inline const juce::Identifier linkID{ "linkID" };
inline const juce::Identifier guiComponentID{ "guiComponentID" };
inline const juce::Identifier parameterID{ "parameterID" };
inline const juce::Identifier connectionActive{ "connectionActive" };
inline const juce::Identifier assetName{ "assetName" };

// Knobs
inline const juce::Identifier knobIndex{ "knobIndex" };
inline const juce::Identifier stripImageName{ "stripImageName" };
inline const juce::Identifier stripImagePath{ "stripImagePath" };
inline const juce::Identifier imageWidth{ "imageWidth" };
inline const juce::Identifier frameHeight{ "frameHeight" };
inline const juce::Identifier numFrames{ "numFrames" };
inline const juce::Identifier rotaryStartAngle{ "rotaryStartAngle" };
inline const juce::Identifier rotarySweepAngle{ "rotarySweepAngle" };
// knobHardStops, knobHardStart and knobHardStop are three properties, the first and the last one
// letter apart. Using one for the other compiles and simply reads a different value.
inline const juce::Identifier knobHardStops{ "knobHardStops" };
inline const juce::Identifier knobHardStart{ "knobHardStart" };
inline const juce::Identifier knobHardStop{ "knobHardStop" };
inline const juce::Identifier knobMotionMode{ "knobMotionMode" };
inline const juce::Identifier useLayerLinkID{ "useLayerLinkID" };

// Labels
inline const juce::Identifier labelIndex{ "labelIndex" };
inline const juce::Identifier text{ "text" };
inline const juce::Identifier fontHeight{ "fontHeight" };
// FontLibrary::getFont() turns a typeface text into a font and falls back to the default font when
// nothing matches. A font that is not installed therefore changes the look of a control and raises
// no error.
inline const juce::Identifier labelTypeface{ "labelTypeface" };
inline const juce::Identifier dynamicTextEnabled{ "dynamicTextEnabled" };
inline const juce::Identifier dynamicTextOn{ "dynamicTextOn" };
inline const juce::Identifier dynamicTextOff{ "dynamicTextOff" };

// Buttons
inline const juce::Identifier buttonIndex{ "buttonIndex" };
inline const juce::Identifier controlRole{ "controlRole" };
inline const juce::Identifier toggle{ "toggle" };
inline const juce::Identifier onImageName{ "onImageName" };
// onImagePath and offImagePath are separate entries in the image path list, and a node can have
// one without the other. The missing one reads as an empty text, which code that copies files has
// to expect.
inline const juce::Identifier onImagePath{ "onImagePath" };
inline const juce::Identifier offImageName{ "offImageName" };
inline const juce::Identifier offImagePath{ "offImagePath" };
inline const juce::Identifier onButtonW{ "onButtonW" };
inline const juce::Identifier onButtonH{ "onButtonH" };
inline const juce::Identifier offButtonW{ "offButtonW" };
inline const juce::Identifier offButtonH{ "offButtonH" };
inline const juce::Identifier toggleState{ "toggleState" };

// Asset browser
inline const juce::Identifier browserIndex{ "browserIndex" };

// Drop-downs
inline const juce::Identifier dropDownIndex{ "dropDownIndex" };
inline const juce::Identifier outlineColor{ "outlineColor" };
inline const juce::Identifier arrowColor{ "arrowColor" };
inline const juce::Identifier centeredText{ "centeredText" };
inline const juce::Identifier dropDownTypeface{ "dropDownTypeface" };
// dropdownPanelTargets and dropdownItems have a small d in the middle, dropDownIndex and
// dropDownTypeface a capital one. Both spellings are stored texts, so neither can be adapted to
// the other.
inline const juce::Identifier dropdownPanelTargets{ "dropdownPanelTargets" };
inline const juce::Identifier dropdownItems{ "dropdownItems" };
// popupBackgroundColor and popupHighlightColor exist beside popupBgColor and popupHighlightBgColor
// from the common control properties. A colour written under one name is not seen by code that
// reads the other.
inline const juce::Identifier popupBackgroundColor{ "popupBackgroundColor" };
inline const juce::Identifier popupHighlightColor{ "popupHighlightColor" };

// Faders and meters
inline const juce::Identifier faderIndex{ "faderIndex" };
inline const juce::Identifier faderImageName{ "faderImageName" };
inline const juce::Identifier faderImagePath{ "faderImagePath" };
// meterIndex, vuMeterIndex and midiMeterIndex are separate, as METER, VUMETER and MIDIMETER are
// among the node types. Code that numbers controls has to pick the constant that fits the node;
// compIndex stands apart, under the properties common to every control node.
inline const juce::Identifier meterIndex{ "meterIndex" };
inline const juce::Identifier vuMeterIndex{ "vuMeterIndex" };
inline const juce::Identifier minReading{ "minReading" };
inline const juce::Identifier maxReading{ "maxReading" };

// Keyboard
inline const juce::Identifier keyboardIndex{ "keyboardIndex" };
inline const juce::Identifier whiteNoteColor{ "whiteNoteColor" };
inline const juce::Identifier blackNoteColor{ "blackNoteColor" };
inline const juce::Identifier lineColor{ "lineColor" };
inline const juce::Identifier keyOverColor{ "keyOverColor" };
inline const juce::Identifier keyDownColor{ "keyDownColor" };
// The lower-case n is part of the stored text; "keyNotMappedColor" would be another property.
inline const juce::Identifier keynotMappedColor{ "keynotMappedColor" };
inline const juce::Identifier keyWidth{ "keyWidth" };
// keyRangeStart and keyRangeEnd belong to the keyboard section, keyStart and keyEnd to the mapped
// samples. Changing the one pair leaves the other as it was.
inline const juce::Identifier keyRangeStart{ "keyRangeStart" };
inline const juce::Identifier keyRangeEnd{ "keyRangeEnd" };

// Drum pads
inline const juce::Identifier drumIndex{ "drumIndex" };
inline const juce::Identifier drumImageName{ "drumImageName" };
inline const juce::Identifier drumImagePath{ "drumImagePath" };
// Its counterpart imageWidth is declared with the knobs. The sections are there for the reader
// only: any constant can be used on any node.
inline const juce::Identifier imageHeight{ "imageHeight" };
inline const juce::Identifier midiNote{ "midiNote" };
inline const juce::Identifier colorizeDrumPad{ "colorizeDrumPad" };
inline const juce::Identifier drumPadOffColor{ "drumPadOffColor" };
inline const juce::Identifier drumPadOnColor{ "drumPadOnColor" };

// Vendor button
inline const juce::Identifier vendorButtonIndex{ "vendorButtonIndex" };
inline const juce::Identifier buttonOffColor{ "buttonOffColor" };
inline const juce::Identifier buttonOnColor{ "buttonOnColor" };
inline const juce::Identifier textOffColor{ "textOffColor" };
inline const juce::Identifier textOnColor{ "textOnColor" };
// Stands with the vendor button names, away from ledColour in the panel and LED section, so look
// for related names by text and not by place.
inline const juce::Identifier ledIndex{ "ledIndex" };
inline const juce::Identifier borderColor{ "borderColor" };
inline const juce::Identifier vendorName{ "vendorName" };
inline const juce::Identifier vendorUrl{ "vendorUrl" };

// MIDI meter and analyser
inline const juce::Identifier midiMeterIndex{ "midiMeterIndex" };
inline const juce::Identifier analyzerIndex{ "analyzerIndex" };
inline const juce::Identifier freqColor{ "freqColor" };

// Tabs
inline const juce::Identifier tabbedContainerIndex{ "tabbedContainerIndex" };
inline const juce::Identifier tabName{ "tabName" };
inline const juce::Identifier tabColor{ "tabColor" };
// tabId, parentTabId, panelId and containerId end in a small d, while layerID, linkID and
// parameterID end in a capital one. No rule gives the right form for a new lookup, so take it from
// the constant.
inline const juce::Identifier tabId{ "tabId" };
inline const juce::Identifier parentTabId{ "parentTabId" };
inline const juce::Identifier activeTabIndex{ "activeTabIndex" };
inline const juce::Identifier panelId{ "panelId" };

// Tabbed containers
inline const juce::Identifier tabContentColor{ "tabContentColor" };

// Fonts
inline const juce::Identifier fontName{ "fontName" };
// FontLibrary::addEmbeddedFont() takes a finished juce::Font, so stored font data has to be turned
// into a font before the registry sees it. The last release() clears the embedded fonts, so they
// must be added again after that.
inline const juce::Identifier fontData{ "fontData" };
inline const juce::Identifier fontFileExtension{ "fontFileExtension" };
// loadImportedFont() does not read this property. It works from the path alone, and the name
// offered in the font choosers is the display name of the entry loaded from the file.
inline const juce::Identifier importedFontName{ "importedFontName" };
// loadImportedFont() reads the font file's path from here. A node without the property gives an
// empty path, which has no font file ending, so the node is skipped and the loop goes on with the
// next one.
inline const juce::Identifier importedFontPath{ "importedFontPath" };

// Visual-EQ state
inline const juce::Identifier Band{ "Band" };
inline const juce::Identifier VisualOptions{ "VisualOptions" };
inline const juce::Identifier ParametricEQ{ "ParametricEQ" };
inline const juce::Identifier GraphicEQ{ "GraphicEQ" };
inline const juce::Identifier DynamicEQ{ "DynamicEQ" };
inline const juce::Identifier MultibandDynamics{ "MultibandDynamics" };
inline const juce::Identifier TransientShaper{ "TransientShaper" };
// Plain words such as enabled, mode, preset and ratio get their meaning from the node they sit on.
// A node holds one value for each property name, so two settings that both want "enabled" need two
// nodes or a prefixed name such as bandEnabled.
inline const juce::Identifier enabled{ "enabled" };
inline const juce::Identifier mode{ "mode" };
inline const juce::Identifier preset{ "preset" };
inline const juce::Identifier displayMode{ "displayMode" };
inline const juce::Identifier numBands{ "numBands" };
inline const juce::Identifier bandEnabled{ "bandEnabled" };
inline const juce::Identifier bandType{ "bandType" };
inline const juce::Identifier frequency{ "frequency" };
// The plural is part of the text; gain, without the s, is the sound parameter that an FX chain
// preset carries.
inline const juce::Identifier gains{ "gains" };
inline const juce::Identifier q{ "q" };
inline const juce::Identifier solo{ "solo" };
inline const juce::Identifier mute{ "mute" };
// These names do not follow from the compressor parameters by dropping the prefix: compressorKnee
// pairs with knee in spelling, but compressorAttack with attackTime and compressorMakeup with
// makeupGain. Code that copies between the two sets needs an explicit table.
inline const juce::Identifier threshold{ "threshold" };
inline const juce::Identifier ratio{ "ratio" };
inline const juce::Identifier knee{ "knee" };
inline const juce::Identifier attackTime{ "attackTime" };
inline const juce::Identifier releaseTime{ "releaseTime" };
inline const juce::Identifier makeupGain{ "makeupGain" };
inline const juce::Identifier autoMakeup{ "autoMakeup" };
inline const juce::Identifier outputGain{ "outputGain" };
inline const juce::Identifier maxGain{ "maxGain" };
inline const juce::Identifier crossover{ "crossover" };
inline const juce::Identifier crossoverFreq{ "crossoverFreq" };
inline const juce::Identifier attackAmount{ "attackAmount" };
inline const juce::Identifier sustainAmount{ "sustainAmount" };
inline const juce::Identifier showPreEQ{ "showPreEQ" };
inline const juce::Identifier showPostEQ{ "showPostEQ" };
inline const juce::Identifier showSpectrum{ "showSpectrum" };
inline const juce::Identifier showSpectrogram{ "showSpectrogram" };
inline const juce::Identifier spectrumOpacity{ "spectrumOpacity" };
inline const juce::Identifier spectrogramOpacity{ "spectrogramOpacity" };
inline const juce::Identifier spectrumColor{ "spectrumColor" };
inline const juce::Identifier curveColor{ "curveColor" };
inline const juce::Identifier gridColor{ "gridColor" };
// Not the same text as bgColor, the property common to the control nodes.
inline const juce::Identifier backgroundColor{ "backgroundColor" };
inline const juce::Identifier nodeColor{ "nodeColor" };
inline const juce::Identifier nodeActiveColor{ "nodeActiveColor" };
inline const juce::Identifier glowColor{ "glowColor" };
inline const juce::Identifier glowIntensity{ "glowIntensity" };
inline const juce::Identifier enableGlow{ "enableGlow" };
inline const juce::Identifier enableGradient{ "enableGradient" };
inline const juce::Identifier gradientOpacity{ "gradientOpacity" };
inline const juce::Identifier enableAnimations{ "enableAnimations" };
inline const juce::Identifier animationSpeed{ "animationSpeed" };
inline const juce::Identifier useOpenGL{ "useOpenGL" };

// Written by the blank GUI layout: the exported editor may be resized.
inline const juce::Identifier pluginResizable{ "pluginResizable" };

// Layer module nodes and FX chain preset documents.
inline const juce::Identifier OSC{ "OSC" };
inline const juce::Identifier ARP{ "ARP" };
// The type of the node that createFXChainPreset() makes. isFXChainPresetRoot() ignores case and
// accepts a root named "fx_preset", but hasType (IDs::FX_PRESET) is false for a tree of that type,
// so use the function when testing the root of a file.
inline const juce::Identifier FX_PRESET{ "FX_PRESET" };
// The name a layer module is shown under, beside its moduleId.
inline const juce::Identifier moduleName{ "moduleName" };

// Preset properties added to older presets when they are opened: arpeggiator
// rate sync and the creative effects.
inline const juce::Identifier arpRateSyncMode{ "arpRateSyncMode" };
inline const juce::Identifier arpRateSyncDiv{ "arpRateSyncDiv" };
// The names from here to granularMotionDepth are not in the FX preset list, so an FX chain preset
// made from a state that holds them comes out without them.
inline const juce::Identifier bitcrusherMix{ "bitcrusherMix" };
inline const juce::Identifier bitcrusherBits{ "bitcrusherBits" };
inline const juce::Identifier bitcrusherDownsample{ "bitcrusherDownsample" };
inline const juce::Identifier ringModMix{ "ringModMix" };
inline const juce::Identifier ringModFrequency{ "ringModFrequency" };
inline const juce::Identifier ringModDepth{ "ringModDepth" };
inline const juce::Identifier stereoWidth{ "stereoWidth" };
inline const juce::Identifier monoBassHz{ "monoBassHz" };
inline const juce::Identifier shimmerMix{ "shimmerMix" };
inline const juce::Identifier shimmerSize{ "shimmerSize" };
inline const juce::Identifier shimmerFeedback{ "shimmerFeedback" };
// Granular effect settings, which have nothing to do with the test for granular displays.
// isGranularVisualTypeName() wants the whole simplified text to equal one of six names, so
// "granularMix" fails although it begins with "granular".
inline const juce::Identifier granularMix{ "granularMix" };
inline const juce::Identifier granularSizeMs{ "granularSizeMs" };
inline const juce::Identifier granularTexture{ "granularTexture" };
inline const juce::Identifier granularFreeze{ "granularFreeze" };
inline const juce::Identifier granularDensity{ "granularDensity" };
inline const juce::Identifier granularSpray{ "granularSpray" };
inline const juce::Identifier granularDirection{ "granularDirection" };
inline const juce::Identifier granularPitch{ "granularPitch" };
inline const juce::Identifier granularSpread{ "granularSpread" };
inline const juce::Identifier granularFeedback{ "granularFeedback" };
inline const juce::Identifier granularMotionRate{ "granularMotionRate" };
inline const juce::Identifier granularMotionDepth{ "granularMotionDepth" };
// The plug-in shell's own trees: the host state chunk, recorded control values,
// the source annotations of a working preset and user-preset metadata.
inline const juce::Identifier PRESETS{ "PRESETS" };
inline const juce::Identifier Presets{ "Presets" };
inline const juce::Identifier LFO{ "LFO" };
inline const juce::Identifier voiceMode{ "voiceMode" };
// voiceMode and glide are texts of their own beside synthMode and glideTime from the preset
// parameters; a value stored under one pair has to be carried over by code to appear under the
// other.
inline const juce::Identifier glide{ "glide" };
inline const juce::Identifier KavrinoControlValues{ "KavrinoControlValues" };
inline const juce::Identifier Control{ "Control" };
inline const juce::Identifier id{ "id" };
inline const juce::Identifier value{ "value" };
inline const juce::Identifier KavrinoRuntimeState{ "KavrinoRuntimeState" };
inline const juce::Identifier RuntimeDroppedSamples{ "RuntimeDroppedSamples" };
inline const juce::Identifier KavrinoSessionState{ "KavrinoSessionState" };
inline const juce::Identifier runtimeDroppedSamplePath{ "runtimeDroppedSamplePath" };
inline const juce::Identifier runtimeDroppedSampleName{ "runtimeDroppedSampleName" };
inline const juce::Identifier path{ "path" };
inline const juce::Identifier presetSource{ "presetSource" };
inline const juce::Identifier presetSourceFile{ "presetSourceFile" };
// ExpansionManager sorts its list by full path, so a place in that list holds for one scan only.
// With "B" at 0, installing "A" and scanning again moves "B" to 1, and a stored 0 then means "A".
inline const juce::Identifier presetExpansionIndex{ "presetExpansionIndex" };
inline const juce::Identifier presetExpansionPresetIndex{ "presetExpansionPresetIndex" };
inline const juce::Identifier presetFavorite{ "presetFavorite" };
inline const juce::Identifier presetRating{ "presetRating" };
// The underscore belongs to the text of this and the next four names. arpSteps, without one, is a
// different property.
inline const juce::Identifier arpPitch_steps{ "arpPitch_steps" };
inline const juce::Identifier arpVel_steps{ "arpVel_steps" };
inline const juce::Identifier arpStepGate_steps{ "arpStepGate_steps" };
inline const juce::Identifier arpProb_steps{ "arpProb_steps" };
inline const juce::Identifier arpRatch_steps{ "arpRatch_steps" };
inline const juce::Identifier presetCategory{ "presetCategory" };
inline const juce::Identifier presetFolder{ "presetFolder" };
inline const juce::Identifier presetTags{ "presetTags" };
inline const juce::Identifier RuntimeSample{ "RuntimeSample" };
// runtimeDroppedSample, RuntimeDroppedSamples and RuntimeSample are three identifiers; the first
// two differ in the first letter and the final s.
inline const juce::Identifier runtimeDroppedSample{ "runtimeDroppedSample" };
inline const juce::Identifier runtimeDroppedPadNote{ "runtimeDroppedPadNote" };

// GUI layout tree: node kinds and properties the plug-in's renderer and the designer read.
inline const juce::Identifier visible{ "visible" };
inline const juce::Identifier containerId{ "containerId" };
inline const juce::Identifier browserMode{ "browserMode" };
// isGranularVisualNode() looks at neither this name nor the two after it. A caller that wants to
// spare a marked node has to test the mark itself, in the function it hands to
// removeNodesBelowWhere().
inline const juce::Identifier allowTemplateGranularVisuals{ "allowTemplateGranularVisuals" };
inline const juce::Identifier authorExplicitGranularVisual{ "authorExplicitGranularVisual" };
inline const juce::Identifier templateGranularVisual{ "templateGranularVisual" };

// Professional templates: their version stamp and the project's plug-in type marker.
inline const juce::Identifier professionalTemplateVersion{ "professionalTemplateVersion" };
inline const juce::Identifier defaultPluginType{ "defaultPluginType" };
inline const juce::Identifier pluginType{ "pluginType" };
inline const juce::Identifier MacroTargets{ "MacroTargets" };
inline const juce::Identifier macroAutomationEnabled{ "macroAutomationEnabled" };
inline const juce::Identifier macroAutomationShape{ "macroAutomationShape" };
inline const juce::Identifier macroAutomationRateHz{ "macroAutomationRateHz" };
inline const juce::Identifier macroAutomationDepth{ "macroAutomationDepth" };
inline const juce::Identifier macroAutomationCenter{ "macroAutomationCenter" };
inline const juce::Identifier macroAutomationPhase{ "macroAutomationPhase" };
// One letter short of MacroTargets, and a test for one does not accept the other.
inline const juce::Identifier MacroTarget{ "MacroTarget" };
inline const juce::Identifier minValue{ "minValue" };
inline const juce::Identifier maxValue{ "maxValue" };
inline const juce::Identifier invert{ "invert" };
inline const juce::Identifier curve{ "curve" };
inline const juce::Identifier delayMs{ "delayMs" };
inline const juce::Identifier PanelContainer{ "PanelContainer" };
inline const juce::Identifier PanelSwitcher{ "PanelSwitcher" };
inline const juce::Identifier StepSequencer{ "StepSequencer" };
// The plug-in's preset browser: its style node and the style keys it reads.
inline const juce::Identifier DIALOGSTYLES{ "DIALOGSTYLES" };
inline const juce::Identifier presetBrowserBackgroundColorStart{ "presetBrowserBackgroundColorStart" };
// The style keys carry the presetBrowser prefix, so a plain borderColor or textColor on the same
// node is a different property and has no effect on a reader of these keys.
inline const juce::Identifier presetBrowserBorderColor{ "presetBrowserBorderColor" };
inline const juce::Identifier presetBrowserSelectedItemColor{ "presetBrowserSelectedItemColor" };
inline const juce::Identifier presetBrowserTextColor{ "presetBrowserTextColor" };
inline const juce::Identifier presetBrowserButtonColorNormal{ "presetBrowserButtonColorNormal" };
inline const juce::Identifier presetBrowserButtonTextColor{ "presetBrowserButtonTextColor" };
inline const juce::Identifier presetBrowserInputBackgroundColor{ "presetBrowserInputBackgroundColor" };
inline const juce::Identifier presetBrowserInputBorderColor{ "presetBrowserInputBorderColor" };
inline const juce::Identifier presetBrowserOverlayOpacity{ "presetBrowserOverlayOpacity" };
inline const juce::Identifier PatternGrid{ "PatternGrid" };
inline const juce::Identifier PluginToolbar{ "PluginToolbar" };
// As a node type this is caught by isGranularVisualNode(), since it becomes "granularvisual" in
// lower case. A new text outside the six accepted names would let such nodes past that test.
inline const juce::Identifier GranularVisual{ "GranularVisual" };
inline const juce::Identifier title{ "title" };

// Step sequencers and pattern grids: size, style, outline and grid presets (the lane, step and
// cell properties are built from their numbers).
inline const juce::Identifier numSteps{ "numSteps" };
// The per-lane, per-step and per-cell properties have no constants here, because their names
// contain numbers. A search for constants does not turn them up, so a change to how they are put
// together must be made in the writer and the reader alike.
inline const juce::Identifier numLanes{ "numLanes" };
inline const juce::Identifier sequencerType{ "sequencerType" };
inline const juce::Identifier stepColor{ "stepColor" };
inline const juce::Identifier stepOpacity{ "stepOpacity" };
inline const juce::Identifier borderShape{ "borderShape" };
inline const juce::Identifier borderCornerRadius{ "borderCornerRadius" };
inline const juce::Identifier borderChamfer{ "borderChamfer" };
inline const juce::Identifier tutorialKey{ "tutorialKey" };
inline const juce::Identifier PatternGridPresets{ "PatternGridPresets" };
inline const juce::Identifier PatternGridSnapshot{ "PatternGridSnapshot" };

// Panel switchers and the Containers tab
inline const juce::Identifier Panel{ "Panel" };
inline const juce::Identifier panelNames{ "panelNames" };
inline const juce::Identifier panelLabels{ "panelLabels" };
inline const juce::Identifier panelGroups{ "panelGroups" };
inline const juce::Identifier categoryTitle{ "categoryTitle" };
inline const juce::Identifier defaultVisible{ "defaultVisible" };

// Panel containers: the header colour (stored as a number, as bgColor and borderColor are on a
// panel) and the collapse state.
inline const juce::Identifier headerColor{ "headerColor" };
inline const juce::Identifier expanded{ "expanded" };

// Design canvas: the loaders and the tree mirror.
inline const juce::Identifier patternGridBundleId{ "patternGridBundleId" };
// The alternative type names the loaders accept.
inline const juce::Identifier Led{ "Led" };
// Led and TabbedContainer are the mixed-case alternatives to LED and TABBEDCONTAINER.
inline const juce::Identifier TabbedContainer{ "TabbedContainer" };
// Here the capitals are the alternative and the mixed-case PanelContainer is the other form, the
// reverse of the two names above.
inline const juce::Identifier PANELCONTAINER{ "PANELCONTAINER" };
// (canvas loaders and mirror: add here)

// Design canvas: layers.
// (canvas layers: add here)

// Design canvas: adds, composite builders and node factories.
inline const juce::Identifier visualEQIndex{ "visualEQIndex" };
// A property name only. The granular test compares the node's type and the values of seven
// properties, and this is not one of the seven.
inline const juce::Identifier granularVisualIndex{ "granularVisualIndex" };
inline const juce::Identifier toolbarIndex{ "toolbarIndex" };
inline const juce::Identifier stepSequencerIndex{ "stepSequencerIndex" };
inline const juce::Identifier toolbarBgColor{ "toolbarBgColor" };
inline const juce::Identifier toolbarTextColor{ "toolbarTextColor" };
inline const juce::Identifier toolbarAccentColor{ "toolbarAccentColor" };
inline const juce::Identifier toolbarScales{ "toolbarScales" };
inline const juce::Identifier toolbarShowReset{ "toolbarShowReset" };
inline const juce::Identifier primaryColour{ "primaryColour" };
inline const juce::Identifier secondaryColour{ "secondaryColour" };
// (canvas adds and factories: add here)

// Design canvas: deleting, duplicating, copying and pasting.
inline const juce::Identifier Clipboard{ "Clipboard" };
// A bare word that says nothing about what is counted; the prefixed names such as layerIndex or
// presetIndex are separate properties.
inline const juce::Identifier index{ "index" };
// (canvas editing: add here)

// Design canvas: mouse, keys and painting.
// (canvas interaction: add here)

// Design canvas: drops. The drag descriptions the browsers hand over, and a template's root.
inline const juce::Identifier Template{ "Template" };
inline const juce::Identifier source{ "source" };
inline const juce::Identifier templateFile{ "templateFile" };
// isGranularVisualNode() asks for both "componentID" and "componentId"; this constant stands for
// the second spelling only.
inline const juce::Identifier componentId{ "componentId" };
// isGranularVisualNode() spells this name, like the others it reads, as a literal. Changing the
// text here would not reach that test, so both places have to change together.
inline const juce::Identifier componentType{ "componentType" };
inline const juce::Identifier linkedParameter{ "linkedParameter" };
inline const juce::Identifier category{ "category" };
inline const juce::Identifier moduleId{ "moduleId" };
// Equal to the node type COMPONENTS except for case, and so a different identifier.
inline const juce::Identifier components{ "components" };
inline const juce::Identifier hasContainer{ "hasContainer" };
// The granular test reads "assetType", which is another text, so a value stored under assetKind
// does not mark a node as a granular display.
inline const juce::Identifier assetKind{ "assetKind" };
inline const juce::Identifier componentAction{ "componentAction" };
inline const juce::Identifier file{ "file" };
inline const juce::Identifier componentHint{ "componentHint" };
// (canvas drops: add here)

// Design canvas: templates.
inline const juce::Identifier version{ "version" };
// (canvas templates: add here)

// Design canvas: the visual EQ design.
inline const juce::Identifier type{ "type" };
// (canvas visual EQ design: add here)

// Connect mode: the id a control takes part in module connections under, and the macro flag.
inline const juce::Identifier connectionComponentID{ "connectionComponentID" };
inline const juce::Identifier isMacroControl{ "isMacroControl" };
inline const juce::Identifier slewMs{ "slewMs" };
// The macro builder's hint while a macro has no targets.
inline const juce::Identifier macroBuilderHint{ "macroBuilderHint" };
// The synth editor's string id of a layer ("layer_" + n), beside the model's numeric layerID.
inline const juce::Identifier layerId{ "layerId" };
} // namespace IDs
