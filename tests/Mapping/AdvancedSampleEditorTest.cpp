/*
 * Drives the sample editor the way a user does and checks what ends up on disk, in the sample's
 * ValueTree node and in the editor's texts and sliders. A typical test synthesises audio, writes
 * it as a real file, adds it to the layer and selects it with setSample, then clicks a button and
 * decodes the file the node now points to. The node is the link between the steps: edits change
 * its path and ranges, so the helpers look it up again on each call. Mouse input goes through a
 * real window, and marker changes reach their sliders by posted messages, so some checks have to
 * pump the message loop first. The beat grid tests need no window and call the grid directly with
 * generated buffers.
 */
#include "Mapping/AdvancedSampleEditor.h"
#include "Mapping/SampleBeatGrid.h"
#include "Mapping/SampleEditFileWriter.h"
#include "Mapping/SampleWaveformViewport.h"
#include "TestSupport.h"

#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <sys/stat.h>

namespace
{
// Fills each channel with the same sine, starting at phase zero. Sample 0 is therefore 0, while
// samples further in differ from their mirror images, which is what lets the tests tell a reversed
// file from an untouched one.
juce::AudioBuffer<float> sampleEditorTone (int channels, int length, double rate, float amplitude,
                                           double frequency = 440.0)
{
    juce::AudioBuffer<float> audio (channels, length);

    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < length; ++i)
            audio.setSample (
                c, i,
                amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / rate));

    return audio;
}

/** Clicks of 10 ms of decaying 1 kHz on every beat, silence between them. */
juce::AudioBuffer<float> sampleEditorClicks (double bpm, double seconds, double rate)
{
    juce::AudioBuffer<float> audio (1, (int) (seconds * rate));
    audio.clear();
    // The beat length stays a double and is only cut to an int when a sample is placed, so
    // rounding does not add up over many beats. At 120 BPM and 44100 Hz a beat is 22050 samples
    // and a click 441.
    const auto beat = 60.0 / bpm * rate;
    const auto clickLength = (int) (0.01 * rate);

    // The second bound in the inner loop cuts off a click that would run past the end of the
    // buffer.
    for (double at = 0.0; at < audio.getNumSamples(); at += beat)
        for (int i = 0; i < clickLength && (int) at + i < audio.getNumSamples(); ++i)
            audio.setSample (0, (int) at + i,
                             0.9f *
                                 (float) (std::exp (-i / (0.2 * clickLength)) *
                                          std::sin (juce::MathConstants<double>::twoPi * 1000.0 * i / rate)));

    return audio;
}

juce::File sampleEditorWrite (const juce::File& file, const juce::AudioBuffer<float>& audio, double rate)
{
    std::unique_ptr<juce::AudioFormat> format;

    // The extension alone picks the container. Whatever is not AIFF becomes WAV, where 32 bits
    // means float samples, so the generated values are stored without rounding to integers.
    if (file.hasFileExtension ("aif;aiff"))
        format = std::make_unique<juce::AiffAudioFormat>();
    else
        format = std::make_unique<juce::WavAudioFormat>();

    // A FileOutputStream on an existing file appends to it, so an old file has to go first or the
    // new audio would land behind the old data.
    file.deleteFile();
    std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (
        new juce::FileOutputStream (file), rate, (unsigned int) audio.getNumChannels(), 32, {}, 0));

    if (writer == nullptr) // AIFF has no float samples
        writer.reset (format->createWriterFor (new juce::FileOutputStream (file), rate,
                                               (unsigned int) audio.getNumChannels(), 24, {}, 0));

    // The writer must be destroyed before the file is complete, since that is when the header is
    // finished and the stream closed. This happens on return, so callers can read the file
    // straight away.
    writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    return file;
}

// What a decoded file held. The defaults double as the failure result: a file that cannot be
// opened gives no samples, a rate of 0 and 0 bits, so a later length or rate check fails instead
// of crashing.
struct SampleEditorReadBack
{
    juce::AudioBuffer<float> audio;
    double rate = 0.0;
    unsigned int bits = 0;
};

// Decodes the whole file into memory, independently of the editor, so that a test sees what was
// really written and not what the editor believes it wrote.
SampleEditorReadBack sampleEditorRead (const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    SampleEditorReadBack result;

    if (reader != nullptr)
    {
        // The buffer is sized from the reader first because read() fills the space it is given and
        // does not grow it.
        result.audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&result.audio, 0, (int) reader->lengthInSamples, 0, true, true);
        result.rate = reader->sampleRate;
        result.bits = reader->bitsPerSample;
    }

    return result;
}

/** An instrument of one preset and layer, the editor in a window on the desktop, mouse events
    delivered through the window's peer. */
struct AdvancedSampleEditorTest : ::testing::Test
{
    // Order matters here. The undo history is emptied so that nothing from an earlier test can be
    // undone in this one, the PRESET child exists before the parameters are built on the tree, and
    // the layer exists before the editor is. The window has to be on the desktop because mouse()
    // needs its peer.
    AdvancedSampleEditorTest()
    {
        KUndoManager::getInstance()->clearUndoHistory();
        instrumentTree.appendChild (juce::ValueTree (IDs::PRESET), nullptr);
        instrument = std::make_unique<InstrumentParameters> (instrumentTree);
        instrument->getSelectedPreset()->addLayer();

        editor = std::make_unique<AdvancedSampleEditor> (*instrument);
        window.setBounds (0, 0, 1000, 400);
        editor->setBounds (window.getLocalBounds());
        window.addAndMakeVisible (*editor);
        window.addToDesktop (0);
        window.setVisible (true);
    }

    // Takes things down against the order of construction: the editor was built on the instrument
    // and goes before it, and the undo manager goes last, once neither can use it. Deleting the
    // instance also gives the next test a new one.
    ~AdvancedSampleEditorTest() override
    {
        window.removeFromDesktop();
        editor.reset();
        instrument.reset();
        KUndoManager::deleteInstance();
    }

    LayerParameters& layer() { return *instrument->getSelectedPreset()->getLayer (0); }

