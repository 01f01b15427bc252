/*
 * Edits one sample of the selected preset, working on a copy of its audio in editBuffer, a beat
 * grid found in that audio, and two trim sliders whose 0 to 1 values stand for sample positions.
 * setSample picks the sample and loads these. Normalise, reverse, fade, repeat and trim then save
 * an undo snapshot, change the buffer and go through writeEditedSample, which writes a file and
 * points the sample's node at it. The loop, beat and slice commands leave the audio alone and
 * change only ranges and properties on the node. findSample looks the sample up afresh by its
 * indices, so no pointer to it is kept between calls.
 */
#include "Mapping/AdvancedSampleEditor.h"

#include "Common/Services/QuietProjectWrites.h"
#include "Export/SamplePathResolution.h"
#include "Mapping/SampleEditFileWriter.h"
#include "Mapping/SampleWaveformViewport.h"

#include <Parameters/Identifiers.h>
#include <System/SafeAudioOpener.h>

#include <cmath>
#include <map>

namespace
{
// Rounds to the nearest sample. Truncation could move a marker one sample early when a position
// divided by the length and multiplied again comes out just below the whole number.
int advancedEditorRound (double value) { return (int) std::lround (value); }
} // namespace

AdvancedSampleEditor::AdvancedSampleEditor (InstrumentParameters& instrumentToUse)
    : instrument (instrumentToUse)
{
    // The cache is made first because the thumbnail keeps a reference to it. The 512 is the number
    // of audio samples summed up in one thumbnail point.
    thumbnailCache = std::make_unique<juce::AudioThumbnailCache> (10);
    thumbnail = std::make_unique<juce::AudioThumbnail> (512, formatManager, *thumbnailCache);
    thumbnail->addChangeListener (this);

    viewport = std::make_unique<WaveformViewport> (*this);
    addAndMakeVisible (*viewport);

    setupControls();
    ThemeManager::getInstance().addListener (this);
}

AdvancedSampleEditor::~AdvancedSampleEditor()
{
    ThemeManager::getInstance().removeListener (this);
    // The listener goes before the source is cleared, so no change message from the thumbnail
    // reaches the editor while it is being taken apart.
    thumbnail->removeChangeListener (this);
    thumbnail->setSource (nullptr);
}

