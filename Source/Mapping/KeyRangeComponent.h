#pragma once

#include "Mapping/MidiKeyboard.h"

#include <Parameters/InstrumentParameters.h>

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/**
    The key and velocity map of the mapping page's current layer. So far it keeps what the page
    tells it (layer, selection, zoom) and reports the user's gestures through its Listener; the
    plane, its rectangles and the keyboard strip come with the map view's own work.
    Message thread only.
*/
class KeyRangeComponent : public juce::Component
{
public:
    /** Receives the map's selection and move gestures (the mapping page). */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** A sample's rectangle was clicked. */
        virtual void sampleClicked (int sampleIndex) = 0;

        /** A sample's rectangle was clicked with Ctrl held. */
        virtual void sampleToggled (int sampleIndex) = 0;

        /** A lasso was released over these samples. */
        virtual void lassoSelectionChanged (const std::vector<int>& sampleIndices, bool addToSelection) = 0;

        /** A rectangle was dragged; true when the listener moved the samples itself. */
        virtual bool moveSelectedSamples (int sampleIndex, int keyDelta, int velocityDelta) = 0;
    };

    KeyRangeComponent (InstrumentParameters& instrument, juce::MidiKeyboardState& keyboardState);
    ~KeyRangeComponent() override;

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    /** The layer of the selected preset whose samples the map shows. */
    void setLayerIndex (int newLayerIndex);
    int getLayerIndex() const noexcept { return layerIndex; }

    /** Makes one sample the selection; clearSelection() selects none. */
    void setSelectedSample (int sampleIndex);
    void setSelectedSamples (const std::vector<int>& sampleIndices);
    void clearSelection();
    int getSelectedSampleIndex() const noexcept { return selectedSampleIndex; }
    const std::vector<int>& getSelectedSamples() const noexcept { return selectedSamples; }

    /** Rebuilds the rectangles from the shown layer's samples. */
    void refreshOverlays();
    int getNumOverlays() const noexcept { return numOverlays; }

    /** Horizontal zoom of the plane. */
    void setZoom (float newZoom);
    float getZoom() const noexcept { return zoom; }

    /** Scrolls the plane to the selected sample's root key. */
    void centreOnRootNote();

    /** The keyboard strip below the plane. */
    MidiKeyboard& getKeyboard() noexcept { return keyboard; }

    //==============================================================================
    /** The gestures, as the plane reports them to the listeners. */
    void sendSampleClicked (int sampleIndex);
    void sendSampleToggled (int sampleIndex);
    void sendLassoSelection (const std::vector<int>& sampleIndices, bool addToSelection);
    bool sendMoveSelectedSamples (int sampleIndex, int keyDelta, int velocityDelta);

private:
    InstrumentParameters& instrument;
    juce::MidiKeyboardState& keyboardState;
    juce::ListenerList<Listener> listeners;
    // Its layout, highlight and right-click root come with the map view.
    MidiKeyboard keyboard{ keyboardState, MidiKeyboard::horizontalKeyboard };

    int layerIndex = 0;
    int selectedSampleIndex = -1;
    std::vector<int> selectedSamples;
    int numOverlays = 0;
    float zoom = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeyRangeComponent)
};
