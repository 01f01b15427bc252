#pragma once

#include <GUI/DesignWrapper.h>

/**
    The designer's stand-in for a preset or expansion browser (an ASSETBROWSER node): a framed
    area with the browser's name, moved, resized, duplicated and removed like every design.
    The browser's own content comes with the presets and expansions (a later issue).
*/
class KExpansionBrowserDesign : public DesignWrapper
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** The user chose "Duplicate". */
        virtual void duplicateRequested (int /*compIndex*/) {}
    };

    explicit KExpansionBrowserDesign (const juce::ValueTree& browserNode);
    ~KExpansionBrowserDesign() override;

    /** Live in preview and test mode: the browser would take the mouse itself. */
    void setInteractive (bool shouldBeInteractive);
    bool isInteractive() const noexcept { return interactive; }

    void addListener (Listener* l) { listeners.addIfNotAlreadyThere (l); }
    void removeListener (Listener* l) { listeners.removeAllInstancesOf (l); }

    void paint (juce::Graphics&) override;

protected:
    juce::PopupMenu createContextMenu() override;
    void requestDuplicate() override;

private:
    juce::Array<Listener*> listeners;
    bool interactive = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KExpansionBrowserDesign)
};