//==============================================================================
void AdvancedSampleEditor::setupControls()
{
    for (auto* button :
         { &playButton, &stopButton, &loopButton, &normButton, &revButton, &trimButton, &undoButton,
           &fadeButton, &x2Button, &x4Button, &loopPlusButton, &beatButton, &snapButton, &chopButton })
        addAndMakeVisible (*button);

    // JUCE flips the state of a toggling button before it calls onClick, so the loop and snap
    // handlers read the state the click has led to.
    loopButton.setClickingTogglesState (true);
    snapButton.setClickingTogglesState (true);
    snapButton.setToggleState (true, juce::dontSendNotification);
    undoButton.setEnabled (false);

    playButton.onClick = [this] { play(); };
    stopButton.onClick = [this] { stop(); };
    loopButton.onClick = [this] { setLoopEnabled (loopButton.getToggleState()); };
    normButton.onClick = [this] { normalise(); };
    revButton.onClick = [this] { reverse(); };
    trimButton.onClick = [this] { trim(); };
    undoButton.onClick = [this] { undo(); };
    fadeButton.onClick = [this] { fade(); };
    // The argument counts the extra copies, so x2 adds one and x4 adds three.
    x2Button.onClick = [this] { repeat (1); };
    x4Button.onClick = [this] { repeat (3); };
    loopPlusButton.onClick = [this] { loopPlus(); };
    beatButton.onClick = [this] { beat(); };
    snapButton.onClick = [this] { setSnapEnabled (snapButton.getToggleState()); };
    chopButton.onClick = [this] { chop(); };

    for (auto* slider : { &trimStartSlider, &trimEndSlider, &rrGroupSlider })
    {
        slider->setSliderStyle (juce::Slider::LinearHorizontal);
        slider->setTextBoxStyle (juce::Slider::TextBoxLeft, false, 40, 20);
        addAndMakeVisible (*slider);
    }

    // Continuous values shown to three places: a step of 0.001 would move snapped markers and
    // slice ranges off their boundaries by up to a thousandth of the sample.
    for (auto* slider : { &trimStartSlider, &trimEndSlider })
    {
        slider->setRange (0.0, 1.0);
        slider->setNumDecimalPlacesToDisplay (3);
    }

    trimStartSlider.setValue (0.0, juce::dontSendNotification);
    trimEndSlider.setValue (1.0, juce::dontSendNotification);
    trimStartSlider.onValueChange = [this] { trimSliderChanged(); };
    trimEndSlider.onValueChange = [this] { trimSliderChanged(); };

    rrGroupSlider.setRange (1.0, 16.0, 1.0);
    rrGroupSlider.setValue (1.0, juce::dontSendNotification);
    rrGroupSlider.setTooltip (
        "Round Robin Group: Samples with the same group number will be cycled through when "
        "playing notes. Use different groups (1, 2, 3...) to create variation.");
    // The group is stored on the sample before the info line is rebuilt, because
    // updateRoundRobinInfo counts the groups from the layer's samples and not from the slider.
    rrGroupSlider.onValueChange = [this]
    {
        if (auto* sample = findSample())
            sample->setRoundRobinGroup ((int) rrGroupSlider.getValue());

        updateRoundRobinInfo();
    };

    const auto caption = [this] (juce::Label& label, const juce::String& text)
    {
        label.setText (text, juce::dontSendNotification);
        label.setJustificationType (juce::Justification::centred);
        addAndMakeVisible (label);
    };

    caption (trimStartCaption, "Trim Start");
    caption (trimEndCaption, "Trim End");
    caption (rrGroupCaption, "RR Group");

    groupInfoLabel.setFont (juce::Font (11.0f, juce::Font::plain));
    groupInfoLabel.setColour (juce::Label::textColourId, juce::Colour (0xffffa500));
    groupInfoLabel.setText ("Group: 1", juce::dontSendNotification);
    addAndMakeVisible (groupInfoLabel);

    statusLabel.setFont (juce::Font (11.0f, juce::Font::plain));
    statusLabel.setColour (juce::Label::textColourId, juce::Colour (0xffd3d3d3));
    addAndMakeVisible (statusLabel);
}

juce::Button* AdvancedSampleEditor::findButton (const juce::String& text)
{
    // The text has to match exactly, including case; an unknown text gives null.
    for (auto* button :
         { &playButton, &stopButton, &loopButton, &normButton, &revButton, &trimButton, &undoButton,
           &fadeButton, &x2Button, &x4Button, &loopPlusButton, &beatButton, &snapButton, &chopButton })
        if (button->getButtonText() == text)
            return button;

    return nullptr;
}

SampleParameters* AdvancedSampleEditor::findSample() const
{
    // Null when no preset is selected, or when the layer or the sample isn't found, so callers
    // have to test the result each time.
    auto* preset = instrument.getSelectedPreset();
    auto* layer = preset != nullptr ? preset->getLayer (layerIndex) : nullptr;
    return layer != nullptr ? layer->getSample (sampleIndex) : nullptr;
}

//==============================================================================
void AdvancedSampleEditor::setSample (int newLayerIndex, int newSampleIndex)
{
    // The indices are stored first because findSample reads them. The audio is then loaded before
    // refreshFromSample, which needs its length to turn stored ranges into slider values and the
    // beat grid for its status text.
    layerIndex = newLayerIndex;
    sampleIndex = newSampleIndex;

    // A snapshot is only ever restored into the sample it was taken from.
    auto* sample = findSample();

    if (sample == nullptr || ! editBuffer.undoBelongsTo (sample->getState()))
        editBuffer.dropUndoSnapshot();

    updateUndoButton();
    loadSampleAudio();
    refreshFromSample();
    repaint();
    viewport->repaint();
}

