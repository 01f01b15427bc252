/*
 * Finds the template files of a folder, turns one into a value tree and keeps a drawer's open flag
 * in a small text file. readTemplateXml alone decides what counts as a template: the listing and
 * the tree reader both ask it, so they agree on the same file. No state is shared, and each call
 * reads the disk afresh.
 */
#include "TemplateFiles.h"

#include <GUI/SafeImageReader.h>
#include <Parameters/SafeReaders.h>

#include <algorithm>

namespace TemplateFiles
{
std::unique_ptr<juce::XmlElement> readTemplateXml (const juce::File& file)
{
    auto xml = SafeReaders::parseXmlFile (file);

    // The root's name is compared exactly: it becomes the tree's type, which the paste compares
    // exactly (hasTagName would also take "TEMPLATE").
    if (xml == nullptr || xml->getTagName() != "Template")
        return nullptr;

    return xml;
}

juce::ValueTree readTemplateTree (const juce::File& file)
{
    if (const auto xml = readTemplateXml (file))
        return juce::ValueTree::fromXml (*xml);

    // An invalid tree stands for every failure, so callers test isValid() before using it.
    return {};
}

juce::File previewFileFor (const juce::File& templateFile) { return templateFile.withFileExtension (".png"); }

std::vector<Entry> listTemplates (const juce::File& folder)
{
    auto files = SafeReaders::findChildFiles (folder, juce::File::findFiles, false,
                                              juce::String ("*") + templateExtension);

    // Paths that differ only in letter case compare equal here; the stable sort leaves those in
    // the order they were found.
    std::stable_sort (files.begin(), files.end(),
                      [] (const juce::File& a, const juce::File& b)
                      { return a.getFullPathName().compareIgnoreCase (b.getFullPathName()) < 0; });

    std::vector<Entry> entries;

    for (const auto& file : files)
    {
        // The parsed XML is only a test and is dropped at once, so listing costs one full parse
        // per file.
        if (readTemplateXml (file) == nullptr)
            continue;

        const auto previewFile = previewFileFor (file);
        entries.push_back ({ file, previewFile.existsAsFile() ? SafeImageReader::loadImageFile (previewFile)
                                                              : juce::Image() });
    }

    return entries;
}

bool readDrawerExpanded (const juce::File& stateFile)
{
    if (! stateFile.existsAsFile())
        return false;

    const auto text = SafeReaders::readTextFile (stateFile);
    // Trimming lets "1" with a line end count as open, while "10" or an empty text reads as
    // closed.
    return text.has_value() && text->trim() == "1";
}

bool writeDrawerExpanded (const juce::File& stateFile, bool expanded)
{
    const auto folder = stateFile.getParentDirectory();

    if (! folder.isDirectory() && ! folder.createDirectory())
        return false;

    // The two false flags write plain UTF-8 without a byte order mark.
    return stateFile.replaceWithText (expanded ? "1" : "0", false, false, "\r\n");
}
} // namespace TemplateFiles
