#pragma once

#include "Expansions/AppPresetBrowser.h"

#include <GUI/DesignWrapper.h>
#include <Parameters/ExpansionManager.h>

/**
    The designer's preset or expansion browser (an ASSETBROWSER node): a framed area with the
    browser's name, moved, resized, duplicated and removed like every design.

    In expansion mode it lists the expansions of its own manager as cards, one per row, as many
    as fit; in preset mode, on a canvas inside an instrument owner, it hosts a live preset
    browser of the open instrument (elsewhere its placeholder shows).

    Unlike most designs it places itself: it takes its bounds from the node's x, y, w, h at
    construction and whenever they change.
*/
class AppDialogs;

class KExpansionBrowserDesign : public DesignWrapper,
                                private juce::ScrollBar::Listener,
                                private ExpansionManager::Listener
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

    /** Implemented by the application's main component: the instrument the preset mode
        browses. The design finds it among the canvas's parents. */
    class InstrumentOwner
    {
    public:
        virtual ~InstrumentOwner() = default;

        /** nullptr while there is no engine. */
        virtual InstrumentParameters* getBrowsedInstrument() = 0;
        /** Where the hosted browser asks for new category and folder names; may be null. */
        virtual AppDialogs* getBrowserDialogs() { return nullptr; }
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

    /** The folder the program's expansions are read from, searched from the given folder: the
        first "Expansions" or "Assets/Expansions" in it or up to six of its parents, else the
        user's expansions folder. */
    static juce::File findExpansionsFolder (const juce::File& startFolder);

    /** Points the own manager at another folder and rescans it. */
    void setExpansionsFolder (const juce::File& folder);
    const ExpansionManager& getExpansionManager() const noexcept { return expansions; }

    int getNumCards() const noexcept { return cards.size(); }
    juce::TextButton* getCard (int index) const noexcept { return cards[index]; }
    const juce::ScrollBar& getScrollBar() const noexcept { return scrollBar; }
    int getFirstVisibleCard() const noexcept { return firstVisibleCard; }
    /** The hosted preset browser; none until preset mode is laid out inside an owner. */
    AppPresetBrowser* getPresetBrowser() const noexcept { return presetBrowser.get(); }

    static constexpr int cardRowHeight = 40;

    void paint (juce::Graphics&) override;
    void resized() override;

protected:
    juce::PopupMenu createContextMenu() override;
    void requestDuplicate() override;
    void nodePropertyChanged (const juce::Identifier& property) override;

private:
    static Settings makeSettings();
    void applyBoundsFromNode();
    void applyOpacityFromNode();
    void rebuildContent();
    void updatePresetBrowser();
    void parentHierarchyChanged() override;
    void layoutCards (juce::Rectangle<int> area);

    void scrollBarMoved (juce::ScrollBar*, double newRangeStart) override;
    void expansionsChanged() override;

    juce::ListenerList<Listener> listeners;
    bool interactive = false;

    ExpansionManager expansions;
    juce::OwnedArray<juce::TextButton> cards;
    juce::ScrollBar scrollBar{ true };
    int firstVisibleCard = 0;
    std::unique_ptr<AppPresetBrowser> presetBrowser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KExpansionBrowserDesign)
};