void AdvancedSampleEditor::loadSampleAudio()
{
    // Old audio and slices go first, so a sample whose file is missing leaves the editor empty and
    // not with the previous sample's data.
    editBuffer.clear();
    beatGrid.clear();

    auto* sample = findSample();
    const auto file = sample != nullptr ? resolveSampleFile (*sample) : juce::File();

    if (! file.existsAsFile())
    {
        thumbnail->setSource (nullptr);
        return;
    }

    showFileInThumbnail (file);
    // The thumbnail owns the reader it was given, so a second one is opened to fill the working
    // copy.
    auto reader = SafeAudioOpener::openFile (file);

    // The tempo found while a sample is only shown is no edit of the user's.
    if (reader != nullptr && editBuffer.load (*reader))
    {
        // The named object lives to the end of this block and so covers the tempo and beat count
        // that detectBeatsAndSlices writes to the node.
        const QuietProjectWrites showingOnly;
        detectBeatsAndSlices (false);
    }
}

void AdvancedSampleEditor::refreshFromSample()
{
    auto* sample = findSample();

    if (sample == nullptr)
        return;

    const auto length = editBuffer.getNumSamples();
    // A looping sample shows its loop range, any other its playback range. An empty range gives
    // way to the loop range, and that to the whole audio.
    auto range = sample->getLoopMode() == 1 ? sample->getLoopRange() : sample->getPlaybackRange();

    if (range.getStart() >= range.getEnd())
        range = sample->getLoopRange();

    if (range.getStart() >= range.getEnd())
        range = { 0, length };

    if (length > 0)
    {
        // The limits keep a stored range that doesn't fit the audio within the sliders. With 48000
        // samples, a range of 12000 to 36000 gives 0.25 and 0.75. Without audio the sliders stay
        // as they are.
        trimStartSlider.setValue (juce::jlimit (0, length - 1, std::max (0, range.getStart())) /
                                      (double) length,
                                  juce::dontSendNotification);
        trimEndSlider.setValue (juce::jlimit (1, length, range.getEnd()) / (double) length,
                                juce::dontSendNotification);
    }

    loopEnabled = sample->getLoopMode() == 1;
    loopButton.setToggleState (loopEnabled, juce::dontSendNotification);
    rrGroupSlider.setValue (sample->getRoundRobinGroup(), juce::dontSendNotification);
    updateRoundRobinInfo();

    const auto& node = sample->getState();
    const auto bpm = (double) node.getProperty (IDs::sampleTempoBpm, 0.0);
    const auto beats = (int) node.getProperty (IDs::sampleBeatCount, 0);

    // Tempo and beat count stored on the node take precedence over the slices of the current grid.
    if (bpm > 0.0 && beats > 0)
        statusLabel.setText (juce::String (bpm, 1) + " BPM / " + juce::String (beats) + " beats",
                             juce::dontSendNotification);
    else if (beatGrid.hasSlices())
        statusLabel.setText (juce::String (beatGrid.getNumSlices()) + " slices ready",
                             juce::dontSendNotification);
    else
        statusLabel.setText ({}, juce::dontSendNotification);
}

//==============================================================================
juce::Range<int> AdvancedSampleEditor::getTrimRange()
{
    auto length = editBuffer.getNumSamples();

    // Without loaded audio the length stored on the node is used, and at least 1, so that the
    // limits below stay valid.
    if (length <= 0)
    {
        auto* sample = findSample();
        length = std::max (1, sample != nullptr ? sample->getSampleLength() : 1);
    }

    const auto startValue = juce::jlimit (0.0, 1.0, trimStartSlider.getValue());
    const auto endValue = juce::jlimit (0.0, 1.0, trimEndSlider.getValue());
    const auto start = juce::jlimit (0, length - 1, advancedEditorRound (length * startValue));
    // The end is held at least one sample after the start, so the range is never empty, even with
    // crossed sliders: for a length of 1000 and values 0.8 and 0.3, start is 800 and end is raised
    // from 300 to 801.
    const auto end = juce::jlimit (start + 1, length, advancedEditorRound (length * endValue));
    return { start, end };
}

void AdvancedSampleEditor::setSlidersTo (juce::Range<int> range, int length)
{
    // Dividing by a zero length would give the sliders no finite value, so they are left alone.
    if (length <= 0)
        return;

    // Sent without notification, because trimSliderChanged calls this from within the sliders' own
    // change handler.
    trimStartSlider.setValue (range.getStart() / (double) length, juce::dontSendNotification);
    trimEndSlider.setValue (range.getEnd() / (double) length, juce::dontSendNotification);
}