    /** A sample on the file, appended to the layer; its index. */
    int addSample (const juce::File& file)
    {
        // The sample goes to the end of the layer, so its index is the count minus one. Indexes
        // returned earlier stay valid as long as a test only adds samples.
        layer().addSample (file, 60, 0, 127, 0, 127);
        const auto index = layer().getNumSamples() - 1;
        // As an import leaves it: the whole file is the playback and loop range.
        const auto length = sampleEditorRead (file).audio.getNumSamples();
        auto* sample = layer().getSample (index);
        sample->setSampleLength (length);
        sample->setPlaybackRange ({ 0, length });
        sample->setLoopRange ({ 0, length });
        return index;
    }

    // A ValueTree is a handle on shared data, so this returns the live node and not a snapshot.
    // Reads show the latest edit, and a setProperty on the result changes the layer's sample
    // itself.
    juce::ValueTree node (int index) { return layer().getSample (index)->getState(); }
    juce::File fileOf (int index) { return juce::File (node (index)[IDs::sampleFilePath].toString()); }

    // Sends one raw event to the window's peer, with the position converted from the given
    // component to window coordinates. Whether it is a press, a move or a release follows from the
    // button flags compared with the previous event: a left flag after none is a press, none after
    // a left flag is a release.
    void mouse (juce::Component& on, juce::Point<int> at, juce::ModifierKeys mods)
    {
        // The clock is advanced by hand, 100 ms per event, so events keep a strictly rising time
        // however fast the test runs.
        eventTime += 100;
        window.getPeer()->handleMouseEvent (
            juce::MouseInputSource::InputSourceType::mouse, window.getLocalPoint (&on, at).toFloat(), mods,
            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, eventTime);
    }

    // Presses and releases at the button's centre, so the click takes the same path as a real one,
    // including being ignored by a disabled button. A missing button ends only this helper,
    // because ASSERT returns from the function it stands in; the test is marked failed but runs
    // on.
    void click (const juce::String& buttonText)
    {
        auto* button = editor->findButton (buttonText);
        ASSERT_NE (button, nullptr) << buttonText;
        const auto centre = button->getLocalBounds().getCentre();
        mouse (*button, centre, juce::ModifierKeys::leftButtonModifier);
        mouse (*button, centre, {});
    }

    // Press, four moves at the quarters of the way, release. With equal end points nothing
    // travels, and the gesture is a plain click on the view. Extra modifiers stay held throughout,
    // including on the release.
    void drag (juce::Point<int> from, juce::Point<int> to, juce::ModifierKeys extra = {})
    {
        auto& view = editor->getViewport();
        const auto held = extra.withFlags (juce::ModifierKeys::leftButtonModifier);
        mouse (view, from, held);

        // Multiplying before dividing makes the last step land exactly on the target, where
        // dividing first would lose pixels to integer rounding.
        for (int i = 1; i <= 4; ++i)
            mouse (view, from + (to - from) * i / 4, held);

        mouse (view, to, extra);

        // The markers notify their sliders through posted messages; one posted after them marks their
        // delivery.
        auto delivered = std::make_shared<std::atomic<bool>> (false);
        // The callback shares ownership of the flag, so it still has something valid to write to
        // if it runs after this function has returned.
        juce::MessageManager::callAsync ([delivered] { delivered->store (true); });
        TestSupport::pumpUntil ([delivered] { return delivered->load(); });
    }

    // Declared first and therefore destroyed last, so the tree outlives the parameters and the
    // editor that work on it.
    juce::ValueTree instrumentTree{ IDs::INSTRUMENT };
    std::unique_ptr<InstrumentParameters> instrument;
    std::unique_ptr<AdvancedSampleEditor> editor;
    juce::Component window;
    juce::int64 eventTime = juce::Time::currentTimeMillis();
    juce::File folder = TestSupport::freshFolder ("sample-editor");
};
} // namespace

TEST_F (AdvancedSampleEditorTest, NormaliseWritesOneTwentyFourBitEditFileAndUndoRestoresIt)
{
    const auto original = sampleEditorWrite (folder.getChildFile ("tone.wav"),
                                             sampleEditorTone (2, 4800, 48000.0, 0.25f), 48000.0);
    const auto index = addSample (original);
    int written = 0;
    // Counts the notifications for written files. One edit must give exactly one.
    editor->onSampleFileWritten = [&written] { ++written; };
    editor->setSample (0, index);

    EXPECT_FALSE (editor->findButton ("Undo")->isEnabled());
    click ("Norm");

    const auto edit = folder.getChildFile ("tone_kavrino_edit.wav");
    EXPECT_EQ (fileOf (index), edit);
    EXPECT_EQ (node (index)[IDs::sampleName].toString(), "tone_kavrino_edit.wav");
    EXPECT_EQ (node (index)[IDs::sampleFileExtension].toString(), ".wav");
    EXPECT_EQ ((int) node (index)[IDs::sampleLength], 4800);
    EXPECT_EQ ((int) node (index)[IDs::sampleEnd], 4800);
    EXPECT_EQ ((int) node (index)[IDs::loopEnd], 4800);
    EXPECT_EQ (written, 1);

    // The source was 32-bit float, yet the edit file is 24-bit, with rate and channel count kept.
    // The peak of 0.25 has to come back as 1.0, a gain of 4.
    auto back = sampleEditorRead (edit);
    EXPECT_EQ (back.bits, 24u);
    EXPECT_EQ (back.rate, 48000.0);
    EXPECT_EQ (back.audio.getNumChannels(), 2);
    EXPECT_NEAR (back.audio.getMagnitude (0, 0, 4800), 1.0f, 1.0e-4f);
    EXPECT_TRUE (editor->findButton ("Undo")->isEnabled());

    // Edits go on in the same file: no numbered sibling, no doubled suffix, no temporary left.
    click ("Rev");
    click ("Undo");
    EXPECT_EQ (fileOf (index), edit);
    EXPECT_FALSE (editor->findButton ("Undo")->isEnabled());
    // Undo takes back one step only: the reversal goes, the normalising stays. At sample 100 the
    // full-scale tone is sin(330°) = -0.5. The original file would give -0.125 there, and the
    // reversed one, which has sample 4699 in that place, about 0.449.
    back = sampleEditorRead (edit);
    EXPECT_NEAR (back.audio.getSample (0, 100),
                 (float) std::sin (juce::MathConstants<double>::twoPi * 440.0 * 100 / 48000.0), 1.0e-4f);
    // The two files are the untouched original and the edit file. Anything more would be a
    // leftover temporary or a second edit file.
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false).size(), 2);

    // The snapshot is used up: a second Undo changes nothing.
    click ("Undo");
    EXPECT_NEAR (sampleEditorRead (edit).audio.getMagnitude (0, 0, 4800), 1.0f, 1.0e-4f);
}

