#pragma once

#include <DSP/GraphicEQ.h>
#include <DSP/ParametricEQ.h>
#include <GUI/VisualEQComponentGL.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class EffectsProcessor;

/**
    The designer's stand-in for one VisualEQ node of the GUI tree: it places an EQ display on
    the canvas, lets the author select, move and resize it, toggles the display's options from
    its menu and keeps the node's ParametricEQ bands in step with edits made on the display.

    While locked (the canvas is in preview or test mode) the display takes the mouse, so bands
    are dragged and added there; unlocked, the design takes every click.

    The display edits a message-thread copy of the engine's bands; each edit reaches the engine
    through the selected preset's visual EQ state, which the effects processor parses and hands
    to the audio thread. While a processor is attached the copy follows the bands the engine
    runs, however they changed (an FX dock edit, an undo, another preset).
*/
class VisualEQDesign : public juce::Component, public juce::ValueTree::Listener, private juce::Timer
{
public:
    /** Told about the design's requests the canvas carries out. */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** "Duplicate Visual EQ" was chosen for the component with this compIndex. */
        virtual void duplicateRequested (int compIndex) = 0;
    };

    /** The menu results. */
    enum MenuResult
    {
        duplicateResult = 1,
        removeResult = 2,
        toggleOpenGLResult = 3,
        toggleSpectrumResult = 4,
        toggleSpectrogramResult = 5,
        toggleGlowResult = 6,
        toggleGradientResult = 7,
        parametricModeResult = 8,
        graphicModeResult = 9,
        bothModesResult = 10
    };

    static constexpr int minimumWidth = 100;
    static constexpr int minimumHeight = 80;
    static constexpr int resizeBorder = 5;

    /** Listens to the node and builds the menu; updateVisualEQ creates the display. */
    explicit VisualEQDesign (const juce::ValueTree& visualEQNode);
    ~VisualEQDesign() override;

    /** Creates the display on the first call (with the node's bounds), then sets the mouse
        interception by the locked flag, points the display at the processor and applies the
        node's settings. */
    void updateVisualEQ();

    /** Remembers the processor and, with a display, shows its bands and spectra. May be
        called again at any time; nullptr detaches. */
    void attachProcessorSource (EffectsProcessor* processor);

    /** With a display and a processor: copies the engine's bands into the display when they
        changed since the last copy; true when it did. The design's timer calls it. */
    bool followEngineBands();

    /** Copies the node's display options into the display, then its colours. */
    void applySettings();

    /** Copies the node's colours into the display; an empty one gives the display's own. */
    void applyColours();

    /** Locked: the display takes the clicks; unlocked: the design does. */
    void setLocked (bool shouldBeLocked);
    bool isLocked() const noexcept { return locked; }

    /** Keeps the rectangle inside the parent, at least 100 x 80, writes it to the node
        (without undo) and applies it. */
    void setBoundsFromDrag (juce::Rectangle<int> bounds);

    /** Carries out a menu result; 0 does nothing. The design may be gone afterwards. */
    void handleMenuResult (int result, int compIndex);

    /** The menu, built once. */
    const juce::PopupMenu& getContextMenu() const noexcept { return contextMenu; }

    void addListener (Listener* listener) { listeners.add (listener); }
    void removeListener (Listener* listener) { listeners.remove (listener); }

    /** The VisualEQ node (the very tree object). */
    const juce::ValueTree& getNode() const noexcept { return node; }

    /** The display, or nullptr before updateVisualEQ. */
    Kavrino::GUI::VisualEQComponentGL* getDisplay() const noexcept { return display.get(); }

    /** The processor last attached, or nullptr. */
    EffectsProcessor* getProcessor() const noexcept { return processor; }

    /** The edge flags under the pointer (1 left, 2 top, 4 right, 8 bottom). */
    int getHoverEdges() const noexcept { return hoverEdges; }

    //==============================================================================
    /** @internal */
    void mouseMove (const juce::MouseEvent&) override;
    /** @internal */
    void mouseEnter (const juce::MouseEvent&) override;
    /** @internal */
    void mouseExit (const juce::MouseEvent&) override;
    /** @internal */
    void mouseDown (const juce::MouseEvent&) override;
    /** @internal */
    void mouseDrag (const juce::MouseEvent&) override;
    /** @internal */
    void paint (juce::Graphics&) override;
    /** @internal */
    void paintOverChildren (juce::Graphics&) override;
    /** @internal */
    void resized() override;
    /** @internal */
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

private:
    void buildContextMenu();
    void updateHoverEdges (const juce::MouseEvent&);
    void applyInterception();
    void showDisplaySources();

    void timerCallback() override;

    void bandChanged (int bandIndex, Kavrino::DSP::EQBandParameters parameters);
    void addBandRequested (juce::Point<float> frequencyAndGain);

    /** Writes a band into the selected preset's visual EQ state, from which the engine takes
        it; false when there is no selected preset or the index is beyond the engine's bands. */
    bool handBandToEngine (int bandIndex, const Kavrino::DSP::EQBandParameters& parameters);

    /** Number of bands the engine will run after handing over, or -1 without a selected preset. */
    int getEngineBandCount() const;

    juce::ValueTree node;
    juce::ValueTree parentTree;
    std::unique_ptr<Kavrino::GUI::VisualEQComponentGL> display;
    Kavrino::GUI::VisualEQDisplaySettings ownColours; // the display's colours before the node's
    juce::PopupMenu contextMenu;
    juce::ListenerList<Listener> listeners;
    bool locked = false;
    bool hovered = false;
    EffectsProcessor* processor = nullptr;
    juce::Rectangle<int> pressBounds;
    juce::Point<int> pressPosition;
    int hoverEdges = 0;
    juce::LookAndFeel_V4 lookAndFeel;

    // The display edits these on the message thread; the engine's own modules belong to the
    // audio thread and are only read through their snapshots. The destructor drops the
    // display before them.
    Kavrino::DSP::ParametricEQ bandModel;
    Kavrino::DSP::GraphicEQ graphicModel;

    // The engine's bands as last copied: a change of them, not of the copy, brings a new copy,
    // so the display's own edits are not undone between two engine changes.
    Kavrino::DSP::ParametricEQ::BandList copiedParametric;
    Kavrino::DSP::GraphicEQ::BandValueList copiedGraphic;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VisualEQDesign)
};