void AdvancedSampleEditor::setSlidersToWhole()
{
    trimStartSlider.setValue (0.0, juce::dontSendNotification);
    trimEndSlider.setValue (1.0, juce::dontSendNotification);
}

void AdvancedSampleEditor::applyRangeToNode (juce::Range<int> range, bool playback, bool loop)
{
    if (auto* sample = findSample())
    {
        if (playback)
            sample->setPlaybackRange (range);

        if (loop)
            sample->setLoopRange (range);
    }
}

void AdvancedSampleEditor::trimSliderChanged()
{
    const auto range = getTrimRange();
    auto length = editBuffer.getNumSamples();

    // The same fallback as in getTrimRange, so the positions are divided by the length they were
    // computed with.
    if (length <= 0)
    {
        auto* sample = findSample();
        length = std::max (1, sample != nullptr ? sample->getSampleLength() : 1);
    }

    if (range.isEmpty())
        return;

    // Moving either slider sets both the playback and the loop range but not the loop mode. The
    // sliders are then set from the stored range, which pulls a crossed end slider back to just
    // after the start.
    applyRangeToNode (range, true, true);
    setSlidersTo (range, length);
    viewport->repaint();
}

//==============================================================================
void AdvancedSampleEditor::saveUndoSnapshot()
{
    auto* sample = findSample();
    // The node goes along with the audio so that undoBelongsTo can later tell whether the snapshot
    // fits the sample on show.
    editBuffer.saveUndoSnapshot (sample != nullptr ? sample->getState() : juce::ValueTree());
    updateUndoButton();
}

void AdvancedSampleEditor::updateUndoButton() { undoButton.setEnabled (editBuffer.isUndoAvailable()); }

void AdvancedSampleEditor::showFileInThumbnail()
{
    auto* sample = findSample();
    const auto file = sample != nullptr ? resolveSampleFile (*sample) : juce::File();

    showFileInThumbnail (file);
}

// The thumbnail takes ownership of the reader, hence the release. A file that is missing or can't
// be opened clears the waveform.
void AdvancedSampleEditor::showFileInThumbnail (const juce::File& file)
{
    // The thumbnail gets a reader the opener made, keyed as a file source would be.
    if (auto reader = file.existsAsFile() ? SafeAudioOpener::openFile (file) : nullptr)
        thumbnail->setReader (reader.release(), file.hashCode64());
    else
        thumbnail->setSource (nullptr);
}

// Makes the working copy the sample's file and returns whether that worked. On success the node
// gets the file, the new length, both ranges over the whole audio, and zero tempo and beat count,
// since the old values need not fit the changed audio. On failure the node keeps its file and the
// buffer returns to the audio before the edit: undo passes that audio in, while the other callers
// pass none and rely on the snapshot they have just saved.
bool AdvancedSampleEditor::writeEditedSample (const juce::AudioBuffer<float>* audioOnDisk, double rateOnDisk)
{
    auto* sample = findSample();

    if (! editBuffer.hasAudio() || sample == nullptr)
        return false;

    const auto current = resolveSampleFile (*sample);
    auto target = SampleEditFileWriter::chooseTarget (current, sample->getState(), instrument.getState());
    const auto rate = editBuffer.getSampleRate() > 0.0 ? editBuffer.getSampleRate() : 44100.0;

    // The thumbnail lets go of its reader before the write, in case the target is the file it is
    // reading.
    thumbnail->setSource (nullptr);
    juce::String error;

    if (! SampleEditFileWriter::write (editBuffer.getAudio(), rate, target, error))
    {
        // The edit exists nowhere but here: the working copy goes back to the node's file.
        if (audioOnDisk != nullptr)
        {
            editBuffer.setAudio (*audioOnDisk, rateOnDisk);
        }
        else
        {
            editBuffer.revertToUndoSnapshot();
            // The buffer now holds the snapshot's audio, so keeping the snapshot would offer an
            // undo that changes nothing.
            editBuffer.dropUndoSnapshot();
        }

        updateUndoButton();
        refreshFromSample();
        // Set after refreshFromSample, which writes the status line itself and would replace the
        // error.
        statusLabel.setText (error, juce::dontSendNotification);
        showFileInThumbnail();
        return false;
    }

    // A missing rate was written as 44100, so the buffer takes over the rate the file now has.
    editBuffer.setSampleRate (rate);
    const auto length = editBuffer.getNumSamples();

    sample->setSampleFile (target);
    sample->setSampleLength (length);
    sample->setPlaybackRange ({ 0, length });
    sample->setLoopRange ({ 0, length });
    // The null undo manager keeps these property changes out of any ValueTree undo history; the
    // editor's own snapshot does that work.
    sample->getState().setProperty (IDs::sampleTempoBpm, 0.0, nullptr);
    sample->getState().setProperty (IDs::sampleBeatCount, 0, nullptr);

    setSlidersToWhole();
    showFileInThumbnail (target);

    // The preset and then the owner are told last, when file, length and ranges agree with each
    // other.
    if (auto* preset = instrument.getSelectedPreset())
        preset->notifySamplePropertyChanged();

    if (onSampleFileWritten != nullptr)
        onSampleFileWritten();

    return true;
}

