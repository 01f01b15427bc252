/*
 * Keeps one sample's settings in a ValueTree and mirrors the playback values in atomics, which can
 * be read without touching the tree. Setters write to the tree and leave the cache alone; the tree
 * then calls valueTreePropertyChanged, which tells the listeners, repairs illegal values and
 * updates the atomics. Those repairs bypass the undo manager, so setters for paired values write
 * legal pairs in an order that gives the handler nothing to repair. Changes made straight to the
 * tree, undo included, take the same path through the handler.
 */
#include "SampleParameters.h"

#include "Identifiers.h"
#include "KUndoManager.h"
#include "ListenerCalls.h"
#include "TreeValues.h"

#include <cmath>
#include <limits>
#include <utility>

namespace
{
int readWhole (const juce::ValueTree& tree, const juce::Identifier& property)
{
    return roundToWhole ((double) tree[property]);
}

float readFloat (const juce::ValueTree& tree, const juce::Identifier& property)
{
    return (float) (double) tree[property];
}

// A stored note outside the MIDI range is pulled to its nearest end: 200 reads as 127 and -5 as 0.
int readNote (const juce::ValueTree& tree, const juce::Identifier& property)
{
    return juce::jlimit (0, 127, readWhole (tree, property));
}

// The text from the last dot on, unless that dot belongs to a folder name.
juce::String extensionOfPath (const juce::String& path)
{
    const auto lastDot = path.lastIndexOfChar ('.');
    const auto lastSeparator = juce::jmax (path.lastIndexOfChar ('/'), path.lastIndexOfChar ('\\'));

    // In "/kit.v2/kick" the last dot stands before the last slash, so the result is empty;
    // "/kit.v2/kick.wav" gives ".wav", dot included. A path with no dot has lastDot at -1 and is
    // empty too.
    if (lastDot < 0 || lastDot < lastSeparator)
        return {};

    return path.substring (lastDot);
}

} // namespace

// Never returns less than 1, also for a missing, zero or negative length, so callers can use
// length - 1 as the highest legal start.
int getSampleLengthFromTree (const juce::ValueTree& sampleTree)
{
    const auto length = truncateToInt ((double) sampleTree.getProperty (IDs::sampleLength, 1));
    return length < 2 ? 1 : length;
}

// The end is exclusive, and the result holds at least one sample inside the length. With length
// 1000, (200, 0) gives 200 to 1000 because an end of zero or less means the end of the sample,
// (500, 300) gives 500 to 501, and (1500, 2000) gives 999 to 1000.
juce::Range<int> normaliseSamplePositions (int start, int end, int sampleLength)
{
    const auto length = juce::jmax (1, sampleLength);
    const auto newStart = juce::jlimit (0, length - 1, start);

    if (end <= 0)
        return { newStart, length };

    if (end < newStart + 1)
        return { newStart, newStart + 1 };

    return { newStart, juce::jmin (end, length) };
}

juce::BigInteger makeNoteRangeSet (juce::Range<int> noteRange)
{
    const auto a = juce::jlimit (0, 127, noteRange.getStart());
    const auto b = juce::jlimit (0, 127, noteRange.getEnd());
    const auto low = juce::jmin (a, b);
    const auto high = juce::jmax (a, b);

    juce::BigInteger notes;
    // The upper note is part of the range, unlike the usual end of a juce::Range, hence the + 1:
    // 60 to 64 sets five bits, and 60 to 60 sets one.
    notes.setRange (low, high - low + 1, true);
    return notes;
}

//==============================================================================
SampleParameters::SampleParameters (juce::ValueTree sampleTreeToUse, int initialSampleIndex,
                                    int initialLayerIndex)
    : sampleTree (std::move (sampleTreeToUse))
    , sampleIndex (initialSampleIndex)
    , layerIndex (initialLayerIndex)
{
    // The index is written and the cache filled before the listener is added, so this first write
    // does not run the change handler.
    setNumberUnlessHeld (sampleTree, IDs::sampleIndex, sampleIndex);
    updateCachedValues();
    sampleTree.addListener (this);

    // Older projects lack the extension; it is derived from the path once.
    if (! sampleTree.hasProperty (IDs::sampleFileExtension))
        sampleTree.setProperty (IDs::sampleFileExtension,
                                extensionOfPath (sampleTree[IDs::sampleFilePath].toString()), nullptr);
}

