#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <functional>

/*
    The four ready-made projects. They live in code: every run builds them, writes them into
    "ProjectTemplates" and removes what earlier versions generated under retired names. The
    version stamp on a file tells a generated file from a user's own, which is never touched.
*/

/** The kind a template project is wrapped as: it picks the plug-in type and the preset set. */
enum class ProfessionalTemplateKind
{
    synth = 0,
    fx = 1,
    drumMachine = 3
};

/** Paints the missing artwork, writes the four project templates and removes stamped files of
    retired titles and of "Default". writeTraceLine, when given, receives the start-up trace lines
    of the painting step.
*/
void ensureProfessionalTemplates (const std::function<void (const juce::String&)>& writeTraceLine = {});

/** A blank project carrying the stamp, the title as instrument name, the given GUI tree (without
    granular displays), the kind's plug-in type and its factory presets.
*/
juce::ValueTree buildProfessionalTemplateProject (const juce::String& title, const juce::ValueTree& gui,
                                                  ProfessionalTemplateKind kind);

/** True when the root's professionalTemplateVersion is above 0, or failing that the GUI node's
    (the root itself when it is a GUI node, else its GUI child). An invalid tree has no stamp.
*/
bool hasProfessionalTemplateStamp (const juce::ValueTree& tree);

/** Writes the tree as XML unless the file exists and either overwriting is off, or the file holds
    a tree of the same type that is unstamped or stamped with a newer version than the current one.
*/
void writeProfessionalTemplateFile (const juce::File& file, const juce::ValueTree& tree, bool overwrite);

/** Deletes the file when it carries the stamp, and then its ".png" beside it when alsoPreview. */
void removeStampedTemplateFile (const juce::File& file, bool alsoPreview);

/** Deletes <name>.kvrnoTemplate from the GUI template library when it carries the stamp, and
    <name>.png whenever no such template is left beside it.
*/
void removeStampedGuiTemplate (const juce::String& name);