//==============================================================================
void AdvancedSampleEditor::normalise()
{
    if (editBuffer.getNumSamples() <= 0)
        return;

    // The snapshot has to come before the change, because writeEditedSample falls back on it when
    // the write fails. No file is written when the buffer's normalise returns false.
    saveUndoSnapshot();

    if (editBuffer.normalise())
        writeEditedSample();

    repaint();
    viewport->repaint();
}

void AdvancedSampleEditor::reverse()
{
    if (editBuffer.getNumSamples() <= 0)
        return;

    saveUndoSnapshot();
    editBuffer.reverse();
    // The result can be ignored: after a failed write the old audio is already back and the error
    // is on show.
    writeEditedSample();
    repaint();
    viewport->repaint();
}

void AdvancedSampleEditor::fade()
{
    saveUndoSnapshot();
    editBuffer.fade();
    writeEditedSample();
    repaint();
    viewport->repaint();
}

void AdvancedSampleEditor::repeat (int extraCopies)
{
    saveUndoSnapshot();

    // The tests run from left to right, so no file is written unless repeat returns more than
    // zero, and the slider is touched only after a successful write.
    if (editBuffer.getNumSamples() > 0 && editBuffer.repeat (extraCopies) > 0 && writeEditedSample())
        trimEndSlider.setValue (1.0, juce::sendNotificationAsync);

    repaint();
    viewport->repaint();
}

void AdvancedSampleEditor::trim()
{
    const auto length = editBuffer.getNumSamples();

    // One sample has to remain after a trim, so there is nothing to cut from fewer than two.
    if (length < 2 || editBuffer.getNumChannels() < 1)
        return;

    const auto range = getTrimRange();
    auto start = range.getStart();
    auto end = range.getEnd();

    if (snapEnabled && beatGrid.hasSlices())
    {
        // Both ends move to slice boundaries while snap is on. If the end doesn't land after the
        // start, the unsnapped end is used: when both ends of 900 to 1100 snap to 1000, the range
        // becomes 1000 to 1100.
        start = beatGrid.nearestStartBoundary (start, length);
        const auto snappedEnd = beatGrid.nearestEndBoundary (end, length);
        end = snappedEnd > start ? snappedEnd : juce::jlimit (start + 1, length, end);
    }

    start = juce::jlimit (0, length - 1, start);
    end = juce::jlimit (start + 1, length, end);

    // A range over the whole audio returns before the snapshot is saved, so an earlier undo step
    // isn't replaced by an edit that does nothing.
    if (start == 0 && end == length)
        return;

    saveUndoSnapshot();
    editBuffer.trim (start, end);
    // The slice boundaries are positions in the untrimmed audio and mean nothing after the cut.
    beatGrid.clear();
    setSlidersToWhole();
    const auto written = writeEditedSample();
    // The order matters twice: writeEditedSample zeroes the stored tempo, so detection has to
    // follow it, and detection replaces the status text, so an error has to be saved before it.
    const auto status = statusLabel.getText();
    detectBeatsAndSlices (false);

    // The grid of the audio kept after a failed write; the failure stays on show.
    if (! written)
        statusLabel.setText (status, juce::dontSendNotification);

    showFileInThumbnail();
    repaint();
    viewport->repaint();
}

