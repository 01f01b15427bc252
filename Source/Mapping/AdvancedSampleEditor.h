#pragma once

#include "Common/Services/ThemeManager.h"
#include "Mapping/SampleBeatGrid.h"
#include "Mapping/SampleEditBuffer.h"

#include <Parameters/InstrumentParameters.h>

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/**
    The waveform editor of the Sample Editor page: it shows the audio of the page's selected
    sample, edits a working copy of it (normalise, reverse, trim, fades, repetition) and writes
    every edit as a 24-bit "<name>_kavrino_edit.wav" beside the sample's file, pointing the
    SAMPLE node at it. Trim markers set the playback and loop ranges; a detected beat grid
    cuts the sample into slices.

    The edited node is never cached: every handler finds it again through the selected preset
    and the two indexes. The audio edits, the beat grid, the file writing and the drawing live
    in collaborators. Message thread only.
*/
class AdvancedSampleEditor : public juce::Component, public juce::ChangeListener, public ThemeChangeListener
{
public:
    class WaveformViewport;

    explicit AdvancedSampleEditor (InstrumentParameters& instrument);
    ~AdvancedSampleEditor() override;

    /** Shows the sample at the index of the selected preset's layer; the page calls it whenever a
        sample is selected. The undo snapshot is dropped when the sample is another one. */
    void setSample (int layerIndex, int sampleIndex);

    /** Called after an edit file was written and the node points at it: the engine's sounds
        still hold the old audio, so the owner reloads them. */
    std::function<void()> onSampleFileWritten;

    /** The program's sample preview, which Play and Stop drive; set by the owner. */
    std::function<void (const juce::File&)> playSamplePreview;
    std::function<void()> stopSamplePreview;

    /** The layer and sample last given to setSample. */
    int getLayerIndex() const noexcept { return layerIndex; }
    int getSampleIndex() const noexcept { return sampleIndex; }

    //==============================================================================
    /** The handlers of the toolbar; the buttons call them. */
    void normalise();
    void reverse();
    void trim();
    void fade();
    void repeat (int extraCopies);
    void undo();
    void play();
    void stop();
    void setLoopEnabled (bool shouldLoop);
    void loopPlus();
    void beat();
    void setSnapEnabled (bool shouldSnap);
    void chop();

    /** Highlights the slice and makes it the playback and loop range. */
    void selectSlice (int sliceIndex);

    /** Runs the detection and cuts the slice grid; with loop the whole grid becomes the loop. */
    bool detectBeatsAndSlices (bool applyLoop);

    /** The trim markers' range in samples. */
    juce::Range<int> getTrimRange();

    //==============================================================================
    const SampleEditBuffer& getEditBuffer() const noexcept { return editBuffer; }
    const SampleBeatGrid& getBeatGrid() const noexcept { return beatGrid; }
    juce::String getStatusText() const { return statusLabel.getText(); }
    juce::String getGroupInfoText() const { return groupInfoLabel.getText(); }
    juce::Slider& getTrimStartSlider() noexcept { return trimStartSlider; }
    juce::Slider& getTrimEndSlider() noexcept { return trimEndSlider; }
    juce::Slider& getRoundRobinSlider() noexcept { return rrGroupSlider; }
    WaveformViewport& getViewport() noexcept { return *viewport; }
    juce::AudioThumbnail& getThumbnail() noexcept { return *thumbnail; }
    bool isSnapEnabled() const noexcept { return snapEnabled; }

    /** The toolbar button with that text; null for none. */
    juce::Button* findButton (const juce::String& text);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void themeChanged() override;

    juce::Colour waveColour{ 100, 200, 255 };
    juce::Colour backgroundColour{ 30, 30, 40 };

private:
    friend class WaveformViewport;

    SampleParameters* findSample() const;
    void setupControls();
    void loadSampleAudio();
    void refreshFromSample();
    void trimSliderChanged();
    void saveUndoSnapshot();
    void updateUndoButton();
    void setSlidersToWhole();
    void setSlidersTo (juce::Range<int> range, int length);
    void applyRangeToNode (juce::Range<int> range, bool playback, bool loop);
    void updateRoundRobinInfo();
    void showFileInThumbnail();
    void showFileInThumbnail (const juce::File& file);

    /** Writes the working copy and points the node at it; false when nothing was written. On a
        failed write the working copy goes back to what the node's file holds. */
    bool writeEditedSample (const juce::AudioBuffer<float>* audioOnDisk = nullptr, double rateOnDisk = 0.0);

    InstrumentParameters& instrument;
    // Holds no format: the thumbnail reads only through the readers the audio opener hands it.
    juce::AudioFormatManager formatManager;
    std::unique_ptr<juce::AudioThumbnailCache> thumbnailCache;
    std::unique_ptr<juce::AudioThumbnail> thumbnail;
    std::unique_ptr<WaveformViewport> viewport;

    juce::TextButton playButton{ "Play" }, stopButton{ "Stop" }, loopButton{ "Loop" }, normButton{ "Norm" },
        revButton{ "Rev" }, trimButton{ "Trim" }, undoButton{ "Undo" }, fadeButton{ "Fade" },
        x2Button{ "x2" }, x4Button{ "x4" }, loopPlusButton{ "Loop+" }, beatButton{ "Beat" },
        snapButton{ "Snap" }, chopButton{ "Chop" };
    juce::Slider trimStartSlider, trimEndSlider, rrGroupSlider;
    juce::Label trimStartCaption, trimEndCaption, rrGroupCaption, groupInfoLabel, statusLabel;

    int layerIndex = -1;
    int sampleIndex = -1;
    SampleEditBuffer editBuffer;
    SampleBeatGrid beatGrid;
    bool loopEnabled = false;
    bool snapEnabled = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AdvancedSampleEditor)
};
