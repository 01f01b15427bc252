/*
 * Picks the file an edited sample is saved to and writes it there. chooseTarget() decides the name
 * from the files on disk and from the paths held by the nodes of the instrument tree; write() then
 * fills a temporary file and renames it onto that name. The two share no state, so the node's path
 * has to be updated by the caller, from the target as write() leaves it.
 */
#include "Mapping/SampleEditFileWriter.h"

#include <Parameters/Identifiers.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdio>

namespace
{
bool sampleEditNamesFile (const juce::ValueTree& node, const juce::File& file)
{
    // juce::File expects an absolute path, so an empty or relative one is ruled out first and
    // counts as naming no file.
    const auto path = node[IDs::sampleFilePath].toString();
    return path.isNotEmpty() && juce::File::isAbsolutePath (path) && juce::File (path) == file;
}

/** The stem without a trailing number after the edit suffix: "kick_kavrino_edit2" gives
    "kick_kavrino_edit"; an empty string when the stem has no edit suffix. */
juce::String sampleEditRootOf (const juce::String& stem)
{
    // The digits go before the test, so "take12" becomes "take", lacks the suffix and gives an
    // empty string.
    auto root = stem.trimCharactersAtEnd ("0123456789");
    return root.endsWith (SampleEditFileWriter::editSuffix) ? root : juce::String();
}
} // namespace

bool SampleEditFileWriter::isUsedByOtherNode (const juce::File& file, const juce::ValueTree& sampleNode,
                                              const juce::ValueTree& tree)
{
    // ValueTree compares by identity, so a second node with the same properties still counts as
    // another one.
    if (tree.hasType (IDs::SAMPLE) && tree != sampleNode && sampleEditNamesFile (tree, file))
        return true;

    for (const auto& child : tree)
        if (isUsedByOtherNode (file, sampleNode, child))
            return true;

    return false;
}

juce::File SampleEditFileWriter::chooseTarget (const juce::File& currentFile,
                                               const juce::ValueTree& sampleNode,
                                               const juce::ValueTree& instrumentTree)
{
    // With no file on disk there is no folder to write beside, so the edit goes to an unused name
    // in the temporary directory.
    if (! currentFile.existsAsFile())
        return juce::File::getSpecialLocation (juce::File::tempDirectory)
            .getChildFile ("Kavrino_modified_sample.wav")
            .getNonexistentSibling (false);

    const auto folder = currentFile.getParentDirectory();
    const auto stem = currentFile.getFileNameWithoutExtension();
    const auto mine = [&] (const juce::File& f)
    { return sampleEditNamesFile (sampleNode, f) && ! isUsedByOtherNode (f, sampleNode, instrumentTree); };
    // A name that another node holds is not free even when its file is missing, or that node would
    // start to play this edit.
    const auto free = [&] (const juce::File& f)
    { return ! f.exists() && ! isUsedByOtherNode (f, sampleNode, instrumentTree); };

    // An edit file that this node alone uses is written again; the suffix is never doubled.
    auto root = sampleEditRootOf (stem);

    if (root.isNotEmpty() && currentFile.hasFileExtension ("wav") && mine (currentFile))
        return currentFile;

    if (root.isEmpty())
        root = stem + editSuffix;

    const auto legalRoot = juce::File::createLegalFileName (root);
    const auto first = folder.getChildFile (legalRoot + ".wav");

    // When two nodes share "kick_kavrino_edit.wav", both tests fail on it and the loop below goes
    // on to "kick_kavrino_edit2.wav".
    if (mine (first) || free (first))
        return first;

    for (int n = 2;; ++n)
    {
        const auto numbered = folder.getChildFile (legalRoot + juce::String (n) + ".wav");

        if (free (numbered))
            return numbered;
    }
}

juce::File SampleEditFileWriter::temporaryFileFor (const juce::File& target)
{
    // Placed in the target's own folder so that the rename stays on one volume.
    return target.getSiblingFile (target.getFileNameWithoutExtension() + "_writing.tmp.wav");
}

bool SampleEditFileWriter::write (const juce::AudioBuffer<float>& audio, double sampleRate,
                                  juce::File& target, juce::String& error)
{
    const auto temporary = temporaryFileFor (target);

    // FileOutputStream appends to a file that exists, so a leftover must be gone before the stream
    // is opened.
    if (temporary.exists() && ! temporary.deleteFile())
    {
        error = "Could not write " + target.getFileName();
        return false;
    }

    auto stream = std::make_unique<juce::FileOutputStream> (temporary, 32768);

    if (! stream->openedOk())
    {
        error = "Could not write " + target.getFileName();
        return false;
    }

    bool written = false;
    {
        juce::WavAudioFormat wav;
        auto* rawStream = stream.get();
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (rawStream, sampleRate, (unsigned int) audio.getNumChannels(), 24, {}, 0));

        // The writer owns the stream only if it was created; releasing it earlier would leak it on
        // failure, and not releasing it would delete it twice.
        if (writer != nullptr)
        {
            stream.release();
            // The stream is buffered, so a full disk may show only at the flush; the status is
            // therefore read last, while the writer still keeps rawStream alive.
            written = writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()) &&
                      writer->flush() && rawStream->getStatus().wasOk();
        }
    }

    // Closes the file when no writer took it over, so that it can be deleted below.
    stream.reset();

    if (! written)
    {
        temporary.deleteFile();
        error = "Could not write " + target.getFileName();
        return false;
    }

    // rename() replaces the target in one step: a reader sees the old file or the new one.
    if (std::rename (temporary.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0)
        return true;

    const auto sibling = target.getNonexistentSibling (false);

    if (std::rename (temporary.getFullPathName().toRawUTF8(), sibling.getFullPathName().toRawUTF8()) == 0)
    {
        // Tells the caller which file really holds the audio.
        target = sibling;
        return true;
    }

    temporary.deleteFile();
    error = "Could not write " + target.getFileName();
    return false;
}