// Puts the snapshot back by writing it out like an edit, so the node gets a file that matches.
// There is a single step and no redo, as the snapshot is dropped once the write succeeds.
void AdvancedSampleEditor::undo()
{
    auto* sample = findSample();

    if (sample == nullptr || ! editBuffer.undoBelongsTo (sample->getState()) ||
        editBuffer.getUndoAudio().getNumSamples() <= 0)
        return;

    // The current audio is copied before it is replaced. Without the copy a failed write would
    // fall back on the snapshot, and the buffer would hold the undone audio while the node still
    // names the edited file.
    juce::AudioBuffer<float> onDisk;
    onDisk.makeCopyOf (editBuffer.getAudio());
    const auto rateOnDisk = editBuffer.getSampleRate();

    editBuffer.setAudio (editBuffer.getUndoAudio(), editBuffer.getUndoSampleRate());
    setSlidersToWhole();

    // A failed write puts the edit back and keeps the snapshot for another try.
    if (writeEditedSample (&onDisk, rateOnDisk))
        editBuffer.dropUndoSnapshot();

    updateUndoButton();
    repaint();
    viewport->repaint();
}

//==============================================================================
void AdvancedSampleEditor::play()
{
    // The callback is handed the file alone, not the working copy, the trim range or the loop
    // setting. Successful edits have been written to that file already.
    auto* sample = findSample();
    const auto file = sample != nullptr ? resolveSampleFile (*sample) : juce::File();

    if (file.existsAsFile() && playSamplePreview != nullptr)
        playSamplePreview (file);
}

void AdvancedSampleEditor::stop()
{
    if (stopSamplePreview != nullptr)
        stopSamplePreview();
}

void AdvancedSampleEditor::setLoopEnabled (bool shouldLoop)
{
    loopEnabled = shouldLoop;
    auto* sample = findSample();

    if (sample == nullptr)
        return;

    // Switching on sets playback and loop to one common range: the loop range, else the playback
    // range, else the whole audio. Switching off changes only the mode and leaves the ranges as
    // they are.
    if (shouldLoop)
    {
        const auto length = editBuffer.getNumSamples() > 0 ? editBuffer.getNumSamples()
                                                           : std::max (1, sample->getSampleLength());
        auto range = sample->getLoopRange();

        if (range.isEmpty())
            range = sample->getPlaybackRange();

        if (range.isEmpty())
            range = { 0, length };

        // A stored range may reach past the audio: 500 to 5000 in 4000 samples is cut to 500 to
        // 4000.
        const auto start = juce::jlimit (0, length - 1, range.getStart());
        const auto end = juce::jlimit (start + 1, length, range.getEnd());
        sample->setPlaybackRange ({ start, end });
        sample->setLoopRange ({ start, end });
        setSlidersTo ({ start, end }, length);
    }

    sample->setLoopMode (shouldLoop ? 1 : 0);
    viewport->repaint();
}

void AdvancedSampleEditor::loopPlus()
{
    if (editBuffer.getNumSamples() <= 0)
        return;

    // When a tempo is found, detectBeatsAndSlices has already set the ranges and the loop mode,
    // and only the button state below is left to do.
    if (! detectBeatsAndSlices (true))
    {
        const auto& audio = editBuffer.getAudio();
        const auto length = editBuffer.getNumSamples();
        // Without a tempo the loop leaves out about a tenth at each end. For 10000 samples the
        // searches for zero crossings begin at 1000 and 9000; if the second result isn't after the
        // first, plain 1000 to 9000 is used. The playback range stays as it is.
        const auto d = length / 10;
        const auto a = SampleBeatGrid::findZeroCrossing (audio, d, 1);
        const auto b = SampleBeatGrid::findZeroCrossing (audio, length - d, -1);
        const auto range = b > a ? juce::Range<int> (a, b) : juce::Range<int> (d, length - d);

        setSlidersTo (range, length);

        if (auto* sample = findSample())
        {
            sample->setLoopRange (range);
            sample->setLoopMode (1);
        }
    }

    loopEnabled = true;
    loopButton.setToggleState (true, juce::dontSendNotification);
    viewport->repaint();
}