SampleParameters::~SampleParameters() { sampleTree.removeListener (this); }

void SampleParameters::addListener (Listener* listener)
{
    if (listener != nullptr)
        listeners.add (listener);
}

void SampleParameters::removeListener (Listener* listener) { listeners.remove (listener); }

// Fills the cache straight from the tree and writes nothing back: a reversed key pair such as 72
// and 60 is put in order in the atomics while the tree keeps it as stored.
void SampleParameters::updateCachedValues()
{
    sampleID.store (readInt (sampleTree, IDs::sampleID));
    rootNote.store ((float) readNote (sampleTree, IDs::rootNote));

    const auto start = readNote (sampleTree, IDs::keyStart);
    const auto end = readNote (sampleTree, IDs::keyEnd);
    keyStart.store ((float) juce::jmin (start, end));
    keyEnd.store ((float) juce::jmax (start, end));

    cacheFloat (velStart, IDs::velStart);
    cacheFloat (velEnd, IDs::velEnd);
    cacheFloat (sampleStart, IDs::sampleStart);
    cacheFloat (sampleEnd, IDs::sampleEnd);
    cacheFloat (loopMode, IDs::loopMode);
    cacheFloat (loopStart, IDs::loopStart);
    cacheFloat (loopEnd, IDs::loopEnd);
    cacheFloat (loopFade, IDs::loopFade);
    cacheFloat (oneShot, IDs::oneShot);
    cacheFloat (sampleGain, IDs::sampleGain);
    cacheFloat (samplePan, IDs::samplePan);
    cacheFloat (sampleTune, IDs::sampleTune);
    cacheFloat (sampleFadein, IDs::sampleFadein);
    cacheFloat (sampleFadeout, IDs::sampleFadeout);
    cacheFloat (decayPct, IDs::decayPct);
    cacheFloat (sustainPct, IDs::sustainPct);
}

//==============================================================================
void SampleParameters::setRootNote (int note)
{
    beginUndoTransaction ("Set Root Note");
    writeUndoable (IDs::rootNote, juce::jlimit (0, 127, note));
}

// Opens no undo transaction of its own, so both writes join the one already open. The high note is
// held at or above the low one: 70 to 200 becomes 70 to 127.
void SampleParameters::setKeyRange (juce::Range<int> keyRange)
{
    const auto low = juce::jlimit (0, 127, keyRange.getStart());
    const auto high = juce::jlimit (low, 127, keyRange.getEnd());

    // End first, unless the new end lies below the stored start: the change
    // handler would then swap the intermediate pair and the old start would stick.
    if (high < readNote (sampleTree, IDs::keyStart))
    {
        // Going from 60-72 to 40-50, an end written first would make the pair 60/50; the handler
        // would turn it into 50/60, and the start of 40 would then leave 40-60. Start first passes
        // through 40/72, which is legal.
        writeUndoable (IDs::keyStart, low);
        writeUndoable (IDs::keyEnd, high);
    }
    else
    {
        // Going from 60-72 to 80-90, the end first gives 60/90, which is legal; the start first
        // would give 80/72 and be swapped.
        writeUndoable (IDs::keyEnd, high);
        writeUndoable (IDs::keyStart, low);
    }
}

// Like setKeyRange, this joins the open undo transaction. The values are stored as given, and the
// handler neither clamps nor swaps velocities, so the order of the two writes does not change the
// result.
void SampleParameters::setVelocityRange (juce::Range<int> velocityRange)
{
    writeUndoable (IDs::velEnd, velocityRange.getEnd());
    writeUndoable (IDs::velStart, velocityRange.getStart());
}