TEST_F (AdvancedSampleEditorTest, NormaliseOfSilenceEnablesUndoButWritesNothing)
{
    juce::AudioBuffer<float> silence (1, 3000);
    silence.clear();
    const auto index = addSample (sampleEditorWrite (folder.getChildFile ("quiet.wav"), silence, 44100.0));
    editor->setSample (0, index);

    click ("Norm");
    // The undo snapshot is taken even though silence has no peak to scale up. The node still
    // points to the original, so undoing here has no edit file to go back from.
    EXPECT_TRUE (editor->findButton ("Undo")->isEnabled());
    EXPECT_EQ (fileOf (index).getFileName(), "quiet.wav");
    EXPECT_FALSE (folder.getChildFile ("quiet_kavrino_edit.wav").exists());
}

TEST_F (AdvancedSampleEditorTest, ReverseAndFadeShapeTheWrittenAudio)
{
    juce::AudioBuffer<float> ramp (1, 48000);

    // Neighbouring samples differ by 1/48000, about 2.1e-5, which is more than the tolerance of
    // 1e-5 used below. A reversal shifted by a single sample would therefore be noticed.
    for (int i = 0; i < ramp.getNumSamples(); ++i)
        ramp.setSample (0, i, (float) i / 48000.0f - 0.5f);

    const auto index = addSample (sampleEditorWrite (folder.getChildFile ("ramp.wav"), ramp, 48000.0));
    editor->setSample (0, index);

    click ("Rev");
    auto back = sampleEditorRead (fileOf (index)).audio;
    ASSERT_EQ (back.getNumSamples(), 48000);

    // Reversal maps sample i to 47999 - i, so 12345 must hold what was at 35654. Both ends are
    // included because that is where an off-by-one would show first.
    for (int i : { 0, 1, 12345, 47999 })
        EXPECT_NEAR (back.getSample (0, i), ramp.getSample (0, 47999 - i), 1.0e-5f) << i;

    // 100 ms fades at 48 kHz: 4800 samples each, linear.
    juce::AudioBuffer<float> flat (1, 48000);
    flat.clear();
    flat.applyGainRamp (0, 0, 48000, 0.0f, 0.0f);

    for (int i = 0; i < 48000; ++i)
        flat.setSample (0, i, 0.5f);

    const auto flatIndex = addSample (sampleEditorWrite (folder.getChildFile ("flat.wav"), flat, 48000.0));
    editor->setSample (0, flatIndex);
    click ("Fade");
    back = sampleEditorRead (fileOf (flatIndex)).audio;

    // The two fades are not mirror images. Fading in, the gain is i / 4800, so sample 0 is exactly
    // silent and 4800 is the first at full level. Fading out, it is (48000 - i) / 4800, so 43200
    // is still at full level and the last sample keeps 1/4800 of it. Halfway, at 2400 and 45600,
    // the level of 0.5 becomes 0.25.
    const struct
    {
        int index;
        float value;
    } expected[] = { { 0, 0.0f },      { 2400, 0.25f },          { 4799, 0.5f * 4799.0f / 4800.0f },
                     { 4800, 0.5f },   { 43199, 0.5f },          { 43200, 0.5f },
                     { 45600, 0.25f }, { 47999, 0.5f / 4800.0f } };

    for (const auto& e : expected)
        EXPECT_NEAR (back.getSample (0, e.index), e.value, 1.0e-5f) << e.index;

    // A sample shorter than four fades fades over a quarter of itself.
    juce::AudioBuffer<float> shortFlat (1, 400);

    for (int i = 0; i < 400; ++i)
        shortFlat.setSample (0, i, 0.5f);

    // With 400 samples the fade is 400 / 4 = 100 long instead of 4800. Sample 50 is then halfway
    // up the first fade, giving 0.25, and sample 200 lies between both fades at the full 0.5.
    const auto shortIndex =
        addSample (sampleEditorWrite (folder.getChildFile ("short.wav"), shortFlat, 48000.0));
    editor->setSample (0, shortIndex);
    click ("Fade");
    back = sampleEditorRead (fileOf (shortIndex)).audio;
    EXPECT_NEAR (back.getSample (0, 50), 0.25f, 1.0e-5f);
    EXPECT_NEAR (back.getSample (0, 200), 0.5f, 1.0e-5f);
}

TEST_F (AdvancedSampleEditorTest, RepeatsAppendWholeSecondsOfTheAudioAt48kHz)
{
    juce::AudioBuffer<float> ramp (1, 44100);

    // The sawtooth repeats every 1000 samples, and 44100 is no multiple of that. The pattern
    // therefore breaks at each seam, and a copy that starts at the wrong place gives different
    // values.
    for (int i = 0; i < ramp.getNumSamples(); ++i)
        ramp.setSample (0, i, (float) (i % 1000) / 1000.0f - 0.5f);

    const auto index = addSample (sampleEditorWrite (folder.getChildFile ("loop.wav"), ramp, 48000.0));
    editor->setSample (0, index);

    // x2 appends 44100 samples: the copy starts at 44100.
    click ("x2");
    auto back = sampleEditorRead (fileOf (index)).audio;
    ASSERT_EQ (back.getNumSamples(), 88200);
    EXPECT_EQ ((int) node (index)[IDs::sampleLength], 88200);

    for (int j : { 0, 1, 999, 44099 })
        EXPECT_NEAR (back.getSample (0, 44100 + j), ramp.getSample (0, j), 1.0e-5f) << j;

    // Going back to 44100 samples also sets up the next step: x4 has to start from the single
    // copy, not from the doubled one.
    click ("Undo");
    EXPECT_EQ (sampleEditorRead (fileOf (index)).audio.getNumSamples(), 44100);

    // x4 appends 132299 samples, one short of three copies: the last one is the copy of 44098.
    click ("x4");
    back = sampleEditorRead (fileOf (index)).audio;
    // Three full copies would be 3 * 44100 = 132300 samples. One fewer is appended, for 44100 +
    // 132299 = 176399 in total, and the sample's end has to follow that exact length.
    ASSERT_EQ (back.getNumSamples(), 44100 + 132299);
    EXPECT_NEAR (back.getSample (0, 44100 + 132298), ramp.getSample (0, 44098), 1.0e-5f);
    EXPECT_NEAR (back.getSample (0, 44100 + 88200), ramp.getSample (0, 0), 1.0e-5f);
    EXPECT_EQ ((int) node (index)[IDs::sampleEnd], 176399);
    // The slider gets its value through the message loop, so the test waits for it. The check
    // after the wait is the one that reports a value that did not arrive.
    TestSupport::pumpUntil ([&] { return editor->getTrimEndSlider().getValue() == 1.0; });
    EXPECT_EQ (editor->getTrimEndSlider().getValue(), 1.0);
}

