#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class GUIRenderer;

/**
    The renderer's loaders for the displays that follow the sound (level, VU and MIDI meters,
    the spectrum analyzer), the playing surfaces (keyboard, drum pad) and the passive pieces
    (vendor button, static image). Each appends what it makes to the renderer's owned list and
    registers and places it there; the renderer owns everything, this class only decides.

    Message thread only.
*/
class RendererMeterLoaders
{
public:
    explicit RendererMeterLoaders (GUIRenderer& renderer);
    ~RendererMeterLoaders();

    /** Creates the control of a node of one of this class's types (compared exactly) and
        returns true; false for every other type. */
    bool load (const juce::ValueTree& node);

    void loadMeter (const juce::ValueTree& node);
    void loadVUMeter (const juce::ValueTree& node);
    void loadMidiMeter (const juce::ValueTree& node);
    void loadAnalyzer (const juce::ValueTree& node);
    void loadKeyboard (const juce::ValueTree& node);
    void loadDrumPad (const juce::ValueTree& node);
    void loadVendorButton (const juce::ValueTree& node);
    void loadStaticImage (const juce::ValueTree& node);

    /** Writes every analyzer's display values from the louder output channel and repaints it. */
    void animateAnalyzers();

    /** Display value i of the analyzers at a time in seconds and an output level in dB: a wave of
        eight periods across the display, one period per second, scaled by the level. */
    static float analyzerValue (int index, double seconds, float levelDb);

    /** The keyboard's key width in pixels for the node's keyWidth (0..1). */
    static float keyWidthFor (double keyWidth);

    /** The keyboard's available range for the node's start and end notes. */
    static juce::Range<int> keyRangeFor (double start, double end);

private:
    GUIRenderer& renderer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RendererMeterLoaders)
};
