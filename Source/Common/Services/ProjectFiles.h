#pragma once

#include <juce_data_structures/juce_data_structures.h>

/*
    The two file primitives of a project and the project-open trace. A project file (".kvrno")
    is the XML text of the project tree, root KAVRINO_STATE.
*/

/** The parsed project when the file's root is KAVRINO_STATE, otherwise an invalid tree. */
juce::ValueTree readProjectStateFromFile (const juce::File& file);

/** What a file holds: its root element name ("STATE" for projects of versions before 1.4.2; empty
    when the file does not parse) and, when that is KAVRINO_STATE, the project tree; otherwise
    why it is none, in words for the user. */
struct ProjectFileContents
{
    juce::String rootType;
    juce::ValueTree project;
    juce::String problem;
};

/** Reads and parses the file once. */
ProjectFileContents readProjectFile (const juce::File& file);

/** A template file's tree: a whole project (root KAVRINO_STATE) or a GUI layout alone (root GUI);
    an invalid tree for any other root and for a file that does not parse. */
juce::ValueTree readProjectTemplateFile (const juce::File& file);

/** Writes the tree's XML text to a temporary file beside the target, which then replaces the
    target. True when the target now holds the data; on failure the target is untouched.
*/
bool writeValueTreeToFile (const juce::ValueTree& tree, const juce::File& target);

/** True when the file already holds exactly the bytes writeValueTreeToFile would write for the tree. */
bool fileHoldsValueTree (const juce::File& file, const juce::ValueTree& tree);

/** "KavrinoProjectOpenTrace.txt" in "Kavrino"/"Logs" of the user application data folder. */
juce::File getProjectOpenTraceFile();

/** Appends one line to the project-open trace: local time, " - ", the message, CR LF. */
void writeProjectOpenTrace (const juce::String& message);
