#pragma once

#include "GUI/DesignWrapper.h"
#include "GUI/KSpectrumAnalyzer.h"

/**
    The designer wrapper of an ANALYZER node. It builds the inner KSpectrumAnalyzer and,
    while the canvas is in preview or test mode, copies the engine's output spectrum into
    it about 30 times a second; otherwise the display shows its idle line.
*/
class KSpectrumAnalyzerDesign : public DesignWrapper, public juce::Timer
{
public:
    /** Implemented by the canvas. */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** The user asked for a copy of the analyzer. */
        virtual void duplicateSpectrumAnalyzer (int compIndex) = 0;
    };

    /**
        The engine's output spectrum. The audio thread writes the bins and then sets the
        ready mark; the design reads the bins on the message thread without a lock and
        clears the mark, so one copy may mix bins of two successive transforms.
    */
    class Spectrum
    {
    public:
        virtual ~Spectrum() = default;

        /** True once a transform has been written that nobody has copied yet. */
        virtual bool isReady() const = 0;

        /** Clears the ready mark after a copy. */
        virtual void clearReady() = 0;

        /** The transform length N; the spectrum holds N / 2 bins. */
        virtual int getFFTSize() const = 0;

        /** The value of a bin in decibels, for a bin in 0..N / 2 - 1. Must not block. */
        virtual float getBinValue (int bin) const = 0;

        /** The lowest decibel value the spectrum holds. */
        virtual float getFloorValue() const = 0;
    };

    /** Implemented by the application's main component: it gives the output spectrum of
        its engine wrapper. The design finds it among its parent components. */
    class SpectrumOwner
    {
    public:
        virtual ~SpectrumOwner() = default;

        /** The engine wrapper's spectrum; nullptr while there is no engine wrapper. */
        virtual Spectrum* getOutputSpectrum() = 0;
    };

    /** Listens to the node and builds the menu; the canvas calls updateAnalyzer() right after. */
    explicit KSpectrumAnalyzerDesign (const juce::ValueTree& analyzerNode);
    ~KSpectrumAnalyzerDesign() override;

    /** Builds a fresh display from the node (flat at the bottom while active, idle
        otherwise) and starts the copying timer exactly while active. */
    void updateAnalyzer();

    /** Stores the preview mode and rebuilds. */
    void setLiveMode (bool shouldBeInPreview) override;

    /** Stores the test mode and rebuilds. */
    void setTestMode (bool shouldBeInTestMode) override;

    /** Preview or test mode is on. */
    bool isActive() const noexcept { return previewMode || testMode; }
    bool isPreviewMode() const noexcept { return previewMode; }

    /** Puts bgColor and freqColor (ARGB hex; empty: transparent black) into the display. */
    void applyColours();

    /** Writes analyzerIndex without undo. */
    void setAnalyzerIndex (int index);

    /** Copies a ready spectrum of the owner's engine into the display and clears its
        ready mark; nothing while inactive, without a display, owner, engine or new spectrum. */
    void copySpectrum();

    /** The inner display; nullptr before the first update. */
    KSpectrumAnalyzer* getAnalyzer() const noexcept { return analyzer; }

    void addListener (Listener* l) { listeners.add (l); }
    void removeListener (Listener* l) { listeners.remove (l); }

    void paint (juce::Graphics& g) override;
    void timerCallback() override;

    /** How often the spectrum is copied while active. */
    static constexpr int copiesPerSecond = 30;

private:
    juce::PopupMenu createContextMenu() override;
    void requestDuplicate() override;
    void nodePropertyChanged (const juce::Identifier& property) override;

    static Settings makeSettings();

    bool previewMode = false;
    KSpectrumAnalyzer* analyzer = nullptr;
    juce::ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KSpectrumAnalyzerDesign)
};
