/*
 * Turns layout nodes into display and playing components. load picks a loader by node type; the
 * loader reads the node's properties, puts defaults in for absent ones, and hands the new
 * component to the renderer to own, register and attach. Level meters keep a callback into the
 * processor, while the MIDI meter, keyboard and drum pad share its keyboard state. Analyzers are
 * also entered in a renderer list that animateAnalyzers walks; their picture is computed from the
 * output level and the clock, not from a frequency analysis.
 */
#include "RendererMeterLoaders.h"

#include "ExportedPluginProcessor.h"
#include "GUI/GuiLayoutTree.h"
#include "GUI/KDrumPad.h"
#include "GUI/KKeyboard.h"
#include "GUI/KMeter.h"
#include "GUI/KMidiMeter.h"
#include "GUI/KSpectrumAnalyzer.h"
#include "GUI/KStaticImage.h"
#include "GUI/KVUMeter.h"
#include "GUI/KVendorButton.h"
#include "GUIRenderer.h"
#include "Parameters/Identifiers.h"

#include <cmath>

namespace
{
// A node without opacity is fully opaque, and values outside 0..1 are clamped: 1.5 gives 1.
float rendererMeterLoadersOpacity (const juce::ValueTree& node)
{
    return juce::jlimit (0.0f, 1.0f, (float) node.getProperty (IDs::opacity, 1.0));
}
} // namespace

RendererMeterLoaders::RendererMeterLoaders (GUIRenderer& r)
    : renderer (r)
{
}

RendererMeterLoaders::~RendererMeterLoaders() = default;

bool RendererMeterLoaders::load (const juce::ValueTree& node)
{
    const auto& type = node.getType();

    if (type == IDs::METER)
        loadMeter (node);
    else if (type == IDs::VUMETER)
        loadVUMeter (node);
    else if (type == IDs::MIDIMETER)
        loadMidiMeter (node);
    else if (type == IDs::ANALYZER)
        loadAnalyzer (node);
    else if (type == IDs::KEYBOARD || type.toString() == "Keyboard")
        loadKeyboard (node);
    else if (type == IDs::DRUMPAD)
        loadDrumPad (node);
    else if (type == IDs::VENDORBUTTON)
        loadVendorButton (node);
    else if (type == IDs::STATICIMAGE)
        loadStaticImage (node);
    else
        return false;

    // True means the type was recognised, not that a component exists: a METER without both images
    // and a STATICIMAGE without a valid picture also end here.
    return true;
}

void RendererMeterLoaders::loadMeter (const juce::ValueTree& node)
{
    auto& processor = renderer.processor;
    const auto* on = processor.findImage (node.getProperty (IDs::onImageName).toString());
    const auto* off = processor.findImage (node.getProperty (IDs::offImageName).toString());

    // Half a meter would mislead; without both images there is none.
    if (on == nullptr || off == nullptr)
        return;

    // The source name goes to the processor as written: "R Out" is the right channel, all else the left.
    const auto source = node.getProperty (IDs::linkID).toString();
    // The callback runs long after this method returns, so it holds its own copy of the source
    // name. The processor is held by reference and has to outlive the meter.
    auto* meter = renderer.own (new KMeter (
        [&processor, source] { return processor.getOutputMeterLevel (source); }, off->image, on->image,
        (float) node.getProperty (IDs::minReading, -60.0), (float) node.getProperty (IDs::maxReading, 12.0),
        false, rendererMeterLoadersOpacity (node)));

    renderer.registerComponent (meter, node);
    renderer.attachToParent (meter, node);
}

void RendererMeterLoaders::loadVUMeter (const juce::ValueTree& node)
{
    auto& processor = renderer.processor;
    const auto* strip = processor.findImage (node.getProperty (IDs::stripImageName).toString());
    if (strip == nullptr || ! strip->image.isValid())
        return;

    const auto source = node.getProperty (IDs::linkID, "L Out").toString();
    // Without a frameHeight the whole strip counts as one frame. A node that names no source reads
    // the left output.
    auto* meter = renderer.own (new KVUMeter (
        [&processor, source] { return processor.getOutputMeterLevel (source); }, strip->image,
        (int) node.getProperty (IDs::frameHeight, strip->image.getHeight()),
        (float) node.getProperty (IDs::minReading, -60.0), (float) node.getProperty (IDs::maxReading, 12.0),
        false, rendererMeterLoadersOpacity (node)));

    renderer.registerComponent (meter, node);
    renderer.attachToParent (meter, node);
}

