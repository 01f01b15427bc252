#pragma once

#include "Export/NativeBuildSettings.h"

#include <Parameters/BundlePlatform.h>

/*
    The CMake project a native build writes beside its output folder: the name rules, the
    generated CMakeLists.txt, the copied template sources, the project data in Resources and its
    copy into a built bundle. Files are rewritten only when their content changed, so a repeated
    build recompiles only what did.

    The functions that can fail return false with the message in error; a message that ends in
    "Diagnostics:" is followed by the diagnostics text given.
*/

/** The name with every character below 32 and each of < > : " / \ | ? * turned into '_', trimmed
    of white space and then of leading and trailing '.'; the fallback when nothing is left. */
juce::String makeSafeFileName (const juce::String& name, const juce::String& fallback);

/** The stem of the files the build project makes for the name: the safe file name with ';' as
    '_' too, which CMake would read in a path as a list separator. */
juce::String makeBuildFileStem (const juce::String& name, const juce::String& fallback);

/** ASCII letters, digits and '_' of the name ('-' and space become '_', the rest is dropped),
    trimmed of '_'; the fallback when empty, prefixed "K_" when it begins with a digit. */
juce::String makeCMakeTargetName (const juce::String& name, const juce::String& fallback);

/** The text as the content of a quoted CMake argument, also inside the legacy quotes of a
    definition: '\', '"', ';', '$', '(', ')' and '#' escaped with a backslash, CR and LF as spaces. */
juce::String escapeCMakeString (const juce::String& text);

/** A plug-in or company name as the content of a quoted CMake argument whose value JUCE and the
    definitions use as the content of a C string: line breaks as spaces, '\' and '"' escaped for
    C, ';' as the C escape \073, then escapeCMakeString(). */
juce::String escapeCMakeNameString (const juce::String& text);

/** Why the settings cannot go into a build project (a name holding a control character other
    than a line break, or "$<"; a code that is not four ASCII letters or digits, a category with other
    characters than letters, digits, spaces and '|'); empty when they can. */
juce::String checkNativeBuildNames (const NativeBuildSettings& settings);

/** Copies the file unless the destination already holds the same bytes (its time then stays). */
bool copyFileIfChanged (const juce::File& source, const juce::File& destination);

/** Writes the text as UTF-8 without byte-order mark, line ends as CR LF, unless the file already
    holds exactly that. */
bool writeTextIfChanged (const juce::File& file, const juce::String& text);

/** The template sources the generated project lists, in its order. */
juce::StringArray getPluginSourceNames();

/** The template sources every template must carry when its Source folder lists no files. */
juce::StringArray getRequiredTemplateSourceNames();

/** The generated CMakeLists.txt (LF line ends), listing those of getPluginSourceNames() that are
    in listedSources. */
juce::String makeCMakeListsText (const NativeBuildSettings& settings, const juce::File& juceFolder,
                                 const juce::File& moduleFolder, BundlePlatform platform,
                                 const juce::StringArray& listedSources);

/** Copies the template's Source files into projectFolder/Source, each only when changed. */
bool copyTemplateSourceFiles (const juce::File& exportTemplate, const juce::File& projectFolder,
                              const juce::String& diagnostics, juce::String& error);

/** A copy of the project tree with the plug-in's type and identity written in (a name, company
    or code only when not empty) and unauthored granular displays removed. */
juce::ValueTree prepareStateForExport (const juce::ValueTree& projectTree, bool isSynth,
                                       const juce::String& pluginName, const juce::String& companyName,
                                       const juce::String& pluginCode);

/** Rewrites projectFolder/Resources: metadata, the three state files, the layout's assets, the
    state's samples (in Samples) and one PNG file per embedded image. */
bool writeProjectResources (const NativeBuildSettings& settings, const juce::File& projectFolder,
                            juce::String& error);

/** Copies the settings' sample files into projectFolder/Resources. */
bool copyProjectSampleFiles (const NativeBuildSettings& settings, const juce::File& projectFolder,
                             juce::String& error);

/** Copies the metadata, the state files and the Assets and Samples folders of the project's
    Resources into the bundle's Contents/Resources. */
void copyEmbeddedResourcesIntoBundle (const juce::File& projectFolder, const juce::File& bundle);