void SampleParameters::setPlaybackRange (juce::Range<int> playbackRange)
{
    beginUndoTransaction ("Set Playback Range");
    // The range is made legal before it is written, so the handler finds nothing to correct and
    // undo brings back the pair that was stored.
    writePositionPair (IDs::sampleStart, IDs::sampleEnd,
                       normaliseSamplePositions (playbackRange.getStart(), playbackRange.getEnd(),
                                                 getSampleLengthFromTree (sampleTree)));
}

void SampleParameters::setLoopRange (juce::Range<int> loopRange)
{
    beginUndoTransaction ("Set Loop Range");
    writePositionPair (IDs::loopStart, IDs::loopEnd,
                       normaliseSamplePositions (loopRange.getStart(), loopRange.getEnd(),
                                                 getSampleLengthFromTree (sampleTree)));
}

void SampleParameters::setLoopMode (int mode)
{
    beginUndoTransaction ("Set Loop Mode");

    // Changing the mode makes the handler check the loop range. Fitting the range here first puts
    // any correction into the same undo step as the mode: with length 1000, a stored 0/0 becomes 0
    // to 1000.
    if (mode != 0)
        writePositionPair (IDs::loopStart, IDs::loopEnd,
                           normaliseSamplePositions (readInt (sampleTree, IDs::loopStart),
                                                     readInt (sampleTree, IDs::loopEnd),
                                                     getSampleLengthFromTree (sampleTree)));

    writeUndoable (IDs::loopMode, mode);
}

void SampleParameters::setLoopFade (float fade)
{
    beginUndoTransaction ("Set Loop Fade");
    writeUndoable (IDs::loopFade, (double) fade);
}

void SampleParameters::setOneShot (bool shouldBeOneShot)
{
    beginUndoTransaction ("Set One Shot On/Off");
    writeUndoable (IDs::oneShot, shouldBeOneShot);
}

void SampleParameters::setGain (float gain)
{
    beginUndoTransaction ("Set Sample Gain");
    writeUndoable (IDs::sampleGain, (double) gain);
}

void SampleParameters::setPan (float pan)
{
    beginUndoTransaction ("Set Sample Pan");
    writeUndoable (IDs::samplePan, (double) pan);
}

void SampleParameters::setTune (float tune)
{
    beginUndoTransaction ("Set Sample Tune");
    // Tuning is stored as a whole number, so the fraction of the float is dropped.
    writeUndoable (IDs::sampleTune, truncateToInt ((double) tune));
}

void SampleParameters::setFadeIn (float fadeIn)
{
    beginUndoTransaction ("Set sample fade in");
    writeUndoable (IDs::sampleFadein, (double) fadeIn);
}

void SampleParameters::setFadeOut (float fadeOut)
{
    beginUndoTransaction ("Set sample fade out");
    writeUndoable (IDs::sampleFadeout, (double) fadeOut);
}

void SampleParameters::setDecayPercentage (float percentage)
{
    beginUndoTransaction ("Set Decay Percentage");
    writeUndoable (IDs::decayPct, (double) percentage);
}

void SampleParameters::setSustainPercentage (float percentage)
{
    beginUndoTransaction ("Set Sustain percentage");
    writeUndoable (IDs::sustainPct, (double) percentage);
}

// The group has no cached copy: getRoundRobinGroup reads the tree, and listeners still hear the
// change.
void SampleParameters::setRoundRobinGroup (int group)
{
    beginUndoTransaction ("Set Round Robin Group");
    writeUndoable (IDs::rrGroup, group);
}

// Ranges are fitted to the length stored at the time they are set, so set the length before the
// ranges that depend on it.
void SampleParameters::setSampleLength (int lengthInSamples)
{
    beginUndoTransaction ("Set Sample Length");
    writeUndoable (IDs::sampleLength, lengthInSamples);
}

void SampleParameters::setSampleFile (const juce::File& file)
{
    // One transaction covers the three properties, so a single undo restores name, path and
    // extension together.
    beginUndoTransaction ("Set Sample File");
    writeUndoable (IDs::sampleName, file.getFileName());
    writeUndoable (IDs::sampleFilePath, file.getFullPathName());
    writeUndoable (IDs::sampleFileExtension, file.getFileExtension());
}