TEST_F (AdvancedSampleEditorTest, TrimSnapsToTheSliceGridOrKeepsTheMarkers)
{
    const auto clicks = sampleEditorClicks (120.0, 4.0, 44100.0);
    const auto index = addSample (sampleEditorWrite (folder.getChildFile ("clicks.wav"), clicks, 44100.0));
    editor->setSample (0, index);

    // This is a copy, so the expected positions stay fixed while Trim and Undo change the sample
    // and its grid underneath.
    const auto boundaries = editor->getBeatGrid().getBoundaries();
    ASSERT_GE (boundaries.size(), 4u);
    const auto length = clicks.getNumSamples();

    // The markers at 0 and 1 trim nothing.
    click ("Trim");
    // The file name shows whether an edit happened: the node would have moved to an edit file if
    // anything had been written.
    EXPECT_EQ (fileOf (index).getFileName(), "clicks.wav");

    // Markers a little off two boundaries trim to exactly those boundaries.
    editor->getTrimStartSlider().setValue ((boundaries[1] + 900) / (double) length,
                                           juce::dontSendNotification);
    // Both markers are 900 samples, about 20 ms, inside the slice range, and have to be pulled
    // outwards to the boundaries. No notification is sent, so Trim has to take the positions from
    // the sliders themselves.
    editor->getTrimEndSlider().setValue ((boundaries[3] - 900) / (double) length, juce::dontSendNotification);
    click ("Trim");
    auto back = sampleEditorRead (fileOf (index)).audio;
    EXPECT_EQ (back.getNumSamples(), boundaries[3] - boundaries[1]);
    EXPECT_NEAR (back.getSample (0, 10), clicks.getSample (0, boundaries[1] + 10), 1.0e-5f);
    // The markers are fractions of the current audio. After the trim the kept part is the whole
    // sample, so they have to return to 0 and 1.
    EXPECT_EQ (editor->getTrimStartSlider().getValue(), 0.0);
    EXPECT_EQ (editor->getTrimEndSlider().getValue(), 1.0);

    // Without snapping the markers' own positions are kept.
    click ("Undo");
    click ("Snap");
    EXPECT_FALSE (editor->isSnapEnabled());
    EXPECT_EQ (editor->getStatusText(), "Beat snap off");
    editor->getTrimStartSlider().setValue (0.25, juce::dontSendNotification);
    editor->getTrimEndSlider().setValue (0.5, juce::dontSendNotification);
    click ("Trim");
    // Undo brought back the full 176400 samples, so 0.25 and 0.5 mean 44100 and 88200, and 44100
    // samples remain. Each end is rounded on its own before subtracting, which need not equal
    // rounding the difference.
    EXPECT_EQ (sampleEditorRead (fileOf (index)).audio.getNumSamples(),
               (int) std::lround (length * 0.5) - (int) std::lround (length * 0.25));
}

TEST_F (AdvancedSampleEditorTest, DraggedMarkersLandOnBoundariesAndSetTheRanges)
{
    const auto clicks = sampleEditorClicks (120.0, 4.0, 44100.0);
    const auto index = addSample (sampleEditorWrite (folder.getChildFile ("drag.wav"), clicks, 44100.0));
    editor->setSample (0, index);

    const auto& grid = editor->getBeatGrid().getBoundaries();
    ASSERT_GE (grid.size(), 4u);
    auto& view = editor->getViewport();
    const auto length = clicks.getNumSamples();
    const auto y = view.getHeight() / 2;

    // The start marker dragged far from any boundary lands on the nearest one.
    const auto between = (grid[1] + grid[2]) / 2 + 500;
    drag ({ view.markerToX (0.0) + 2, y }, { view.timeToX (between / 44100.0), y });
    // The drop point is 500 samples past the middle between two boundaries, so the later one is
    // nearer. The press was two pixels beside the marker, which still has to grab it. Playback and
    // loop start move together.
    EXPECT_EQ ((int) node (index)[IDs::sampleStart], grid[2]);
    EXPECT_EQ ((int) node (index)[IDs::loopStart], grid[2]);

    // The end marker dragged onto the start stays 0.001 of the length after it.
    drag ({ view.markerToX (1.0) - 2, y }, { view.timeToX (grid[2] / 44100.0) - 30, y });
    EXPECT_EQ ((int) node (index)[IDs::sampleStart], grid[2]);
    // The drop point lies 30 pixels before the start marker, so the end marker has to be held
    // back. For 176400 samples the minimum gap is 176.4, which may come out as 176 or 177
    // depending on rounding.
    EXPECT_GE ((int) node (index)[IDs::sampleEnd] - grid[2], length / 1000);
    EXPECT_LE ((int) node (index)[IDs::sampleEnd] - grid[2], length / 1000 + 1);

    // A click inside a slice selects it and makes it the range.
    drag ({ view.timeToX ((grid[0] + grid[1]) / 2 / 44100.0), y },
          { view.timeToX ((grid[0] + grid[1]) / 2 / 44100.0), y });
    EXPECT_EQ (editor->getBeatGrid().selectedSlice, 0);
    EXPECT_EQ ((int) node (index)[IDs::sampleStart], 0);
    EXPECT_EQ ((int) node (index)[IDs::sampleEnd], std::min (length, grid[1]));
    // The status text counts slices from 1, while selectedSlice counts from 0.
    EXPECT_TRUE (editor->getStatusText().startsWith ("Slice 1 / "));

    // Shift+wheel zoom stays within 0.1..10.
    const auto wheelAt = [&view] (float deltaY)
    {
        // The empty braces set the remaining wheel fields to zero, so only deltaY has an effect.
        // This event is handed straight to the view instead of going through the window's peer.
        juce::MouseWheelDetails wheel{};
        wheel.deltaY = deltaY;
        const auto at = view.getLocalBounds().getCentre().toFloat();
        view.mouseWheelMove (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at,
                                               juce::ModifierKeys::shiftModifier, 0.0f, 0.0f, 0.0f, 0.0f,
                                               0.0f, &view, &view, juce::Time::getCurrentTime(), at,
                                               juce::Time::getCurrentTime(), 1, false),
                             wheel);
    };

    // Forty steps are meant to run well into the limit, so the zoom must stop there. Zooming out
    // afterwards starts from that upper limit.
    for (int i = 0; i < 40; ++i)
        wheelAt (0.5f);

    EXPECT_EQ (view.getZoom(), 10.0f);

    for (int i = 0; i < 40; ++i)
        wheelAt (-0.5f);

    EXPECT_FLOAT_EQ (view.getZoom(), 0.1f);
}