void AdvancedSampleEditor::beat()
{
    // Unlike loopPlus this has no fallback: without a tempo the loop settings stay as they are and
    // only the status changes.
    if (detectBeatsAndSlices (true))
    {
        loopEnabled = true;
        loopButton.setToggleState (true, juce::dontSendNotification);
        viewport->repaint();
    }
    else
    {
        statusLabel.setText ("No beat grid", juce::dontSendNotification);
    }
}

void AdvancedSampleEditor::setSnapEnabled (bool shouldSnap)
{
    snapEnabled = shouldSnap;
    snapButton.setToggleState (shouldSnap, juce::dontSendNotification);

    // Slices are needed because trim snaps only when the grid has some; an existing grid is kept.
    if (shouldSnap && ! beatGrid.hasSlices())
        detectBeatsAndSlices (false);

    // Set last, because detectBeatsAndSlices writes its own status text.
    statusLabel.setText (shouldSnap ? "Beat snap on" : "Beat snap off", juce::dontSendNotification);
    viewport->repaint();
}

void AdvancedSampleEditor::chop()
{
    // Chopping doesn't cut the audio: it finds the slices and sets the sample's ranges to the
    // first one.
    if (detectBeatsAndSlices (false))
        selectSlice (0);
    else
        statusLabel.setText ("No slices found", juce::dontSendNotification);
}

// Detects tempo and slices in the working copy and stores their values on the node. When no tempo
// is found it returns false with node and status untouched. With applyLoop it also loops from the
// first boundary to the last, but leaves loopEnabled and the loop button to the caller.
bool AdvancedSampleEditor::detectBeatsAndSlices (bool applyLoop)
{
    const auto tempo = beatGrid.detect (editBuffer.getAudio(), editBuffer.getSampleRate());

    if (! tempo.found())
        return false;

    const auto& boundaries = beatGrid.getBoundaries();

    if (auto* sample = findSample())
    {
        sample->getState().setProperty (IDs::sampleTempoBpm, tempo.bpm, nullptr);
        sample->getState().setProperty (IDs::sampleBeatCount, beatGrid.getNumSlices(), nullptr);

        if (applyLoop)
        {
            const juce::Range<int> range (boundaries.front(), boundaries.back());
            sample->setPlaybackRange (range);
            sample->setLoopRange (range);
            sample->setLoopMode (1);
            setSlidersTo (range, editBuffer.getNumSamples());
        }
    }

    statusLabel.setText (juce::String (tempo.bpm, 1) + " BPM / " + juce::String (beatGrid.getNumSlices()) +
                             " slices",
                         juce::dontSendNotification);
    return true;
}

void AdvancedSampleEditor::selectSlice (int sliceIndex)
{
    if (! beatGrid.hasSlices())
        return;

    const auto& boundaries = beatGrid.getBoundaries();
    const auto length = editBuffer.getNumSamples();
    // An index outside the grid goes to the nearest slice. Each slice runs from its own boundary
    // to the next: with boundaries 0, 1000, 2000 and 3000, index 5 becomes slice 2, from 2000 to
    // 3000.
    const auto slice = juce::jlimit (0, beatGrid.getNumSlices() - 1, sliceIndex);
    beatGrid.selectedSlice = slice;

    const auto start = juce::jlimit (0, length - 1, boundaries[(size_t) slice]);
    const auto end = juce::jlimit (start + 1, length, boundaries[(size_t) slice + 1]);
    setSlidersTo ({ start, end }, length);
    // setSlidersTo sends no notification, so the range is applied by hand. trimSliderChanged reads
    // the sliders back, and its rounding returns the same sample positions.
    trimSliderChanged();

    statusLabel.setText ("Slice " + juce::String (slice + 1) + " / " + juce::String (beatGrid.getNumSlices()),
                         juce::dontSendNotification);
    viewport->repaint();
}

