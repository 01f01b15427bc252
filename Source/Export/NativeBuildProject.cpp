/*
 * Generates the CMake project a plug-in is compiled from, with its CMakeLists text, template
 * sources and resources, and puts the resources into the built bundle. checkNativeBuildNames() has
 * to pass first, because makeCMakeListsText() writes the codes and the category without quotes.
 * writeProjectResources() empties the Resources folder, so copyProjectSampleFiles() must come
 * after it, and copyEmbeddedResourcesIntoBundle() reads what was left there. copyFileIfChanged()
 * and writeTextIfChanged() leave a file with equal content untouched, so its time stamp gives the
 * build no reason to compile again. No state is kept between calls; settings and folders are
 * passed in.
 */
#include "Export/NativeBuildProject.h"

#include "Export/ExportBundleWriter.h"
#include "Export/GranularVisualPruning.h"
#include "Export/PluginIdentity.h"

#include <GUI/SafeImageReader.h>
#include <Parameters/ExpansionFolders.h>
#include <Parameters/Identifiers.h>
#include <Parameters/SafeReaders.h>

namespace
{
// Only ASCII counts. JUCE's own letter test also accepts accented letters, which must not get into
// the four-character codes or a CMake target name.
bool isProjectCodeCharacter (juce::juce_wchar c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

/** Why a name cannot be carried by JUCE's CMake functions and our definitions; empty when it can. */
juce::String nativeProjectNameProblem (const juce::String& name)
{
    // Quotes, backslashes and semicolons are escaped and line breaks become spaces; other
    // control characters have no place in a name.
    for (auto c : name)
        if ((c < 32 && c != '\r' && c != '\n') || c == 127)
            return "control characters other than line breaks";

    // CMake would evaluate it as a generator expression in the definitions.
    if (name.contains ("$<"))
        return "the text \"$<\"";

    return {};
}

// Exactly four characters: "Kv01" passes, "Kv1" and "Kv-1" do not. The codes stand unquoted in the
// CMake text, so a space or bracket would change how the line is read.
bool isNativeProjectCode (const juce::String& code)
{
    if (code.length() != 4)
        return false;

    for (auto c : code)
        if (! isProjectCodeCharacter (c))
            return false;

    return true;
}

// The category is written unquoted as well: "Fx|Delay" passes, "Fx;Delay" does not. A blank one is
// refused because it would leave VST3_CATEGORIES without a value.
bool isNativeProjectCategory (const juce::String& category)
{
    for (auto c : category)
        if (! (isProjectCodeCharacter (c) || c == ' ' || c == '|'))
            return false;

    return category.trim().isNotEmpty();
}

/** A program-side path inside the generated file's double quotes, with '/' separators. */
juce::String nativeProjectQuotedPath (const juce::File& folder)
{
    // Separators are turned before the escaping, which would otherwise double each back-slash:
    // C:\My Kit becomes "C:/My Kit", quotes included.
    return "\"" + escapeCMakeString (folder.getFullPathName().replaceCharacter ('\\', '/')) + "\"";
}

// False also when a file is missing or cannot be opened, so copyFileIfChanged() then goes on to
// copy. Comparing the sizes first spares reading files that cannot be equal.
bool nativeProjectSameBytes (const juce::File& a, const juce::File& b)
{
    if (! a.existsAsFile() || ! b.existsAsFile() || a.getSize() != b.getSize())
        return false;

    juce::FileInputStream first (a), second (b);

    if (! first.openedOk() || ! second.openedOk())
        return false;

    constexpr int blockSize = 65536;
    juce::HeapBlock<char> left (blockSize), right (blockSize);

    for (;;)
    {
        const auto readLeft = first.read (left, blockSize);
        const auto readRight = second.read (right, blockSize);

        // The files are read in step. Two equal files of 100000 bytes give reads of 65536, 34464
        // and 0 on both sides, and the matching zero reads end the loop with true.
        if (readLeft != readRight)
            return false;

        if (readLeft <= 0)
            return true;

        // Only the bytes just read are compared; after a short read the rest of each buffer still
        // holds the block before.
        if (std::memcmp (left, right, (size_t) readLeft) != 0)
            return false;
    }
}

/** A JSON string that keeps every letter as UTF-8: the shell's host-facing name is the text
    between the quotes as it stands, so a \u escape would reach the host as six characters. */
juce::String nativeProjectJsonString (const juce::String& text)
{
    juce::String result ("\"");

    for (auto c : text)
    {
        if (c == '"' || c == '\\')
            result << "\\" << juce::String::charToString (c);
        else if (c < 32)
            result << "\\u" << juce::String::toHexString ((int) c).paddedLeft ('0', 4);
        else
            result << juce::String::charToString (c);
    }

    return result + "\"";
}

bool nativeProjectWriteXml (const juce::ValueTree& tree, const juce::File& file)
{
    const auto xml = tree.createXml();
    return xml != nullptr && writeTextIfChanged (file, xml->toString());
}

void nativeProjectWriteImages (const juce::ValueTree& state, const juce::File& resources)
{
    // The IMAGES child of GUI wins when there is one, even an empty one; only without it is a list
    // directly under the root used.
    auto images = state.getChildWithName (IDs::GUI).getChildWithName (IDs::IMAGES);

    if (! images.isValid())
        images = state.getChildWithName (IDs::IMAGES);

    for (const auto& image : images)
    {
        // The type name of the child is the image's name, so a child of type Logo becomes
        // Logo.png. Entries without data, with a name that is not a plain file name, or with data
        // that does not decode are passed over and do not fail the export.
        const auto name = image.getType().toString();
        const auto data = image.getProperty (IDs::imageData).toString();

        if (name.isEmpty() || data.isEmpty() || ! isPlainPathName (name + ".png"))
            continue;

        juce::MemoryBlock bytes;

        if (! SafeImageReader::imageBytesFromBase64 (data, bytes))
            continue;

        const auto target = resources.getChildFile (name + ".png");

        // The size comparison avoids loading a file that must differ anyway; a file with the same
        // bytes is not written again.
        if (target.existsAsFile() && target.getSize() == (juce::int64) bytes.getSize())
        {
            juce::MemoryBlock existing;

            if (target.loadFileAsData (existing) && existing == bytes)
                continue;
        }

        target.replaceWithData (bytes.getData(), bytes.getSize());
    }
}
} // namespace

// Replaces control characters and the ones Windows forbids in file names with an underscore. The
// fallback is returned as given, without being cleaned, so callers must pass a usable name.
juce::String makeSafeFileName (const juce::String& name, const juce::String& fallback)
{
    juce::String result;

    for (auto c : name)
        result += (c < 32 || juce::String ("<>:\"/\\|?*").containsChar (c)) ? juce::String ("_")
                                                                            : juce::String::charToString (c);

    // Blanks are trimmed first so that the dots behind them are reached: " .My:Synth?. " becomes
    // ".My_Synth_." and then "My_Synth_". A name of dots alone ends up empty and gives the
    // fallback.
    result = result.trim().trimCharactersAtStart (".").trimCharactersAtEnd (".");
    return result.isEmpty() ? fallback : result;
}

// A semicolon is legal in a file name but separates list items in CMake, so it is replaced here as
// well: "A;B" becomes "A_B".
juce::String makeBuildFileStem (const juce::String& name, const juce::String& fallback)
{
    return makeSafeFileName (name, fallback).replaceCharacter (';', '_');
}

// Blanks and hyphens turn into underscores and other characters outside the ASCII set are dropped,
// so "My Synth-2" becomes "My_Synth_2" and "A+B" becomes "AB". A name with nothing usable in it
// gives the fallback.
juce::String makeCMakeTargetName (const juce::String& name, const juce::String& fallback)
{
    juce::String result;

    for (auto c : name)
    {
        if (isProjectCodeCharacter (c) || c == '_')
            result += juce::String::charToString (c);
        else if (c == '-' || c == ' ')
            result += "_";
    }

    result = result.trimCharactersAtStart ("_").trimCharactersAtEnd ("_");

    if (result.isEmpty())
        return fallback;

    // A target name must not start with a digit here: "808 Bass-Kit!" is "808_Bass_Kit" at this
    // point and leaves as "K_808_Bass_Kit".
    return juce::CharacterFunctions::isDigit (result[0]) ? "K_" + result : result;
}

// For text that stands between double quotes in a CMake file. Escaping the dollar sign keeps CMake
// from expanding a variable: ${HOME} is written as \${HOME} and read back as the plain text. Each
// line break character becomes a space of its own, so CR LF gives two.
juce::String escapeCMakeString (const juce::String& text)
{
    juce::String result;

    for (auto c : text)
    {
        if (c == '\r' || c == '\n')
            result << " ";
        else if (juce::String ("\\\";$()#").containsChar (c))
            result << "\\" << juce::String::charToString (c);
        else
            result << juce::String::charToString (c);
    }

    return result;
}

juce::String escapeCMakeNameString (const juce::String& text)
{
    // JUCE writes the names into compile definitions and generated C++ as they stand, so the
    // value CMake reads is already a C string's content; a ';' would split a CMake list.
    juce::String forC;

    for (auto c : text.replaceCharacters ("\r\n", "  "))
    {
        // The text is first made the content of a C string and only then escaped for CMake; the
        // two layers are undone in reverse. "A;B" becomes A\073B, stands in the file as A\\073B,
        // is read by CMake as A\073B and by the C++ compiler as A;B. An octal escape ends after
        // three digits, so a digit that follows the semicolon is not swallowed.
        if (c == '\\' || c == '"')
            forC << "\\" << juce::String::charToString (c);
        else if (c == ';')
            forC << "\\073";
        else
            forC << juce::String::charToString (c);
    }

    return escapeCMakeString (forC);
}

// Returns the message for the first setting that fails, in the order plug-in name, company,
// manufacturer code, plug-in code, category; an empty text means that all of them passed. An empty
// plug-in or company name is accepted.
juce::String checkNativeBuildNames (const NativeBuildSettings& settings)
{
    // Line breaks are flattened in the message only, so the quoted name stays on one line; the
    // setting itself is not changed.
    const auto checkName = [] (const juce::String& what, const juce::String& name) -> juce::String
    {
        if (const auto problem = nativeProjectNameProblem (name); problem.isNotEmpty())
            return what + " cannot be used for a native build: \"" +
                   name.replace ("\n", " ").replace ("\r", " ") + "\"\nThe build files cannot carry " +
                   problem + ". Please rename it and export again.";

        return {};
    };

    if (auto problem = checkName ("Plugin name", settings.pluginName); problem.isNotEmpty())
        return problem;

    if (auto problem = checkName ("Company name", settings.companyName); problem.isNotEmpty())
        return problem;

    if (! isNativeProjectCode (settings.manufacturerCode))
        return "Manufacturer code must be four ASCII letters or digits: \"" + settings.manufacturerCode +
               "\"";

    if (! isNativeProjectCode (settings.pluginCode))
        return "Plugin code must be four ASCII letters or digits: \"" + settings.pluginCode + "\"";

    if (! isNativeProjectCategory (settings.vst3Category))
        return "VST3 category must be ASCII letters, digits, spaces and '|': \"" + settings.vst3Category +
               "\"";

    return {};
}

// True means that the destination now holds the source's bytes, whether or not anything was
// copied. An identical destination keeps its time stamp.
bool copyFileIfChanged (const juce::File& source, const juce::File& destination)
{
    if (nativeProjectSameBytes (source, destination))
        return true;

    // createDirectory() also succeeds when the folder is already there, so this ends the copy only
    // when there is no folder to write into.
    if (! destination.getParentDirectory().createDirectory())
        return false;

    if (destination.existsAsFile() && ! destination.deleteFile())
        return false;

    return source.copyFileTo (destination);
}

bool writeTextIfChanged (const juce::File& file, const juce::String& text)
{
    // Compared as it would be written, so an unchanged text never touches the file.
    const auto converted = text.replace ("\r\n", "\n").replace ("\n", "\r\n");
    // The pointer leads into converted, which therefore has to stay alive and unchanged until the
    // write below. The byte count leaves out the terminating zero. CR LF is folded to LF before
    // the expansion, so text that already has CR LF does not get a second CR; "a\nb" grows from
    // three bytes to four.
    const auto* bytes = converted.toRawUTF8();
    const auto size = converted.getNumBytesAsUTF8();

    if (file.existsAsFile() && file.getSize() == (juce::int64) size)
    {
        juce::MemoryBlock existing;

        if (file.loadFileAsData (existing) && existing.matches (bytes, size))
            return true;
    }

    return file.getParentDirectory().createDirectory() && file.replaceWithData (bytes, size);
}

// The sources named in the CMake text, in this order. A file added to the template is copied
// without being listed here, but it enters PLUGIN_SOURCES only when its name is in this list and
// in listedSources.
juce::StringArray getPluginSourceNames()
{
    return { "PluginProcessor.cpp",
             "PluginProcessor.h",
             "PluginEditor.cpp",
             "PluginEditor.h",
             "GUIRenderer.cpp",
             "GUIRenderer.h",
             "PluginData.h",
             "ExportPresetBrowser.cpp",
             "ExportPresetBrowser.h",
             "PluginExpansionBrowser.cpp",
             "PluginExpansionBrowser.h" };
}

// The names copyTemplateSourceFiles() asks for when it finds no files in the template. They are
// the plug-in sources plus FXProcessor.h, which the CMake text does not list.
juce::StringArray getRequiredTemplateSourceNames()
{
    return { "ExportPresetBrowser.cpp",  "ExportPresetBrowser.h", "FXProcessor.h",
             "GUIRenderer.cpp",          "GUIRenderer.h",         "PluginData.h",
             "PluginEditor.cpp",         "PluginEditor.h",        "PluginExpansionBrowser.cpp",
             "PluginExpansionBrowser.h", "PluginProcessor.cpp",   "PluginProcessor.h" };
}

// Returns the text only and writes nothing. The settings must have passed checkNativeBuildNames().
// The include paths expect a folder named KavrinoModule, and a CMake folder, beside each other in
// the parent of moduleFolder.
juce::String makeCMakeListsText (const NativeBuildSettings& settings, const juce::File& juceFolder,
                                 const juce::File& moduleFolder, BundlePlatform platform,
                                 const juce::StringArray& listedSources)
{
    const auto mac = platform == BundlePlatform::MacOS;
    const auto target = makeCMakeTargetName (settings.pluginName, "KavrinoExport");
    const auto name = "\"" + escapeCMakeNameString (settings.pluginName) + "\"";
    // JUCE names the built bundle and its module after the product; hosts are shown the names the
    // bundle's metadata gives, so the product is the name as a file can carry it.
    const auto product =
        "\"" + escapeCMakeString (makeBuildFileStem (settings.pluginName, "KavrinoExport")) + "\"";
    const auto company = "\"" + escapeCMakeNameString (settings.companyName) + "\"";
    const auto synth = settings.isSynth ? "TRUE" : "FALSE";
    const auto parent = moduleFolder.getParentDirectory();
    const auto parentPath = parent.getFullPathName().replaceCharacter ('\\', '/');

    // Inside quotes, so a program folder with a space or a '$' stays one path.
    const auto underParent = [&parent] (const juce::String& relative)
    {
        return "\"" + escapeCMakeString ((parent.getFullPathName() + relative).replaceCharacter ('\\', '/')) +
               "\"";
    };

    juce::StringArray lines;
    lines.add ("cmake_minimum_required(VERSION 3.16)");
    lines.add ({});
    lines.add ("if (APPLE)");
    // CMake reads the deployment target while it handles the first project() call, so this has to
    // stay above that line.
    lines.add ("    set(CMAKE_OSX_DEPLOYMENT_TARGET \"11.0\" CACHE STRING \"Minimum macOS deployment "
               "target\" FORCE)");
    lines.add ("endif()");
    lines.add ({});
    lines.add ("project(" + target + " VERSION 1.0.0 LANGUAGES C CXX)");
    lines.add ({});
    // The order of these lines matters: the input folder is set before the include, and
    // KAVRINO_JUCE_SOURCE_DIR, which this text does not set itself, is used after it.
    // juce_add_plugin() further down needs JUCE to have been added.
    lines.add ("set(KAVRINO_JUCE_INPUT_DIR " + nativeProjectQuotedPath (juceFolder) + ")");
    lines.add ("include(" + underParent ("/CMake/ApplyKavrinoJucePatches.cmake") + ")");
    lines.add ("add_subdirectory(\"${KAVRINO_JUCE_SOURCE_DIR}\" JUCE)");
    // CMake demands the second argument, a build folder name, for a source folder that lies
    // outside the project tree.
    lines.add ("add_subdirectory(" + nativeProjectQuotedPath (moduleFolder) + " KavrinoModule)");
    lines.add ({});
    lines.add ("set(PLUGIN_SOURCES");

    // Walks the fixed list rather than listedSources, so the order in the file is stable and
    // unknown names are ignored. An unchanged set of sources thus gives the same text.
    for (const auto& source : getPluginSourceNames())
        if (listedSources.contains (source))
            lines.add ("    Source/" + source);

    lines.add (")");
    lines.add ({});
    lines.add ("juce_add_plugin(" + target);
    lines.add ("    PRODUCT_NAME " + product);
    lines.add ("    COMPANY_NAME " + company);
    lines.add (juce::String ("    IS_SYNTH ") + synth);
    lines.add (juce::String ("    NEEDS_MIDI_INPUT ") + synth);
    lines.add ("    NEEDS_MIDI_OUTPUT FALSE");
    lines.add ("    IS_MIDI_EFFECT FALSE");
    lines.add ("    EDITOR_WANTS_KEYBOARD_FOCUS TRUE");
    lines.add ("    COPY_PLUGIN_AFTER_BUILD FALSE");
    lines.add ("    PLUGIN_MANUFACTURER_CODE " + settings.manufacturerCode);
    lines.add ("    PLUGIN_CODE " + settings.pluginCode);
    // Audio Units exist only on Apple systems, so AU is built, and hosted through
    // JUCE_PLUGINHOST_AU below, only when the platform is macOS.
    lines.add (juce::String ("    FORMATS ") + (mac ? "VST3 AU" : "VST3"));
    lines.add ("    VST3_AUTO_MANIFEST TRUE");
    lines.add ("    VST3_CATEGORIES " + settings.vst3Category);
    lines.add (")");
    lines.add ({});
    lines.add ("juce_generate_juce_header(" + target + ")");
    lines.add ({});
    lines.add ("target_sources(" + target);
    lines.add ("    PRIVATE");
    lines.add ("        ${PLUGIN_SOURCES}");
    lines.add (")");
    lines.add ({});
    lines.add ("target_include_directories(" + target);
    lines.add ("    PRIVATE");
    lines.add ("        ${CMAKE_CURRENT_SOURCE_DIR}/Source");
    lines.add ("        \"" + escapeCMakeString (parentPath) + "\"");
    lines.add ("        " + underParent ("/KavrinoModule"));
    lines.add ("        " + underParent ("/KavrinoModule/Parameters"));
    lines.add ("        " + underParent ("/KavrinoModule/GUI"));
    lines.add (")");
    lines.add ({});
    // PUBLIC passes the definitions on to the wrapper target JUCE makes for each format, so the
    // shared code and the wrappers are compiled with the same values.
    lines.add ("target_compile_definitions(" + target + " PUBLIC");

    for (const auto* definition : { "JUCE_WEB_BROWSER=0", "JUCE_USE_CURL=0", "JUCE_VST3_CAN_REPLACE_VST2=0",
                                    "JUCE_DISPLAY_SPLASH_SCREEN=0", "JUCE_PLUGINHOST_VST3=1" })
        lines.add ("    " + juce::String (definition));

    lines.add (juce::String ("    JUCE_PLUGINHOST_AU=") + (mac ? "1" : "0"));
    lines.add ("    IS_KAVRINO_PLUGIN=1");
    lines.add ("    KAVRINO_DYNAMIC_VST3_IDENTITY=1");
    // These names carry the C string escapes of escapeCMakeNameString(), while PRODUCT_NAME above
    // has the form for a file. The two can differ: "A:B" is the product "A_B" but stays "A:B"
    // here.
    lines.add ("    KAVRINO_PLUGIN_NAME=" + name);
    lines.add ("    KAVRINO_COMPANY_NAME=" + company);
    lines.add ("    PLUGIN_NAME=" + name);
    lines.add ("    COMPANY_NAME=" + company);
    lines.add (")");
    lines.add ({});
    lines.add ("target_link_libraries(" + target);
    lines.add ("    PRIVATE");

    for (const auto* library : { "juce::juce_audio_utils", "juce::juce_audio_processors",
                                 "juce::juce_audio_formats", "juce::juce_dsp", "KavrinoModule" })
        lines.add ("        " + juce::String (library));

    lines.add ("    PUBLIC");
    lines.add ("        juce::juce_recommended_config_flags");
    lines.add (")");
    lines.add ({});
    lines.add (
        "option(KAVRINO_EXPORT_ENABLE_LTO \"Enable slower link-time optimization for final release exports\" "
        "OFF)");
    lines.add ("if (KAVRINO_EXPORT_ENABLE_LTO)");
    lines.add ("    target_link_libraries(" + target + " PUBLIC juce::juce_recommended_lto_flags)");
    lines.add ("endif()");
    lines.add ({});
    lines.add ("if (MSVC)");
    // /FS makes parallel compiler processes take turns at the shared debug database, which could
    // otherwise fail to open.
    lines.add ("    target_compile_options(" + target + " PRIVATE /W4 /FS)");
    lines.add ("else()");
    lines.add ("    target_compile_options(" + target + " PRIVATE -Wall -Wextra -Wno-unused-parameter)");
    lines.add ("endif()");

    return lines.joinIntoString ("\n") + "\n";
}

// Copies the files that lie directly in the template's Source folder; subfolders are not searched.
// Stops at the first failure, leaving the files copied so far in place, and adds the caller's
// diagnostics to the error text.
bool copyTemplateSourceFiles (const juce::File& exportTemplate, const juce::File& projectFolder,
                              const juce::String& diagnostics, juce::String& error)
{
    const auto source = exportTemplate.getChildFile ("Source");
    const auto destination = projectFolder.getChildFile ("Source");

    if (! destination.createDirectory() || ! destination.isDirectory())
    {
        error = "Failed to create Source directory: " + destination.getFullPathName() + "\n\nDiagnostics:\n" +
                diagnostics;
        return false;
    }

    auto files = SafeReaders::findChildFiles (source, juce::File::findFiles, false);

    // With nothing found, the loop below would copy nothing and report success. Using the required
    // names instead makes it fail on the first missing one, so the error names a file.
    if (files.isEmpty())
        for (const auto& name : getRequiredTemplateSourceNames())
            files.add (source.getChildFile (name));

    for (const auto& file : files)
    {
        if (! file.existsAsFile())
        {
            error = "Export template is missing required source file: " + file.getFullPathName() +
                    "\nTemplate directory: " + exportTemplate.getFullPathName() +
                    "\nSource directory: " + source.getFullPathName() + "\n\nDiagnostics:\n" + diagnostics;
            return false;
        }

        const auto target = destination.getChildFile (file.getFileName());

        if (! copyFileIfChanged (file, target))
        {
            error = "Failed to copy: " + file.getFileName() + "\nFrom: " + file.getFullPathName() +
                    "\nTo: " + target.getFullPathName() + "\n\nDiagnostics:\n" + diagnostics;
            return false;
        }
    }

    return true;
}

// Returns the project tree as the exported plug-in should see it: a changed copy, with projectTree
// left as it was. An invalid tree comes back invalid, which writeProjectResources() tests for.
juce::ValueTree prepareStateForExport (const juce::ValueTree& projectTree, bool isSynth,
                                       const juce::String& pluginName, const juce::String& companyName,
                                       const juce::String& pluginCode)
{
    auto tree = projectTree.createCopy();

    if (! tree.isValid())
        return tree;

    const auto type = isSynth ? (int) instrumentPluginType : (int) effectPluginType;

    auto instrument = tree.getChildWithName (IDs::INSTRUMENT);

    // value refers to the function's argument and is not a copy, so an entry must not outlive this
    // call. had tells a property that was absent from one that was present but empty.
    struct Kept
    {
        const juce::String& value;
        juce::Identifier id;
        bool had;
        juce::var original;
    };

    // An empty value leaves the project's own one in place.
    Kept kept[] = { { pluginName, IDs::instrumentName, false, {} },
                    { companyName, IDs::companyName, false, {} },
                    { pluginCode, IDs::uniqueCode, false, {} } };

    // Has to run before applyPluginTypeToState(), which is handed the same three values, empty
    // ones included.
    for (auto& k : kept)
    {
        k.had = instrument.hasProperty (k.id);
        k.original = instrument.getProperty (k.id);
    }

    applyPluginTypeToState (tree, type, pluginName, companyName, pluginCode);

    // With an empty pluginName and "Pad" stored in the project, the name is "Pad" again after this
    // step. A property the project did not have is removed, so it stays absent instead of empty.
    // The instrument shares its data with the tree, so the changes show in the result.
    if (instrument.isValid())
        for (const auto& k : kept)
            if (k.value.isEmpty())
            {
                if (k.had)
                    instrument.setProperty (k.id, k.original, nullptr);
                else
                    instrument.removeProperty (k.id, nullptr);
            }

    pruneGranularVisualsForExport (tree);
    return tree;
}

bool writeProjectResources (const NativeBuildSettings& settings, const juce::File& projectFolder,
                            juce::String& error)
{
    const auto state = prepareStateForExport (settings.projectState, settings.isSynth, settings.pluginName,
                                              settings.companyName, settings.pluginCode);
    const auto resources = projectFolder.getChildFile ("Resources");

    // exists() follows a link and is false when the link's target is gone, so a dangling link has
    // to be asked for separately; it would otherwise stand in the way of the new folder.
    if ((resources.exists() || resources.isSymbolicLink()) && ! SafeReaders::deleteRecursively (resources))
    {
        error = "Failed to clear Resources directory: " + resources.getFullPathName();
        return false;
    }

    if (! resources.createDirectory() || ! resources.isDirectory())
    {
        error = "Failed to create Resources directory";
        return false;
    }

    // Written before the state is looked at, so the metadata is there even for a project without a
    // valid state. The name and company come from the settings, empty or not, and not from the
    // project's properties.
    if (! writeTextIfChanged (resources.getChildFile ("ExportMetadata.json"),
                              "{\"pluginName\": " + nativeProjectJsonString (settings.pluginName) +
                                  ", \"companyName\": " + nativeProjectJsonString (settings.companyName) +
                                  ", \"pluginType\": \"" + (settings.isSynth ? "instrument" : "fx") + "\"}"))
    {
        error = "Failed to write export metadata";
        return false;
    }

    // A project without a state is no error: the Resources folder then holds the metadata alone.
    if (! state.isValid())
        return true;

    // The asset plan gives two different files of one name two names, and the state files say so.
    const ExportBundleWriter::Identity identity{ settings.pluginName, settings.companyName,
                                                 settings.pluginCode,
                                                 settings.isSynth ? (int) instrumentPluginType
                                                                  : (int) effectPluginType };
    ExportBundleWriter writer (identity, state);
    const auto gui = state.getChildWithName (IDs::GUI);

    if (gui.isValid())
        writer.copyReferencedAssets (resources.getChildFile ("Assets"));

    // The built bundle carries its samples, as a prebuilt one does: the plug-in plays where the
    // project's folders are not.
    const auto samples = resources.getChildFile ("Samples");

    if (! samples.createDirectory())
    {
        error = "Failed to create Samples directory: " + samples.getFullPathName();
        return false;
    }

    writer.copyReferencedSamples (samples);

    // The files below are made from the writer's tree, not from state, so that an asset stored
    // under a new name is also referred to by that name. For this it is read after both copy
    // steps.
    const auto& written = writer.getWrittenState();

    if (! nativeProjectWriteXml (written, resources.getChildFile ("PluginState.xml")))
    {
        error = "Failed to write plugin state";
        return false;
    }

    // GUIState.xml and InstrumentState.xml repeat parts of PluginState.xml. Each is written only
    // when its part exists; a missing part is no failure, but a failed write is.
    if (const auto writtenGui = written.getChildWithName (IDs::GUI);
        writtenGui.isValid() && ! nativeProjectWriteXml (writtenGui, resources.getChildFile ("GUIState.xml")))
    {
        error = "Failed to write GUI state";
        return false;
    }

    if (const auto instrument = written.getChildWithName (IDs::INSTRUMENT);
        instrument.isValid() &&
        ! nativeProjectWriteXml (instrument, resources.getChildFile ("InstrumentState.xml")))
    {
        error = "Failed to write instrument state";
        return false;
    }

    nativeProjectWriteImages (written, resources);
    return true;
}

// Puts sample files straight into Resources, not into its Samples folder. Call it after
// writeProjectResources(), which deletes the whole folder and would take these files with it.
bool copyProjectSampleFiles (const NativeBuildSettings& settings, const juce::File& projectFolder,
                             juce::String& error)
{
    const auto resources = projectFolder.getChildFile ("Resources");

    if (! resources.createDirectory())
    {
        error = "Failed to create Resources directory";
        return false;
    }

    // Named files take precedence: as soon as there is one, sampleFiles is not looked at, even if
    // none of the named files exists. In both lists a file that is missing on disk is passed over,
    // while a failed copy ends the export step.
    if (! settings.namedSampleFiles.empty())
    {
        for (const auto& [name, file] : settings.namedSampleFiles)
        {
            if (! file.existsAsFile())
                continue;

            // The name becomes a file name in the project.
            if (! isPlainPathName (name) || ! copyFileIfChanged (file, resources.getChildFile (name)))
            {
                error = "Failed to copy sample: " + file.getFullPathName();
                return false;
            }
        }

        return true;
    }

    for (const auto& file : settings.sampleFiles)
    {
        if (file.existsAsFile() && ! copyFileIfChanged (file, resources.getChildFile (file.getFileName())))
        {
            error = "Failed to copy sample: " + file.getFileName();
            return false;
        }
    }

    return true;
}

// Brings the project's resources into a built bundle. Only the four files and two folders named
// here are taken; anything else in Resources stays behind. Without a Resources folder the bundle
// is left as it is.
void copyEmbeddedResourcesIntoBundle (const juce::File& projectFolder, const juce::File& bundle)
{
    const auto resources = projectFolder.getChildFile ("Resources");

    if (! resources.isDirectory())
        return;

    const auto target = bundle.getChildFile ("Contents/Resources");
    target.createDirectory();

    for (const auto* name :
         { "ExportMetadata.json", "PluginState.xml", "GUIState.xml", "InstrumentState.xml" })
        if (const auto file = resources.getChildFile (name); file.existsAsFile())
            copyFileIfChanged (file, target.getChildFile (name));

    for (const auto* folder : { "Assets", "Samples" })
    {
        if (const auto source = resources.getChildFile (folder); source.isDirectory())
        {
            const auto inBundle = target.getChildFile (folder);
            // The bundle's old folder goes first, because copying over it would keep assets or
            // samples the project no longer uses. This happens only when the project has such a
            // folder; otherwise the bundle's own one stays.
            SafeReaders::deleteRecursively (inBundle);
            SafeReaders::copyFolder (source, inBundle);
        }
    }
}