TEST_F (AdvancedSampleEditorTest, TwoNodesOnOneFileKeepTheirOwnEditFiles)
{
    const auto tone = sampleEditorTone (1, 6000, 44100.0, 0.3f);
    const auto kick = sampleEditorWrite (folder.getChildFile ("kick.wav"), tone, 44100.0);
    // Same base name, other extension. Edit files are WAV whatever the source was, so this sample
    // competes with the two WAV nodes for the same edit names and has to get the next number.
    const auto aiff = sampleEditorWrite (folder.getChildFile ("kick.aif"), tone, 44100.0);
    const auto first = addSample (kick);
    const auto second = addSample (kick);
    const auto third = addSample (aiff);

    editor->setSample (0, first);
    click ("Rev");
    EXPECT_EQ (fileOf (first).getFileName(), "kick_kavrino_edit.wav");

    editor->setSample (0, second);
    click ("Norm");
    EXPECT_EQ (fileOf (second).getFileName(), "kick_kavrino_edit2.wav");

    editor->setSample (0, third);
    click ("Fade");
    EXPECT_EQ (fileOf (third).getFileName(), "kick_kavrino_edit3.wav");

    // Each node's sound is its own: the reversed, the normalised, the faded.
    EXPECT_NEAR (sampleEditorRead (fileOf (first)).audio.getSample (0, 5999), tone.getSample (0, 0), 1.0e-5f);
    // The second node was normalised from the untouched kick.wav, so the first node's reversal
    // must not have reached it, neither through the shared source nor through a shared edit file.
    EXPECT_NEAR (sampleEditorRead (fileOf (second)).audio.getMagnitude (0, 0, 6000), 1.0f, 1.0e-4f);

    // A second edit of a node that alone uses its edit file writes that file again.
    editor->setSample (0, first);
    click ("Rev");
    EXPECT_EQ (fileOf (first).getFileName(), "kick_kavrino_edit.wav");
    // Reversed twice, the audio is in its original order again. That also shows the second edit
    // started from the edit file and not from kick.wav, which would have given a single reversal.
    EXPECT_NEAR (sampleEditorRead (fileOf (first)).audio.getSample (0, 10), tone.getSample (0, 10), 1.0e-5f);
    EXPECT_NEAR (sampleEditorRead (fileOf (second)).audio.getMagnitude (0, 0, 6000), 1.0f, 1.0e-4f);
    EXPECT_EQ (fileOf (second).getFileName(), "kick_kavrino_edit2.wav");

    // Once another node shares that edit file, the next edit goes to a free name.
    node (second).setProperty (IDs::sampleFilePath, fileOf (first).getFullPathName(), nullptr);
    click ("Rev");
    // Four is the first free number. The plain name is now used by two nodes,
    // kick_kavrino_edit2.wav still exists on disk although its node has left it, and number 3
    // belongs to the AIFF sample.
    EXPECT_EQ (fileOf (first).getFileName(), "kick_kavrino_edit4.wav");
    // The second node now plays the file that was shared, so it must still hold the twice reversed
    // tone and not the new edit.
    EXPECT_NEAR (sampleEditorRead (fileOf (second)).audio.getSample (0, 10), tone.getSample (0, 10), 1.0e-5f);

    // A stray edit file no node uses is never overwritten.
    const auto snare = sampleEditorWrite (folder.getChildFile ("snare.wav"), tone, 44100.0);
    const auto stray = sampleEditorWrite (folder.getChildFile ("snare_kavrino_edit.wav"), tone, 44100.0);
    const auto snareIndex = addSample (snare);
    editor->setSample (0, snareIndex);
    click ("Rev");
    // Being unused by a node does not make a name free. The file exists, so the numbering moves on
    // to 2 and the existing audio stays as it was.
    EXPECT_EQ (fileOf (snareIndex).getFileName(), "snare_kavrino_edit2.wav");
    EXPECT_NEAR (sampleEditorRead (stray).audio.getSample (0, 10), tone.getSample (0, 10), 1.0e-5f);
}