//==============================================================================
void AdvancedSampleEditor::updateRoundRobinInfo()
{
    auto* preset = instrument.getSelectedPreset();
    auto* layer = preset != nullptr ? preset->getLayer (layerIndex) : nullptr;
    auto* current = findSample();

    if (layer == nullptr || current == nullptr)
        return;

    // Groups the layer's samples by round robin number; the map keeps the numbers in ascending
    // order for the summary. With samples in groups 1, 1 and 2 and the first on show, the line
    // reads "RR 1: #1, #2  |  G1(2)  G2(1)".
    std::map<int, juce::StringArray> groups;

    for (int i = 0; i < layer->getNumSamples(); ++i)
        if (auto* sample = layer->getSample (i))
            groups[sample->getRoundRobinGroup()].add ("#" + juce::String (i + 1));

    const auto group = current->getRoundRobinGroup();
    // Indexing the map adds an empty entry for a group it doesn't have, which is why the summary
    // below skips empty ones.
    const auto& members = groups[group];
    auto text = "RR " + juce::String (group) + ": " +
                (members.isEmpty() ? juce::String ("no samples") : members.joinIntoString (", "));
    text << "  |  ";

    juce::StringArray summary;

    for (const auto& [number, names] : groups)
        if (! names.isEmpty())
            summary.add ("G" + juce::String (number) + "(" + juce::String (names.size()) + ")");

    text << summary.joinIntoString ("  ");
    groupInfoLabel.setText (text, juce::dontSendNotification);
    // Orange marks a group with at least two samples to cycle through; a lone sample gets grey.
    groupInfoLabel.setColour (juce::Label::textColourId,
                              members.size() >= 2 ? juce::Colour (0xffffa500) : juce::Colour (0xffd3d3d3));
}

//==============================================================================
void AdvancedSampleEditor::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour.darker (0.2f));
    g.setColour (waveColour.withAlpha (0.3f));
    g.drawRect (getLocalBounds(), 1);
}

void AdvancedSampleEditor::resized()
{
    auto r = getLocalBounds();

    auto strip = r.removeFromTop (36).reduced (4);
    // The 39 pixels are 13 gaps of 3 between 14 buttons: a strip of 1000 gives (1000 - 39) / 14 =
    // 68 each. In a strip narrower than 627 the buttons stay at 42, and the last ones shrink to
    // whatever width remains, down to none.
    const auto buttonWidth = std::max (42, (strip.getWidth() - 39) / 14);

    for (auto* button :
         { &playButton, &stopButton, &loopButton, &normButton, &revButton, &trimButton, &undoButton,
           &fadeButton, &x2Button, &x4Button, &loopPlusButton, &beatButton, &snapButton, &chopButton })
    {
        button->setBounds (strip.removeFromLeft (std::min (strip.getWidth(), buttonWidth)));
        strip.removeFromLeft (3);
    }

    const auto columns = [] (juce::Rectangle<int> row, std::initializer_list<juce::Component*> items)
    {
        // Three columns with two gaps of 3. Captions and sliders share this helper and the same
        // side inset, so each caption sits above its slider.
        const auto width = (row.getWidth() - 6) / 3;

        for (auto* item : items)
        {
            item->setBounds (row.removeFromLeft (width));
            row.removeFromLeft (3);
        }
    };

    const auto captions = r.removeFromTop (12).reduced (4, 0);
    columns (captions, { &trimStartCaption, &trimEndCaption, &rrGroupCaption });

    const auto sliders = r.removeFromTop (32).reduced (4, 2);
    columns (sliders, { &trimStartSlider, &trimEndSlider, &rrGroupSlider });

    auto info = r.removeFromTop (16).reduced (4, 0);
    groupInfoLabel.setBounds (info.removeFromLeft (std::min (190, info.getWidth())));
    statusLabel.setBounds (info);

    viewport->setBounds (r);
}

void AdvancedSampleEditor::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // The thumbnail reads its source in the background and sends changes as data arrives, so the
    // waveform fills in step by step.
    if (source == thumbnail.get())
        viewport->repaint();
}

void AdvancedSampleEditor::themeChanged()
{
    // The colours are fixed values and aren't read from the theme; paint derives the background
    // and the frame from them.
    waveColour = juce::Colour (100, 200, 255);
    backgroundColour = juce::Colour (30, 30, 40);
    repaint();
}
