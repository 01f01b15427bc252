#pragma once

#include "GUI/DesignWrapper.h"
#include "GUI/KDropDown.h"

#include <vector>

/**
    The designer wrapper of a PanelSwitcher node, the "Dropdown+": a drop-down whose
    entries name panel containers (by panelId or title), with an optional category title
    above it. While the designer previews or tests the layout, choosing an entry shows
    that container and hides the others the switcher lists.

    The wrapper writes its geometry into the node and never sets its own bounds: the
    canvas places it from the node.
*/
class KPanelSwitcherDesign : public DesignWrapper
{
public:
    /** Implemented by the canvas. */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** The user chose "Duplicate Dropdown+". */
        virtual void duplicateRequested (int /*compIndex*/) {}

        /** Part of every design listener; a switcher's move sends no drag notification. */
        virtual void componentDragged (int /*compIndex*/, juce::Point<int> /*delta*/, bool /*commandDown*/) {}
    };

    /** One heading or one name of the entry list. */
    struct PanelEntry
    {
        juce::String name;  ///< the panel reference; empty for a heading
        juce::String label; ///< what the drop-down shows; the category for a heading
        bool isHeading = false;
        int nameIndex = -1; ///< position in the names list; -1 for a heading
    };

    static constexpr int defaultWidth = 160;
    static constexpr int defaultHeight = 46;
    static constexpr int titleStripHeight = 18;

    /** Shown, unselected, while the switcher lists no panel. */
    static const juce::String placeholderItem;

    /** The menu result that opens the manager dialog. */
    static constexpr int managerResult = 3;

    /** Listens to the node and builds the drop-down. */
    explicit KPanelSwitcherDesign (const juce::ValueTree& switcherNode);
    ~KPanelSwitcherDesign() override;

    /** Rebuilds the inner drop-down from the node and writes missing sizes (undoable). */
    void updateSwitcher();

    /** The drop-down takes clicks exactly while live or in test mode; the wrapper's own
        mouse handling stays on. */
    void setLiveMode (bool shouldBeLive) override;
    void setTestMode (bool shouldBeInTestMode) override;

    /** Fills both lists from panelGroups (when not empty) or panelNames and panelLabels;
        clears them first. */
    static void parsePanelEntries (const juce::ValueTree& switcherNode, juce::StringArray& names,
                                   std::vector<PanelEntry>& entries);

    /** Clamps the rectangle into the parent as the current resize zone says and writes
        x, y, w, h through the undo manager; the canvas moves the wrapper. */
    void writeBoundsToNode (juce::Rectangle<int> bounds) { setBoundsFromRect (bounds); }

    void handleMenuResult (int result) override;

    void addListener (Listener* l) { listeners.add (l); }
    void removeListener (Listener* l) { listeners.remove (l); }

    KDropDown* getDropDown() const noexcept { return dropDown; }
    const juce::String& getCategoryTitle() const noexcept { return categoryTitle; }

    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void parentHierarchyChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;

protected:
    juce::PopupMenu createContextMenu() override;
    void requestDuplicate() override;
    void nodePropertyChanged (const juce::Identifier& property) override;

private:
    static Settings makeSettings();
    void openManager();
    void applyZoneCursor();
    void applyDropDownClicks();

    juce::String categoryTitle;
    KDropDown* dropDown = nullptr; // owned as the runtime control
    bool attached = false;
    juce::ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KPanelSwitcherDesign)
};