TEST_F (AdvancedSampleEditorTest, FailedWriteKeepsTheOldAudioAndSaysSo)
{
    const auto sub = folder.getChildFile ("locked");
    ASSERT_TRUE (sub.createDirectory());
    const auto tone = sampleEditorTone (1, 6000, 44100.0, 0.3f);
    const auto file = sampleEditorWrite (sub.getChildFile ("pad.wav"), tone, 44100.0);
    const auto index = addSample (file);
    editor->setSample (0, index);
    int written = 0;
    editor->onSampleFileWritten = [&written] { ++written; };

    // A read-only folder; a folder squatting on the temporary name also stops a run as root.
    const auto squatter = SampleEditFileWriter::temporaryFileFor (sub.getChildFile ("pad_kavrino_edit.wav"));
    ASSERT_TRUE (squatter.createDirectory());
    // A file inside makes the folder non-empty, so an ordinary delete cannot clear it out of the
    // way before the temporary is written.
    ASSERT_TRUE (squatter.getChildFile ("keep").replaceWithText ("x"));
    // Without write permission on the folder no file can be created in it. The permission is
    // restored right after the click, since the later steps and the removal of the folder need it.
    ASSERT_EQ (::chmod (sub.getFullPathName().toRawUTF8(), 0555), 0);

    click ("Rev");

    ::chmod (sub.getFullPathName().toRawUTF8(), 0755);
    EXPECT_EQ (editor->getStatusText(), "Could not write pad_kavrino_edit.wav");
    EXPECT_EQ (fileOf (index), file);
    // A failed edit must leave no trace: same path in the node, no notification, no half-written
    // file, no undo step, and the buffer in memory back to the audio from before the reversal.
    EXPECT_EQ (written, 0);
    EXPECT_FALSE (sub.getChildFile ("pad_kavrino_edit.wav").exists());
    EXPECT_FALSE (editor->findButton ("Undo")->isEnabled());
    EXPECT_NEAR (editor->getEditBuffer().getAudio().getSample (0, 10), tone.getSample (0, 10), 1.0e-6f);

    // A failed trim keeps the whole sample and its range.
    editor->getTrimStartSlider().setValue (0.25, juce::dontSendNotification);
    ASSERT_EQ (::chmod (sub.getFullPathName().toRawUTF8(), 0555), 0);
    click ("Trim");
    ::chmod (sub.getFullPathName().toRawUTF8(), 0755);
    EXPECT_EQ (editor->getStatusText(), "Could not write pad_kavrino_edit.wav");
    // Both the buffer and the node's range have to keep the full 6000 samples, otherwise the
    // editor would show a shorter sample than the file holds.
    EXPECT_EQ (editor->getEditBuffer().getNumSamples(), 6000);
    EXPECT_EQ ((int) node (index)[IDs::sampleEnd], 6000);
    EXPECT_EQ (fileOf (index), file);

    // The next edit does not carry the failed one along: one reversal, not two.
    ASSERT_TRUE (squatter.deleteRecursively());
    click ("Rev");
    EXPECT_EQ (fileOf (index).getFileName(), "pad_kavrino_edit.wav");
    // After one reversal the last sample is the tone's first, which is 0. Had the failed reversal
    // stayed in memory, the second would have cancelled it and left about -0.238 here.
    EXPECT_NEAR (sampleEditorRead (fileOf (index)).audio.getSample (0, 5999), tone.getSample (0, 0), 1.0e-5f);
    // The counter covers the whole test: two failures and one success give a single notification.
    EXPECT_EQ (written, 1);
}

TEST_F (AdvancedSampleEditorTest, UndoSnapshotIsDroppedWhenAnotherSampleIsSelected)
{
    const auto tone = sampleEditorTone (1, 6000, 44100.0, 0.3f);
    const auto a = addSample (sampleEditorWrite (folder.getChildFile ("a.wav"), tone, 44100.0));
    const auto b = addSample (sampleEditorWrite (folder.getChildFile ("b.wav"), tone, 44100.0));

    editor->setSample (0, a);
    click ("Rev");
    editor->setSample (0, a); // the same sample again keeps it
    EXPECT_TRUE (editor->findButton ("Undo")->isEnabled());

    editor->setSample (0, b);
    // The snapshot belongs to the selection and not to the sample, so going to b discards it and
    // coming back to a does not revive it.
    EXPECT_FALSE (editor->findButton ("Undo")->isEnabled());
    editor->setSample (0, a);
    EXPECT_FALSE (editor->findButton ("Undo")->isEnabled());
    click ("Undo");
    EXPECT_EQ (fileOf (b).getFileName(), "b.wav");
    // The click on the disabled Undo must have changed neither sample: b still has its original
    // file and a is still reversed.
    EXPECT_NEAR (sampleEditorRead (fileOf (a)).audio.getSample (0, 5999), tone.getSample (0, 0), 1.0e-5f);
}

TEST (SampleBeatGridTest, LagsAt44100FoldIntoTheTempoWindow)
{
    // The second argument caps the lags. With 10000 the range is 26 to 94, with 50 it ends at 49,
    // and with 20 nothing is left of a range that starts at 26.
    EXPECT_EQ (SampleBeatGrid::lagRange (44100.0, 10000), juce::Range<int> (26, 94));
    EXPECT_EQ (SampleBeatGrid::lagRange (44100.0, 50), juce::Range<int> (26, 49));
    EXPECT_TRUE (SampleBeatGrid::lagRange (44100.0, 20).isEmpty());

    // The values fit a lag of 512 samples per step. Lag 43 gives 60 * 44100 / (43 * 512) = 120.2
    // directly. Lag 26 gives 198.8, which is halved to 99.4, and lag 94 gives 55.0, which is
    // doubled to 110.0.
    const struct
    {
        int lag;
        const char* bpm;
    } cases[] = { { 26, "99.4" }, { 94, "110.0" }, { 43, "120.2" } };

    for (const auto& c : cases)
        EXPECT_EQ (juce::String (SampleBeatGrid::bpmForLag (c.lag, 44100.0), 1), c.bpm) << c.lag;
}

TEST (SampleBeatGridTest, ClickTrackAt120BpmGivesItsBeats)
{
    const auto clicks = sampleEditorClicks (120.0, 8.0, 44100.0);
    SampleBeatGrid grid;
    const auto tempo = grid.detect (clicks, 44100.0);

    ASSERT_TRUE (tempo.found());
    EXPECT_NEAR (tempo.bpm, 120.0, 1.0);
    // Eight seconds at 120 BPM hold 16 beats. One more or less is accepted, as is 1 BPM, because
    // the tempo is estimated from whole lags.
    EXPECT_NEAR (tempo.beatCount, 16, 1);
    // The boundaries run from 0 to the length of the audio in rising order, so the slices between
    // them cover the whole sample without gaps.
    EXPECT_EQ (grid.getBoundaries().front(), 0);
    EXPECT_EQ (grid.getBoundaries().back(), clicks.getNumSamples());
    EXPECT_TRUE (std::is_sorted (grid.getBoundaries().begin(), grid.getBoundaries().end()));

    // Silence, a sample of fewer than 2048 samples and one of fewer than 8 frames (4607 samples
    // make 7) never give a grid, however loud.
    juce::AudioBuffer<float> silence (1, 44100);
    silence.clear();
    EXPECT_FALSE (grid.detect (silence, 44100.0).found());
    // The same grid object held slices a moment ago, so a detection that finds nothing must also
    // drop the old result.
    EXPECT_FALSE (grid.hasSlices());

    for (int length : { 2047, 4607 })
    {
        juce::AudioBuffer<float> noise (1, length);
        // Seeding with the length makes the noise the same on each run. The bursts of 300 samples
        // alternate with silence, so the signal has clear onsets and only its length can be the
        // reason for finding no tempo.
        juce::Random random (length);

        for (int i = 0; i < length; ++i)
            noise.setSample (0, i, (i / 300) % 2 == 0 ? random.nextFloat() - 0.5f : 0.0f);

        EXPECT_FALSE (SampleBeatGrid::detectTempo (noise, 44100.0).found()) << length;
    }
}

