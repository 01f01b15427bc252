#pragma once

#include <juce_core/juce_core.h>

/*
    The identity of a copied macOS plug-in bundle: its Info.plist (executable, names, bundle
    identifier and, for an Audio Unit, the component entries), the executable's file name and,
    for a VST3 bundle, its module info.
*/

/** The two bundles the macOS export makes of each project. */
enum class MacBundleFormat
{
    VST3 = 0,
    AU = 1
};

/** "VST3" or "AU component", as messages name the format. */
juce::String getMacFormatWord (MacBundleFormat format);

/** ".vst3" or ".component". */
juce::String getMacBundleExtension (MacBundleFormat format);

/** "VST3" or "AU", the format's folder in the template layouts. */
juce::String getMacFormatFolder (MacBundleFormat format);

/** Larger Info.plist files are refused: a real one is a few kilobytes. */
inline constexpr juce::int64 maxInfoPlistBytes = 1024 * 1024;

/** The trimmed plug-in name ("KavrinoPlugin" when empty) with "/", ":" and "\" as "-". */
juce::String makeExecutableName (const juce::String& pluginName);

/** One dotted part of a bundle identifier: ASCII letters and digits, each run of anything else
    one "-" (dropped at either end); the fallback when nothing is left; "X" before a leading
    digit. */
juce::String makeBundleIdComponent (const juce::String& text, const juce::String& fallback);

/** The text of the element after the dict's first key element of this text; empty when there
    is none. */
juce::String getPlistString (const juce::XmlElement& dict, const juce::String& key);

/** Makes the value after the dict's first key element of this text a string holding only the
    value; a key with no value after it gets the string put in after it, a missing key is
    appended with the string. False when the element is not a dict. */
bool setPlistString (juce::XmlElement& dict, const juce::String& key, const juce::String& value);

/** Rewrites every dict of the root dict's "AudioComponents" array for the plug-in; true when at
    least one was rewritten. The code is the four-character plug-in code. */
bool rewriteAudioComponents (juce::XmlElement& plistRoot, const juce::String& pluginName,
                             const juce::String& companyName, const juce::String& pluginCode, int pluginType);

/** Gives a copied template bundle the plug-in's identity: its Info.plist, its executable's file
    name and, for VST3, Contents/Resources/moduleinfo.json. False with the error text on failure;
    the Info.plist may then already be rewritten. */
bool rewriteMacBundleIdentity (const juce::File& bundle, const juce::String& pluginName,
                               const juce::String& companyName, const juce::String& pluginCode,
                               int pluginType, MacBundleFormat format, juce::String& error);
