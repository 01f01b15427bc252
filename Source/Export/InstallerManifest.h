#pragma once

#include <juce_core/juce_core.h>

/**
    The installer manifest the export writes for the installer script, and the two texts beside
    it. The manifest is JSON: one key per line, strings escaped with escapeJsonString.
*/

/** The plug-in name trimmed, or "KavrinoPlugin" when empty. */
juce::String getInstallerProductName (const juce::String& pluginName);

/** The company name trimmed, or "Kavrino Developer" when empty. */
juce::String getInstallerManufacturer (const juce::String& companyName);

/** The base of the installers' file names: letters, digits, "-", "." and "_" kept, every other
    character turned into "_", "." and "_" trimmed from both ends; "Installer" when nothing is left. */
juce::String makeInstallerBaseName (const juce::String& pluginName);

/** Text for a value Inno Setup expands constants in: every "{" doubled, so a name can never
    name a constant such as {sys}. */
juce::String escapeInnoSetupConstants (const juce::String& text);

/** Appends one payload object (its lines, without the separating comma) when at least one of its
    sources exists as a file or folder. Paths are written as pathPrefix + the path relative to
    baseFolder, with forward slashes. With a singleSourceKey the one source that exists (the macOS
    one first) is written under that key instead of macSource / windowsSource. Empty destinations
    are left out. */
void appendInstallerPayload (juce::StringArray& payloads, const juce::String& type,
                             const juce::File& baseFolder, const juce::File& macSource,
                             const juce::File& windowsSource, const juce::String& singleSourceKey,
                             const juce::String& macDestination, const juce::String& windowsDestination,
                             bool noCompression, const juce::String& pathPrefix = "./");

/** The default EULA for the product and maker, with "\n" line ends. */
juce::String makeDefaultInstallerEula (const juce::String& productName, const juce::String& manufacturer);

/** The install notes for macOS customers, with "\n" line ends. */
juce::String makeInstallNotesText (const juce::String& productName, const juce::String& manufacturer);
