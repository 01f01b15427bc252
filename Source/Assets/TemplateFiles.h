#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

#include <memory>
#include <vector>

/**
    The files of the GUI template library, read without any component: the template files of a
    folder with their previews, one template file as the canvas pastes it, and the drawer's
    remembered open state. Every byte goes through the safe readers.
*/
namespace TemplateFiles
{
/** The extension of a template file; its preview is the file of the same name with ".png". */
inline constexpr const char* templateExtension = ".kvrnoTemplate";

/** One listed template: its file and its preview (a null image when there is none, or it does
    not decode). */
struct Entry
{
    juce::File file;
    juce::Image preview;
};

/** The XML of a template file, or nothing when it does not parse or its root is not "Template"
    (letter case as written). The listing and the drop both read templates through this. */
std::unique_ptr<juce::XmlElement> readTemplateXml (const juce::File& file);

/** The tree of a template file as the canvas pastes it, or an invalid tree when the file is not
    a template. */
juce::ValueTree readTemplateTree (const juce::File& file);

/** The preview file beside a template file. */
juce::File previewFileFor (const juce::File& templateFile);

/** The templates directly in the folder (links followed), sorted by full path without regard to
    case, each with its preview; files that are not templates are left out. */
std::vector<Entry> listTemplates (const juce::File& folder);

/** True only when the state file's whole text, trimmed, is "1"; missing or unreadable: false. */
bool readDrawerExpanded (const juce::File& stateFile);

/** Replaces the state file's text by "1" or "0", creating its folder; false when it fails. */
bool writeDrawerExpanded (const juce::File& stateFile, bool expanded);
} // namespace TemplateFiles