void SampleParameters::setHasBeenCopied (bool wasCopied)
{
    // Written without the undo manager, so undoing an edit does not change this mark.
    sampleTree.setProperty (IDs::hasBeenCopied, wasCopied, nullptr);
}

//==============================================================================
int SampleParameters::getSampleLength() const { return readInt (sampleTree, IDs::sampleLength); }

juce::String SampleParameters::getSampleName() const { return sampleTree[IDs::sampleName].toString(); }

juce::String SampleParameters::getSampleFilePath() const
{
    return sampleTree[IDs::sampleFilePath].toString();
}

int SampleParameters::getRoundRobinGroup() const { return readInt (sampleTree, IDs::rrGroup); }

juce::Range<int> SampleParameters::makeRange (const std::atomic<float>& start,
                                              const std::atomic<float>& end) noexcept
{
    // setEnd pulls the start down, so a reversed pair never yields a reversed range.
    juce::Range<int> range;
    // A cached pair of 500 and 300 passes through 500-500 and ends as the empty range 300-300. The
    // two atomics are loaded one after the other, not as one unit, so a pair read during a change
    // can mix old and new.
    range.setStart (truncateToInt ((double) start.load()));
    range.setEnd (truncateToInt ((double) end.load()));
    return range;
}

//==============================================================================
void SampleParameters::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property)
{
    // Listeners hear every change before the cache moves, rewrites included.
    callListeners (listeners,
                   [&] (Listener& l) { l.sampleParametersChanged (sampleIndex, layerIndex, property); });

    // A repaired value goes through this handler again, so listeners hear the property once with
    // the raw value and once with the corrected one. For a change of sampleIndex, the listener
    // call above still carries the previous index.
    if (property == IDs::rootNote)
    {
        const auto note = readNote (sampleTree, IDs::rootNote);

        // The cache is set only once the stored note is legal. A stored 200 is rewritten as 127;
        // that nested call finds 127 equal to its clamped value, caches it and ends.
        if (note == readInt (sampleTree, IDs::rootNote))
            rootNote.store ((float) note);
        else
            sampleTree.setProperty (IDs::rootNote, note, nullptr); // the nested change caches it
    }
    else if (property == IDs::keyStart || property == IDs::keyEnd)
    {
        const auto start = readNote (sampleTree, IDs::keyStart);
        const auto end = readNote (sampleTree, IDs::keyEnd);
        const auto low = juce::jmin (start, end);
        const auto high = juce::jmax (start, end);

        if (low == readInt (sampleTree, IDs::keyStart) && high == readInt (sampleTree, IDs::keyEnd))
        {
            keyStart.store ((float) low);
            keyEnd.store ((float) high);
        }
        else
        {
            // A stored 72/60 first becomes 60/60, which the nested call accepts and caches, then
            // 60/72. The cache thus holds a one-note range for a moment.
            sampleTree.setProperty (IDs::keyStart, low, nullptr);
            sampleTree.setProperty (IDs::keyEnd, high, nullptr);
        }
    }
    else if (property == IDs::velStart || property == IDs::velEnd)
    {
        cacheFloat (velStart, IDs::velStart);
        cacheFloat (velEnd, IDs::velEnd);
    }
    else if (property == IDs::sampleStart || property == IDs::sampleEnd)
    {
        normalisePositionPair (IDs::sampleStart, IDs::sampleEnd, sampleStart, sampleEnd);
    }
    else if (property == IDs::loopMode || property == IDs::loopStart || property == IDs::loopEnd)
    {
        // A change of mode alone also runs the range check, so a loop range that does not fit the
        // sample is corrected when looping is switched.
        loopMode.store ((float) readWhole (sampleTree, IDs::loopMode));
        normalisePositionPair (IDs::loopStart, IDs::loopEnd, loopStart, loopEnd);
    }
    else if (property == IDs::loopFade)
        cacheFloat (loopFade, property);
    else if (property == IDs::oneShot)
        cacheFloat (oneShot, property);
    else if (property == IDs::sampleGain)
        cacheFloat (sampleGain, property);
    else if (property == IDs::samplePan)
        cacheFloat (samplePan, property);
    else if (property == IDs::sampleTune)
        cacheFloat (sampleTune, property);
    else if (property == IDs::sampleFadein || property == IDs::sampleFadeout)
    {
        cacheFloat (sampleFadein, IDs::sampleFadein);
        cacheFloat (sampleFadeout, IDs::sampleFadeout);
    }
    else if (property == IDs::decayPct || property == IDs::sustainPct)
    {
        cacheFloat (decayPct, IDs::decayPct);
        cacheFloat (sustainPct, IDs::sustainPct);
    }
    else if (property == IDs::sampleID)
        sampleID.store (readInt (sampleTree, IDs::sampleID));
    else if (property == IDs::sampleIndex)
        sampleIndex = readInt (sampleTree, IDs::sampleIndex);
}