void RendererMeterLoaders::loadMidiMeter (const juce::ValueTree& node)
{
    auto& processor = renderer.processor;
    const auto on = findNodeImage (processor, node, IDs::onImageName, IDs::onImagePath);
    const auto off = findNodeImage (processor, node, IDs::offImageName, IDs::offImagePath);

    // Unlike the level meter, this one is created even when an image was not found. It gets the
    // processor's keyboard state instead of a level callback.
    auto* meter = renderer.own (
        new KMidiMeter (processor.getKeyboardState(), on, off, false, rendererMeterLoadersOpacity (node)));

    renderer.registerComponent (meter, node);
    renderer.attachToParent (meter, node);
}

void RendererMeterLoaders::loadAnalyzer (const juce::ValueTree& node)
{
    auto* analyzer = renderer.own (new KSpectrumAnalyzer());
    // The list holds plain pointers beside the owned component. Without this entry
    // animateAnalyzers would not reach the analyzer, and an entry left behind after the component
    // is deleted would dangle.
    renderer.analyzers.push_back (analyzer);

    analyzer->setBackgroundColour (readColourProperty (node, IDs::bgColor, juce::Colour (0xaa05080c)));
    analyzer->setLineColour (readColourProperty (node, IDs::freqColor, juce::Colour (0xff26d9ff)));
    analyzer->setAlpha (rendererMeterLoadersOpacity (node));

    renderer.registerComponent (analyzer, node);
    renderer.attachToParent (analyzer, node);
}

float RendererMeterLoaders::keyWidthFor (double keyWidth)
{
    // Maps 0..1 linearly to 5..100 pixels after clamping: the default 0.35 gives 5 + 33.25 =
    // 38.25.
    return (float) (5.0 + 95.0 * juce::jlimit (0.0, 1.0, keyWidth));
}

juce::Range<int> RendererMeterLoaders::keyRangeFor (double start, double end)
{
    // The start stops at 126 so that a higher end note still fits below 128. An end at or below
    // the start is raised to one above it: 60 and 60 give 60..61, and 80 and 40 give 80..81. The
    // end is itself a playable note here, although juce::Range normally excludes its end.
    const auto lowest = juce::jlimit (0, 126, juce::roundToInt (start));
    const auto highest = juce::jlimit (lowest + 1, 127, juce::roundToInt (end));
    return { lowest, highest };
}

void RendererMeterLoaders::loadKeyboard (const juce::ValueTree& node)
{
    auto* keyboard = renderer.own (new KKeyboard (renderer.processor.getKeyboardState()));

    keyboard->setKeyWidth (keyWidthFor (node.getProperty (IDs::keyWidth, 0.35)));
    const auto range =
        keyRangeFor (node.getProperty (IDs::keyRangeStart, 24), node.getProperty (IDs::keyRangeEnd, 108));
    keyboard->setAvailableRange (range.getStart(), range.getEnd());
    keyboard->setInterceptsMouseClicks (true, true);

    using Ids = juce::MidiKeyboardComponent::ColourIds;
    keyboard->setColour (Ids::whiteNoteColourId,
                         readColourProperty (node, IDs::whiteNoteColor, juce::Colour (0xffffffff)));
    keyboard->setColour (Ids::blackNoteColourId,
                         readColourProperty (node, IDs::blackNoteColor, juce::Colour (0xff000000)));
    keyboard->setColour (Ids::keySeparatorLineColourId,
                         readColourProperty (node, IDs::lineColor, juce::Colour (0x6637d7ff)));
    keyboard->setColour (Ids::mouseOverKeyOverlayColourId,
                         readColourProperty (node, IDs::keyOverColor, juce::Colour (0x6637d7ff)));
    keyboard->setColour (Ids::keyDownOverlayColourId,
                         readColourProperty (node, IDs::keyDownColor, juce::Colour (0xff37d7ff)));

    renderer.registerComponent (keyboard, node);
    renderer.attachToParent (keyboard, node);
}

