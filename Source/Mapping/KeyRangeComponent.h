#pragma once

#include "Mapping/KeyRangeGestures.h"
#include "Mapping/KeyRangeOverlay.h"
#include "Mapping/MidiKeyboard.h"

#include <Parameters/InstrumentParameters.h>
#include <Parameters/PresetParameters.h>

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

/**
    The key and velocity map of the mapping page's current layer: one rectangle per sample in a
    key × velocity plane over a keyboard strip. The user drags, lassoes, pans and zooms the plane
    and right-clicks a key to set the selected sample's root. Selection and multi-sample moves are
    the page's, reported through the Listener; everything else is written through the samples'
    parameters, so it is undoable. Message thread only.
*/
class KeyRangeComponent : public juce::Component,
                          public KeyRangeOverlay::Listener,
                          public MidiKeyboard::Listener,
                          public InstrumentParameters::Listener,
                          public PresetParameters::Listener
{
public:
    /** Receives the map's selection and move gestures (the mapping page). */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** A sample's rectangle was clicked. */
        virtual void sampleClicked (int sampleIndex) = 0;

        /** A sample's rectangle was clicked with Shift or Ctrl held. */
        virtual void sampleToggled (int sampleIndex) = 0;

        /** A lasso was released over these samples. */
        virtual void lassoSelectionChanged (const std::vector<int>& sampleIndices, bool addToSelection) = 0;

        /** A rectangle was dragged; true when the listener moved the samples itself. */
        virtual bool moveSelectedSamples (int sampleIndex, int keyDelta, int velocityDelta) = 0;
    };

    /** The plane inside the viewport; it hands all its events to its map view. */
    class MappingContentComponent : public juce::Component
    {
    public:
        explicit MappingContentComponent (KeyRangeComponent& owner);

        void paint (juce::Graphics& g) override;
        void mouseDown (const juce::MouseEvent& e) override;
        void mouseDrag (const juce::MouseEvent& e) override;
        void mouseUp (const juce::MouseEvent& e) override;
        void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
        bool keyPressed (const juce::KeyPress& key) override;
        bool keyStateChanged (bool isKeyDown) override;

    private:
        KeyRangeComponent& owner;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MappingContentComponent)
    };

    KeyRangeComponent (InstrumentParameters& instrument, juce::MidiKeyboardState& keyboardState);
    ~KeyRangeComponent() override;

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    /** The layer of the selected preset whose samples the map shows; refreshOverlays() shows it. */
    void setLayerIndex (int newLayerIndex);
    int getLayerIndex() const noexcept { return layerIndex; }

    /** Makes one sample the selection and highlights its root key; below 0 selects none. */
    void setSelectedSample (int sampleIndex);
    void setSelectedSamples (const std::vector<int>& sampleIndices);
    void clearSelection();
    int getSelectedSampleIndex() const noexcept { return selectedSampleIndex; }
    const std::vector<int>& getSelectedSamples() const noexcept { return selectedSamples; }

    /** Rebuilds the rectangles from the shown layer's samples. */
    void refreshOverlays();
    int getNumOverlays() const noexcept { return (int) overlays.size(); }
    KeyRangeOverlay* getOverlay (int index) const;

    /** Horizontal zoom of the plane, 0.35..8; leaving 1 centres on the selected root first. */
    void setZoom (float newZoom);
    float getZoom() const noexcept { return zoom; }

    /** Scrolls the plane to the selected sample's root key, or key 60. */
    void centreOnRootNote();

    /** The keyboard strip below the plane. */
    MidiKeyboard& getKeyboard() noexcept { return keyboard; }
    juce::Viewport& getViewport() noexcept { return viewport; }
    MappingContentComponent& getContent() noexcept { return *content; }
    const KeyRangeGestures& getGestures() const noexcept { return gestures; }

    /** The unzoomed x-span of a key's column over the keyboard. */
    juce::Range<float> getKeyXRange (int note) const;

    /** Height of the keyboard strip. */
    static constexpr int keyboardHeight = 70;

    //==============================================================================
    /** The gestures, as the plane reports them to the listeners. */
    void sendSampleClicked (int sampleIndex);
    void sendSampleToggled (int sampleIndex);
    void sendLassoSelection (const std::vector<int>& sampleIndices, bool addToSelection);
    bool sendMoveSelectedSamples (int sampleIndex, int keyDelta, int velocityDelta);

    //==============================================================================
    void paint (juce::Graphics& g) override;
    void resized() override;

    /** The plane's events, in content coordinates. */
    void paintContent (juce::Graphics& g);
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    bool keyPressed (const juce::KeyPress& key) override;
    bool keyStateChanged (bool isKeyDown) override;

private:
    // KeyRangeOverlay::Listener
    void overlayClicked (int sampleIndex) override;
    void overlayToggled (int sampleIndex) override;
    void overlayClickReleased (int sampleIndex) override;
    bool overlayMoved (int sampleIndex, int keyDelta, int velocityDelta) override;

    // MidiKeyboard::Listener
    void keyRightClicked (int midiNote) override;

    // InstrumentParameters::Listener
    void selectedPresetChanged (int newSelectedPresetIndex) override;
    void presetAdded (int childIndex) override;
    void presetRemoved (int formerChildIndex) override;

    // PresetParameters::Listener
    void sampleKeyRangeChanged() override;
    void sampleVelocityRangeChanged() override;
    void sampleRootNoteChanged() override;
    void layerKeyRangeChanged() override;

    LayerParameters* getShownLayer() const;
    juce::Rectangle<int> getOverlayBounds (const SampleParameters& sample) const;
    SampleParameters* getSelectedSampleParameters() const;
    void registerWithSelectedPreset();
    void unregisterFromPreset();
    void updateLayerKeyLimits();
    void updateHighlightedKey();
    void setViewX (int x);

    InstrumentParameters& instrument;
    MidiKeyboard keyboard;
    juce::ListenerList<Listener> listeners;
    juce::Viewport viewport;
    std::unique_ptr<MappingContentComponent> content;
    std::vector<std::unique_ptr<KeyRangeOverlay>> overlays;
    KeyRangeGestures gestures;
    PresetParameters* registeredPreset = nullptr;

    int selectedSampleIndex = -1;
    std::vector<int> selectedSamples;
    int layerIndex = 0;
    float zoom = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeyRangeComponent)
};