TEST_F (AdvancedSampleEditorTest, BeatGridBecomesTheWholeLoopAndShortSamplesFallBack)
{
    const auto clicks = sampleEditorClicks (120.0, 4.0, 44100.0);
    const auto index = addSample (sampleEditorWrite (folder.getChildFile ("beat.wav"), clicks, 44100.0));
    editor->setSample (0, index);
    // Selecting the sample is enough to detect the beats; no button has been clicked yet.
    EXPECT_TRUE (editor->getStatusText().endsWith (" beats")) << editor->getStatusText();

    click ("Beat");
    EXPECT_EQ ((int) node (index)[IDs::loopStart], 0);
    EXPECT_EQ ((int) node (index)[IDs::loopEnd], clicks.getNumSamples());
    EXPECT_EQ ((int) node (index)[IDs::loopMode], 1);
    EXPECT_NEAR ((double) node (index)[IDs::sampleTempoBpm], 120.0, 1.0);
    // The beat count stored in the node is the number of slices in the grid, so the two must agree
    // whatever count the detection arrived at.
    EXPECT_EQ ((int) node (index)[IDs::sampleBeatCount], editor->getBeatGrid().getNumSlices());
    EXPECT_TRUE (editor->findButton ("Loop")->getToggleState());

    click ("Chop");
    EXPECT_EQ (editor->getBeatGrid().selectedSlice, 0);
    EXPECT_TRUE (editor->getStatusText().startsWith ("Slice 1 / "));

    // 2000 samples are too short for a grid: the loop runs between zero crossings near 10 % and 90 %.
    const auto tone = sampleEditorTone (1, 2000, 44100.0, 0.5f, 441.0);
    const auto shortIndex = addSample (sampleEditorWrite (folder.getChildFile ("tiny.wav"), tone, 44100.0));
    // At 44100 Hz a 441 Hz tone has a period of exactly 100 samples, so the sign changes about
    // every 50 samples and a crossing is close to both search points.
    editor->setSample (0, shortIndex);
    click ("Beat");
    EXPECT_EQ (editor->getStatusText(), "No beat grid");
    click ("Chop");
    EXPECT_EQ (editor->getStatusText(), "No slices found");

    click ("Loop+");
    const auto& audio = editor->getEditBuffer().getAudio();
    // 10 % and 90 % of 2000 samples are 200 and 1800. The searches run inwards, forwards from 200
    // and backwards from 1800, so the loop ends up inside these points.
    EXPECT_EQ ((int) node (shortIndex)[IDs::loopStart], SampleBeatGrid::findZeroCrossing (audio, 200, 1));
    EXPECT_EQ ((int) node (shortIndex)[IDs::loopEnd], SampleBeatGrid::findZeroCrossing (audio, 1800, -1));
    EXPECT_GT ((int) node (shortIndex)[IDs::loopStart], 200);
    EXPECT_LT ((int) node (shortIndex)[IDs::loopEnd], 1800);
    EXPECT_EQ ((int) node (shortIndex)[IDs::loopMode], 1);
    EXPECT_TRUE (editor->findButton ("Loop")->getToggleState());
}

TEST_F (AdvancedSampleEditorTest, RoundRobinGroupsAreSummedUpAndSet)
{
    const auto tone = sampleEditorTone (1, 3000, 44100.0, 0.3f);
    const auto first = addSample (sampleEditorWrite (folder.getChildFile ("rr1.wav"), tone, 44100.0));
    const auto second = addSample (sampleEditorWrite (folder.getChildFile ("rr2.wav"), tone, 44100.0));
    const auto third = addSample (sampleEditorWrite (folder.getChildFile ("rr3.wav"), tone, 44100.0));
    layer().getSample (second)->setRoundRobinGroup (1);
    layer().getSample (first)->setRoundRobinGroup (2);
    layer().getSample (third)->setRoundRobinGroup (2);

    editor->setSample (0, first);
    // The text first names the selected sample's group and its members, numbered from 1, then
    // lists each group in use with its size. The first and third samples share group 2, and the
    // second is alone in group 1.
    EXPECT_EQ (editor->getGroupInfoText(), "RR 2: #1, #3  |  G1(1)  G2(2)");
    EXPECT_EQ (editor->getRoundRobinSlider().getValue(), 2.0);

    // The slider writes the group (undoably) and the summary follows.
    editor->getRoundRobinSlider().setValue (5.0, juce::sendNotificationSync);
    EXPECT_EQ ((int) node (first)[IDs::rrGroup], 5);
    EXPECT_EQ (editor->getGroupInfoText(), "RR 5: #1  |  G1(1)  G2(1)  G5(1)");
    undoLastTransaction();
    EXPECT_EQ ((int) node (first)[IDs::rrGroup], 2);
}