void RendererMeterLoaders::loadDrumPad (const juce::ValueTree& node)
{
    auto& processor = renderer.processor;
    const auto image = findNodeImage (processor, node, IDs::drumImageName, IDs::drumImagePath);
    // MIDI notes run from 0 to 127. The clamped number goes both to the pad and to drumPadNotes,
    // so the two agree.
    const auto note = juce::jlimit (0, 127, (int) node.getProperty (IDs::midiNote, 36));

    auto* pad = renderer.own (new KDrumPad (
        processor.getKeyboardState(), image,
        readColourProperty (node, IDs::drumPadOffColor, juce::Colour (0xff000000)),
        readColourProperty (node, IDs::drumPadOnColor, juce::Colour (0xffff00ff)),
        rendererMeterLoadersOpacity (node), (bool) node.getProperty (IDs::colorizeDrumPad, true), note));
    // In the plug-in the pad lights with its note, whoever plays it.
    pad->setShowPressState (false);
    renderer.drumPadNotes[pad] = note;

    renderer.registerComponent (pad, node);
    renderer.attachToParent (pad, node);
}

void RendererMeterLoaders::loadVendorButton (const juce::ValueTree& node)
{
    // No click handler: in the plug-in the button only shows its text and tooltip.
    auto* button = renderer.own (new KVendorButton());

    renderer.registerComponent (button, node);
    renderer.attachToParent (button, node);
}

void RendererMeterLoaders::loadStaticImage (const juce::ValueTree& node)
{
    auto image = findNodeImage (renderer.processor, node, IDs::staticImageName, IDs::staticImagePath);
    // An absent picture yields no component, and the check comes before any pixel work.
    if (! image.isValid())
        return;

    // A juce::Image shares its pixels with its copies, so recolouring without createCopy would
    // change every other user of the same picture.
    image = image.createCopy(); // the processor's image list stays as loaded
    if ((bool) node.getProperty (IDs::hueSaturationOn, false))
        applyHueSaturation (image, (float) node.getProperty (IDs::hue, 0.0),
                            (float) node.getProperty (IDs::saturation, 0.0),
                            (float) node.getProperty (IDs::lightness, 0.0));

    auto* picture = renderer.own (new KStaticImage (image));
    // Clicks pass through the picture to whatever lies behind it.
    picture->setInterceptsMouseClicks (false, false);

    renderer.registerComponent (picture, node);
    renderer.attachToParent (picture, node);
}

float RendererMeterLoaders::analyzerValue (int index, double seconds, float levelDb)
{
    // Maps -72..0 dB to a gain of 0..1, so -36 dB gives 0.5; quieter and louder levels are
    // clamped.
    const auto gain = juce::jlimit (0.0, 1.0, ((double) levelDb + 72.0) / 72.0);
    // The wave repeats once a second, so the fraction of the second is enough, and it keeps the
    // sine's argument small however long the clock has run.
    const auto t = seconds - std::floor (seconds);
    const auto wave = std::sin (juce::MathConstants<double>::twoPi * (8.0 * index / 511.0 + t)) * 0.5 + 0.5;
    // The wave is squeezed into 0.25..1 before the gain, and the result does not fall below 0.02,
    // so silence still leaves a thin line. Index 0 at a whole second has a wave of 0.5, hence
    // 0.625, and at -36 dB 0.3125.
    return (float) juce::jlimit (0.02, 1.0, (wave * 0.75 + 0.25) * gain);
}

void RendererMeterLoaders::animateAnalyzers()
{
    if (renderer.analyzers.empty())
        return;

    const auto& processor = renderer.processor;
    const auto level =
        juce::jmax (processor.getOutputMeterLevel ("R Out"), processor.getOutputMeterLevel ("L Out"));
    // Level and time are read once before the loop, so several analyzers show the same picture in
    // the same step.
    const auto seconds = juce::Time::getMillisecondCounterHiRes() * 0.001;

    for (auto* component : renderer.analyzers)
    {
        if (auto* analyzer = dynamic_cast<KSpectrumAnalyzer*> (component))
        {
            for (int i = 0; i < KSpectrumAnalyzer::numLevels; ++i)
                analyzer->setLevel (i, analyzerValue (i, seconds, level));
            analyzer->repaint();
        }
    }
}
