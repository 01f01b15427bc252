#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class AppDialogs;

/** One row of the sample list: the sample's position and name, whether it is selected, and its
    right-click menu. It holds no instrument state; every gesture goes to its listeners. */
class SampleInfo : public juce::Component
{
public:
    /** Told about the row's gestures; every call carries the row's index. */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        virtual void rowClicked (int index) = 0;
        virtual void rowCtrlClicked (int index) = 0;
        virtual void rowShiftClicked (int index) = 0;
        virtual void removeRequested (int index) = 0;
        virtual void moveNoteRangeUpRequested (int index) = 0;
        virtual void moveNoteRangeDownRequested (int index) = 0;
        virtual void moveVelocityRangeUpRequested (int index) = 0;
        virtual void moveVelocityRangeDownRequested (int index) = 0;
        virtual void copySettingsRequested (int index) = 0;
        virtual void pasteSettingsRequested (int index) = 0;
        virtual void resetRequested (int index) = 0;
        virtual void previewRequested (int index) = 0;
    };

    /** The ids of the row menu's items. */
    enum MenuItem
    {
        moveNoteRangeUpItem = 1,
        moveNoteRangeDownItem,
        moveVelocityRangeUpItem,
        moveVelocityRangeDownItem,
        previewItem,
        removeItem,
        copySettingsItem,
        pasteSettingsItem,
        resetItem
    };

    SampleInfo (int rowIndex, const juce::String& sampleName);

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    /** Fills the row menu; called once, when the row is made. */
    void buildContextMenu();

    const juce::PopupMenu& getMenu() const noexcept { return menu; }

    /** Sends the operation of a chosen menu item; 0 (a dismissed menu) and unknown ids send nothing. */
    void handleMenuResult (int itemId);

    /** The menu is shown through these dialogs; without them it is shown directly. */
    void setDialogs (AppDialogs* dialogsToUse) noexcept { dialogs = dialogsToUse; }

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    juce::String name;
    int index;
    bool selected = false;

private:
    void send (void (Listener::*operation) (int));
    void showMenu();

    juce::Array<Listener*> listeners;
    juce::PopupMenu menu;
    AppDialogs* dialogs = nullptr;
    bool draggingLasso = false; // a drag started here was handed to the parent's lasso

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SampleInfo)
};

/**
    The rows of the mapping page's current layer under a header: one 30-pixel row per name it is
    given, a right-click menu per row and a lasso selection. It turns every gesture into a call of
    its Listener (the page), which decides what the gesture does. Message thread only.
*/
class SampleList : public juce::Component, private SampleInfo::Listener
{
public:
    /** Receives every row gesture (the mapping page); indices are sample indices of its layer. */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        virtual void sampleRowClicked (int sampleIndex) = 0;
        virtual void removeSampleRequested (int sampleIndex) = 0;
        virtual void moveSampleUpRequested (int sampleIndex) = 0;
        virtual void moveSampleDownRequested (int sampleIndex) = 0;
        virtual void copySampleSettingsRequested (int sampleIndex) = 0;
        virtual void pasteSampleSettingsRequested (int sampleIndex) = 0;
        virtual void resetSampleRequested (int sampleIndex) = 0;
        virtual void sampleRowToggled (int sampleIndex) = 0;
        virtual void sampleRangeRequested (int sampleIndex) = 0;
        virtual void samplesLassoed (const std::vector<int>& sampleIndices, bool addToSelection) = 0;
    };

    /** The area of the rows, viewed by the list's viewport; its gestures drive the lasso. */
    class SampleContainer : public juce::Component
    {
    public:
        explicit SampleContainer (SampleList& owner);

        void mouseDown (const juce::MouseEvent& e) override;
        void mouseDrag (const juce::MouseEvent& e) override;
        void mouseUp (const juce::MouseEvent& e) override;
        void paintOverChildren (juce::Graphics& g) override;

    private:
        SampleList& list;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SampleContainer)
    };

    static constexpr int rowHeight = 30;

    SampleList();
    ~SampleList() override;

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    /** Replaces the rows by one unselected row per name, in order. */
    void setSamples (const juce::StringArray& names);

    int getNumRows() const noexcept { return rows.size(); }

    /** The row at an index, or null. */
    SampleInfo* getRow (int index) const noexcept { return rows[index]; }

    /** The row menus are shown through these dialogs (null: shown directly). */
    void setDialogs (AppDialogs* dialogsToUse);

    /** Sends the indices of the rows that meet the rectangle (container coordinates). */
    void selectRowsInRectangle (juce::Rectangle<int> area, bool addToSelection);

    juce::Viewport& getViewport() noexcept { return viewport; }
    SampleContainer& getContainer() noexcept { return container; }

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

private:
    juce::Rectangle<int> getRowBounds (int index) const;

    // SampleInfo::Listener
    void rowClicked (int index) override;
    void rowCtrlClicked (int index) override;
    void rowShiftClicked (int index) override;
    void removeRequested (int index) override;
    void moveNoteRangeUpRequested (int index) override;
    void moveNoteRangeDownRequested (int index) override;
    void moveVelocityRangeUpRequested (int index) override;
    void moveVelocityRangeDownRequested (int index) override;
    void copySettingsRequested (int index) override;
    void pasteSettingsRequested (int index) override;
    void resetRequested (int index) override;
    void previewRequested (int index) override;

    void clearLasso();

    juce::ListenerList<Listener> listeners;
    juce::Viewport viewport;
    SampleContainer container;
    juce::OwnedArray<SampleInfo> rows;
    bool pressed = false;
    bool additive = false;
    juce::Point<int> pressPoint, currentPoint;
    bool lassoOnHeader = false; // the lasso in progress started on the header band
    AppDialogs* dialogs = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SampleList)
};
