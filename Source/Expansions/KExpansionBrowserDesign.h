#pragma once

#include <GUI/DesignWrapper.h>

/**
    The designer's stand-in for a preset or expansion browser (an ASSETBROWSER node): a framed
    area with the browser's name, moved, resized, duplicated and removed like every design.
    The browser's own content comes with the presets and expansions (a later issue).

    Unlike most designs it places itself: it takes its bounds from the node's x, y, w, h at
    construction and whenever they change.
*/
class KExpansionBrowserDesign : public DesignWrapper
{
public:
    /** Implemented by the canvas. */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** The user chose "Duplicate". */
        virtual void duplicateRequested (int /*compIndex*/) {}
    };

    /** The undo step of "Remove", in both modes. */
    static const juce::String removalUndoName;

    explicit KExpansionBrowserDesign (const juce::ValueTree& browserNode);
    ~KExpansionBrowserDesign() override;

    /** Live in preview and test mode: the browser's content takes the mouse itself. */
    void setInteractive (bool shouldBeInteractive);
    bool isInteractive() const noexcept { return interactive; }

    /** True when the node's browserMode (default "expansion") is "preset". */
    bool isPresetMode() const;

    /** "Preset Browser" or "Expansion Browser", by the node's mode. */
    juce::String getBrowserTitle() const;

    /** The title a node of that mode goes by. */
    static juce::String getBrowserTitle (const juce::ValueTree& browserNode);

    void addListener (Listener* l) { listeners.add (l); }
    void removeListener (Listener* l) { listeners.remove (l); }

    void paint (juce::Graphics&) override;

protected:
    juce::PopupMenu createContextMenu() override;
    void requestDuplicate() override;
    void nodePropertyChanged (const juce::Identifier& property) override;

private:
    static Settings makeSettings();
    void applyBoundsFromNode();

    juce::ListenerList<Listener> listeners;
    bool interactive = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KExpansionBrowserDesign)
};
