#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** One row of the sample list: the sample's position and name, and whether it is selected. */
class SampleInfo : public juce::Component
{
public:
    SampleInfo (int rowIndex, const juce::String& sampleName);

    int index;
    juce::String name;
    bool selected = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SampleInfo)
};

/**
    The rows of the mapping page's current layer. So far it holds the rows the page gives it and
    their selected flags, and hands the row gestures to its Listener; the header, the row menu and
    the lasso come with the list's own work. Message thread only.
*/
class SampleList : public juce::Component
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

    SampleList();
    ~SampleList() override;

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    /** Replaces the rows by one unselected row per name, in order. */
    void setSamples (const juce::StringArray& names);

    int getNumRows() const noexcept { return rows.size(); }

    /** The row at an index, or null. */
    SampleInfo* getRow (int index) const noexcept { return rows[index]; }

    void resized() override;

private:
    juce::ListenerList<Listener> listeners;
    juce::OwnedArray<SampleInfo> rows;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SampleList)
};
