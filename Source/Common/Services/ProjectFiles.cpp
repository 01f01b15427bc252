/*
 * Turns project and template files into value trees and writes value trees back as XML text. The
 * readers answer a missing, unparsable or wrongly rooted file with an invalid tree, and
 * readProjectFile adds the reason. Writing and comparing share one serialiser, so
 * fileHoldsValueTree can tell whether a write would change the bytes on disk. A write goes to a
 * temporary file first, which takes the target's place only after its stream was flushed without
 * an error and closed.
 */
#include "Common/Services/ProjectFiles.h"

#include <Parameters/Identifiers.h>
#include <Parameters/KLog.h>
#include <Parameters/SafeReaders.h>

namespace
{
std::unique_ptr<juce::XmlElement> parseProjectXml (const juce::File& file)
{
    if (! file.existsAsFile())
        return {};

    // A refused file reads as one that does not parse.
    return SafeReaders::parseXmlFile (file);
}

const juce::String projectOpenTraceName{ "KavrinoProjectOpenTrace.txt" };

// The one text layout of a written tree, so that a comparison sees what a write would produce.
void writeTreeXml (const juce::XmlElement& xml, juce::OutputStream& out) { xml.writeTo (out, {}); }
} // namespace

ProjectFileContents readProjectFile (const juce::File& file)
{
    if (! file.existsAsFile())
        return { {}, {}, "The file does not exist." };

    juce::String error;
    const auto xml = SafeReaders::parseXmlFile (file, &error);

    if (xml == nullptr)
        return { {}, {}, "The file is damaged: its XML cannot be read (" + error + ")." };

    // Starts from the failure result: root name known, tree invalid, problem set. Only a
    // KAVRINO_STATE root that also converts to a tree of that type replaces it, with an empty
    // problem.
    ProjectFileContents contents{ xml->getTagName(), {}, "The file is not a Kavrino project." };

    if (xml->hasTagName (IDs::KAVRINO_STATE.toString()))
        if (auto tree = juce::ValueTree::fromXml (*xml); tree.hasType (IDs::KAVRINO_STATE))
            contents = { contents.rootType, tree, {} };

    return contents;
}

juce::ValueTree readProjectStateFromFile (const juce::File& file) { return readProjectFile (file).project; }

juce::ValueTree readProjectTemplateFile (const juce::File& file)
{
    const auto xml = parseProjectXml (file);

    if (xml == nullptr)
        return {};

    for (const auto& type : { IDs::KAVRINO_STATE, IDs::GUI })
        if (xml->hasTagName (type.toString()))
            if (auto tree = juce::ValueTree::fromXml (*xml); tree.hasType (type))
                return tree;

    return {};
}

bool writeValueTreeToFile (const juce::ValueTree& tree, const juce::File& target)
{
    // An invalid tree gives no XML, so the call ends before the disk is touched.
    const auto xml = tree.createXml();

    if (xml == nullptr)
        return false;

    juce::TemporaryFile temporary (target);

    {
        // The enclosing block ends the stream's life before the swap below, since an open handle
        // can keep Windows from moving the file.
        juce::FileOutputStream out (temporary.getFile(), 16384);

        if (! out.openedOk())
            return false;

        writeTreeXml (*xml, out);
        out.flush();

        // A short write (full disk) must never replace the good file with a truncated one.
        if (out.getStatus().failed())
            return false;
    }

    if (! temporary.getFile().existsAsFile())
        return false;

    return temporary.overwriteTargetFileWithTemporary();
}

bool fileHoldsValueTree (const juce::File& file, const juce::ValueTree& tree)
{
    if (! file.existsAsFile())
        return false;

    const auto xml = tree.createXml();
    if (xml == nullptr)
        return false;

    juce::MemoryOutputStream expected;
    writeTreeXml (*xml, expected);

    // Comparing sizes first rejects a file of another length without loading it.
    if (file.getSize() != (juce::int64) expected.getDataSize())
        return false;

    juce::MemoryBlock existing;
    return file.loadFileAsData (existing) && existing == expected.getMemoryBlock();
}

juce::File getProjectOpenTraceFile() { return getTraceFolder().getChildFile (projectOpenTraceName); }

void writeProjectOpenTrace (const juce::String& message)
{
    appendTraceFileLine (projectOpenTraceName, message);
}