TEST_F (AdvancedSampleEditorTest, LoopToggleAndStoredTempoShowOnSelection)
{
    const auto tone = sampleEditorTone (1, 10000, 44100.0, 0.3f);
    const auto index = addSample (sampleEditorWrite (folder.getChildFile ("held.wav"), tone, 44100.0));
    layer().getSample (index)->setPlaybackRange ({ 1000, 9000 });
    layer().getSample (index)->setLoopRange ({ 2000, 8000 });
    node (index).setProperty (IDs::sampleTempoBpm, 120.0, nullptr);
    node (index).setProperty (IDs::sampleBeatCount, 8, nullptr);

    editor->setSample (0, index);
    // The text comes from the tempo and beat count stored in the node. They were written before
    // the selection, since that is when the editor reads them.
    EXPECT_EQ (editor->getStatusText(), "120.0 BPM / 8 beats");
    // The sliders show the playback range and not the loop range: 1000 and 9000 of 10000 samples
    // are 0.1 and 0.9, where the loop would give 0.2 and 0.8.
    EXPECT_DOUBLE_EQ (editor->getTrimStartSlider().getValue(), 0.1);
    EXPECT_DOUBLE_EQ (editor->getTrimEndSlider().getValue(), 0.9);

    // Turning the loop on makes the loop range the playback range too.
    click ("Loop");
    EXPECT_EQ ((int) node (index)[IDs::loopMode], 1);
    EXPECT_EQ ((int) node (index)[IDs::sampleStart], 2000);
    EXPECT_EQ ((int) node (index)[IDs::sampleEnd], 8000);
    EXPECT_DOUBLE_EQ (editor->getTrimEndSlider().getValue(), 0.8);
    click ("Loop");
    // Turning the loop off only resets the mode. The playback range does not go back to 9000,
    // which is why the end marker is still expected at 0.8 further down.
    EXPECT_EQ ((int) node (index)[IDs::loopMode], 0);

    // A slider moved by the user sets both ranges.
    editor->getTrimStartSlider().setValue (0.25, juce::sendNotificationSync);
    EXPECT_EQ ((int) node (index)[IDs::sampleStart], 2500);
    EXPECT_EQ ((int) node (index)[IDs::loopStart], 2500);

    // The view draws the start marker in green and the end marker in red over the waveform.
    auto& view = editor->getViewport();
    // Renders the view into an image without the screen. The two pixels checked lie three rows
    // above the lower edge, so each marker line has to reach down that far.
    const auto snapshot = view.createComponentSnapshot (view.getLocalBounds());
    const auto bottom = view.getHeight() - 3;
    EXPECT_EQ (snapshot.getPixelAt (view.markerToX (0.25), bottom), juce::Colour (0, 220, 100));
    EXPECT_EQ (snapshot.getPixelAt (view.markerToX (0.8), bottom), juce::Colour (255, 100, 100));
}

TEST (SampleBeatGridTest, ZeroCrossingsAreSoughtOnChannelZeroWithinTheirWindow)
{
    juce::AudioBuffer<float> audio (2, 20000);
    audio.clear();

    for (int i = 0; i < 20000; ++i)
    {
        audio.setSample (0, i, i < 10000 ? 0.5f : -0.5f);
        // The sign flips on each sample here, so a search that looked at this channel would stop
        // at once and return a position next to its start.
        audio.setSample (1, i, (i % 2) ? 1.0f : -1.0f); // never looked at
    }

    EXPECT_EQ (SampleBeatGrid::findZeroCrossing (audio, 9000, 1), 10000);
    // The result is the first sample with the new sign in the direction of the search. Forwards
    // that is 10000, backwards it is 9999, the two sides of the same crossing.
    EXPECT_EQ (SampleBeatGrid::findZeroCrossing (audio, 11000, -1), 9999);

    // 2047 samples at most: from 7952 the crossing at 10000 is one too far.
    EXPECT_EQ (SampleBeatGrid::findZeroCrossing (audio, 7953, 1), 10000);
    // The last sample looked at is 7952 + 2047 = 9999, just before the crossing. When nothing is
    // found the start position comes back, so a caller always gets a usable index.
    EXPECT_EQ (SampleBeatGrid::findZeroCrossing (audio, 7952, 1), 7952);

    // Zero counts as positive: 0.5 to 0 is no crossing, 0 to -0.5 is one.
    audio.setSample (0, 500, 0.0f);
    EXPECT_EQ (SampleBeatGrid::findZeroCrossing (audio, 499, 1), 499);
    audio.setSample (0, 501, -0.5f);
    // The samples from 499 are now 0.5, 0 and -0.5. Only the step to 501 changes the sign, so 501
    // is returned and not the zero at 500.
    EXPECT_EQ (SampleBeatGrid::findZeroCrossing (audio, 499, 1), 501);

    // Without audio the position comes back.
    EXPECT_EQ (SampleBeatGrid::findZeroCrossing (juce::AudioBuffer<float>(), 42, 1), 42);
}

TEST_F (AdvancedSampleEditorTest, WithoutNodeOrFileTheEditsWriteNothingBeside)
{
    // No sample at the index: every button is harmless and nothing is written.
    editor->setSample (0, 7);

    // Undo is among them although it is disabled; the click has to reach the button and do
    // nothing.
    for (auto* text : { "Norm", "Rev", "Trim", "Fade", "x2", "x4", "Undo", "Loop+", "Loop", "Snap" })
        click (text);

    click ("Beat");
    EXPECT_EQ (editor->getStatusText(), "No beat grid");
    EXPECT_FALSE (editor->findButton ("Undo")->isEnabled());
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 0);

    // A file gone after loading: the edit goes to a free name in the temporary folder.
    const auto tone = sampleEditorTone (1, 3000, 44100.0, 0.3f);
    const auto file = sampleEditorWrite (folder.getChildFile ("gone.wav"), tone, 44100.0);
    const auto index = addSample (file);
    editor->setSample (0, index);
    // The file goes only after setSample has loaded it, so the editor still holds the audio and
    // can write the edit without its source.
    ASSERT_TRUE (file.deleteFile());
    const auto temporaryFolder = juce::File::getSpecialLocation (juce::File::tempDirectory);
    // Takes the first name in the temporary folder, so the edit has to find the next free one,
    // which ends in 2.
    sampleEditorWrite (temporaryFolder.getChildFile ("Kavrino_modified_sample.wav"), tone, 44100.0);

    click ("Rev");
    EXPECT_EQ (fileOf (index), temporaryFolder.getChildFile ("Kavrino_modified_sample2.wav"));
    EXPECT_NEAR (sampleEditorRead (fileOf (index)).audio.getSample (0, 2999), tone.getSample (0, 0), 1.0e-5f);
    // The temporary folder is shared between runs and is not the test's own. Files left here would
    // push the numbering of the next run on and make its name check fail.
    fileOf (index).deleteFile();
    temporaryFolder.getChildFile ("Kavrino_modified_sample.wav").deleteFile();
}