// Makes the stored pair legal and caches the result. It is called from the change handler, so each
// write below re-enters it before returning.
void SampleParameters::normalisePositionPair (const juce::Identifier& startProperty,
                                              const juce::Identifier& endProperty,
                                              std::atomic<float>& cachedStart, std::atomic<float>& cachedEnd)
{
    const auto start = readWhole (sampleTree, startProperty);
    const auto end = readWhole (sampleTree, endProperty);
    const auto normalised = normaliseSamplePositions (start, end, getSampleLengthFromTree (sampleTree));

    // A fractional value that is otherwise legal stays as stored.
    if (normalised.getStart() != start || normalised.getEnd() != end)
    {
        // The nested call sees the new end with the old start and works out the same pair, so the
        // recursion settles. With length 1000, 1500/2000 becomes 1500/1000, then 999/1000, which
        // needs no further write.
        sampleTree.setProperty (endProperty, normalised.getEnd(), nullptr);
        sampleTree.setProperty (startProperty, normalised.getStart(), nullptr);
    }

    // The cache gets whole numbers even where the tree keeps a fraction: a stored start of 10.25
    // stays in the tree and is cached as 10.
    cachedStart.store ((float) normalised.getStart());
    cachedEnd.store ((float) normalised.getEnd());
}

void SampleParameters::writePositionPair (const juce::Identifier& startProperty,
                                          const juce::Identifier& endProperty, juce::Range<int> normalised)
{
    // End first, unless the new end lies at or below the stored start: the change
    // handler would then push the intermediate end past the old start and keep it.
    const auto storedStart =
        juce::jlimit (0, getSampleLengthFromTree (sampleTree) - 1, readWhole (sampleTree, startProperty));

    // Going from 600-900 to 100-300, an end written first would meet the start of 600 and be moved
    // to 601, leaving 100-601. Equality counts as well, since the handler wants the end at least
    // one above the start; setKeyRange can use a plain less-than because one key may be both ends.
    if (storedStart >= normalised.getEnd())
    {
        writeUndoable (startProperty, normalised.getStart());
        writeUndoable (endProperty, normalised.getEnd());
    }
    else
    {
        // Going from 100-300 to 600-900, a start written first would make the handler move the end
        // to 601 outside the undo history, and undo would then return to 100-601 instead of
        // 100-300.
        writeUndoable (endProperty, normalised.getEnd());
        writeUndoable (startProperty, normalised.getStart());
    }
}

// The tree calls its listeners before setProperty returns, so the cache is up to date when a
// setter ends. Writing a value equal to the stored one changes nothing and calls nobody.
void SampleParameters::writeUndoable (const juce::Identifier& property, const juce::var& value)
{
    sampleTree.setProperty (property, value, KUndoManager::getInstance());
}

void SampleParameters::cacheFloat (std::atomic<float>& cached, const juce::Identifier& property)
{
    cached.store (readFloat (sampleTree, property));
}
