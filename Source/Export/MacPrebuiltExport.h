#pragma once

#include "Export/BuildSearchRoots.h"
#include "Export/ExportJob.h"
#include "Export/MacInfoPlist.h"

#include <Parameters/BundlePlatform.h>

class KMemoryLog;

/*
    The macOS export that needs no compiler: prebuilt VST3 and Audio Unit shell bundles, copied
    into the output folder, given the project's identity and side files, cleaned, signed ad hoc
    and installed into the user's plug-in folders.
*/

/** Every place a prebuilt template bundle may lie, in the order they are tried. */
juce::Array<juce::File> getMacPrebuiltTemplateCandidates (int pluginType, MacBundleFormat format,
                                                          const BuildSearchRoots& roots);

/** The first candidate that is a folder holding an executable; an empty File when none is. */
juce::File findMacPrebuiltTemplate (int pluginType, MacBundleFormat format, const BuildSearchRoots& roots);

/**
    Installs a bundle under the name into the user's folder of the format: on macOS
    ~/Library/Audio/Plug-Ins/VST3 or .../Components, elsewhere none. A bundle of the same name
    there is replaced only when it is an earlier export of the same plug-in. After the copy the
    installed bundle is cleaned and signed; a failure there adds a line to the message and the
    result stays true. The message collects one line per problem.
*/
bool installMacBundle (const juce::File& source, const juce::String& name, MacBundleFormat format,
                       juce::File& installed, juce::String& message,
                       BundlePlatform platform = getCurrentBundlePlatform());

/**
    Makes outputFolder/<name>.vst3 and <name>.component from the templates for the job, logging
    each step under "Export"; the installed VST3 bundle becomes the job's installed plug-in path.
    False with the error text when a template is missing or a bundle could not be made; a VST3
    bundle made before an Audio Unit failure stays. The platform chooses the install folders and
    whether the macOS tools run.
*/
bool exportMacPrebuiltBundles (ExportJob& job, KMemoryLog& log, const BuildSearchRoots& roots,
                               BundlePlatform platform, juce::String& error);
