/*
 * Lays out an exported plug-in's VST3 bundle from a private copy of the project state. Planning
 * comes first: it walks the tree, gives each asset and sample file found on disk a distinct stored
 * name and rewrites the paths in the copy; the state files are written and the sources copied only
 * afterwards, so both agree. writeBundle() runs the whole chain, while prepareResources() and the
 * two copyReferenced methods can be called alone and start the planning they need. The name maps,
 * taken-name lists and flags are shared by these entry points, so a plan is made once per writer.
 */
#include "Export/ExportBundleWriter.h"

#include "Export/ModuleInfoJson.h"
#include "Export/PluginIdentity.h"
#include <System/JsonEscaping.h>

#include <GUI/SafeImageReader.h>
#include <Parameters/AssetsLocation.h>
#include <Parameters/ExpansionFolders.h>
#include <Parameters/GuiImagePaths.h>
#include <Parameters/Identifiers.h>
#include <Parameters/KMemoryLog.h>
#include <Parameters/SafeReaders.h>
#include <Parameters/SampleFileLocation.h>

namespace
{
/** The file name an embedded image is stored under; empty when the node carries no image. */
juce::String embeddedImageFileName (const juce::ValueTree& image)
{
    // The node's type name is the file name: a node "knob" with image data gives "knob.png",
    // "Back.JPG" stays as it is, and "logo.gif" becomes "logo.gif.png".
    auto name = image.getType().toString().trim();

    if (name.isEmpty() || image.getProperty (IDs::imageData).toString().isEmpty())
        return {};

    if (! (name.endsWithIgnoreCase (".png") || name.endsWithIgnoreCase (".jpg") ||
           name.endsWithIgnoreCase (".jpeg")))
        name << ".png";

    return name;
}

juce::File resolveAssetSource (const juce::String& storedPath)
{
    // An absolute path is used as it stands only while its file exists; otherwise the lookup falls
    // through to resolveAssetFile(), as it does for a relative path.
    if (juce::File::isAbsolutePath (storedPath))
    {
        const juce::File direct (storedPath);

        if (direct.existsAsFile())
            return direct;
    }

    return resolveAssetFile (storedPath);
}

/** The stored path with its file name replaced, so a reader that looks up the file name finds
    the renamed copy. */
juce::String withFileName (const juce::String& storedPath, const juce::String& fileName)
{
    // Cuts by length, so the stored file name must be the tail of the path. With "Images/knob.png"
    // and "knob_2.png", the 8 characters of "knob.png" go and "Images/knob_2.png" results.
    const auto oldName = getStoredFileName (storedPath);
    return storedPath.dropLastCharacters (oldName.length()) + fileName;
}
} // namespace

juce::String getModulePathInBundle (BundlePlatform platform, const juce::String& name)
{
    switch (platform)
    {
        case BundlePlatform::Windows:
            return "Contents/x86_64-win/" + name + ".vst3";
        case BundlePlatform::MacOS:
            return "Contents/MacOS/" + name;
        case BundlePlatform::Linux:
            break;
    }

    return "Contents/x86_64-linux/" + name + ".so";
}

juce::String writeExportMetadataJson (const juce::String& name, const juce::String& company, int type,
                                      const juce::String& newLine)
{
    juce::String text;
    text << "{" << newLine;
    text << "  \"pluginName\": \"" << escapeJsonString (name) << "\"," << newLine;
    text << "  \"companyName\": \"" << escapeJsonString (company) << "\"," << newLine;
    text << "  \"pluginType\": \"" << getPluginTypeMetadataName (type) << "\"" << newLine;
    text << "}" << newLine;
    return text;
}

ExportBundleWriter::ExportBundleWriter (const Identity& id, const juce::ValueTree& tree,
                                        KMemoryLog* exportLog)
    : identity (id)
    , state (tree.createCopy())
    , log (exportLog)
{
}

juce::File ExportBundleWriter::getBundleFolder (const juce::File& outputFolder) const
{
    if (! canNameFiles (identity.name))
        return {};

    return outputFolder.getChildFile (makeNameFileStem (identity.name) + ".vst3");
}

bool ExportBundleWriter::checkNames (juce::String& error) const
{
    if (! canNameFiles (identity.name))
    {
        error = "The plug-in name cannot be used as a file name: \"" + identity.name + "\"";
        return false;
    }

    juce::StringArray imageNames;
    collectEmbeddedImageNames (state, imageNames);

    // Image names come from the project's node types and become paths below Assets, so each is
    // checked. Asset and sample names need no check: they are taken from files that exist.
    for (const auto& name : imageNames)
    {
        if (! isPlainPathName (name))
        {
            error = "The image name cannot be used as a file name: \"" + name + "\"";
            return false;
        }
    }

    return true;
}

void ExportBundleWriter::collectEmbeddedImageNames (const juce::ValueTree& node,
                                                    juce::StringArray& names) const
{
    // Uses the same naming function as writeEmbeddedImages(), so the names checked and reserved
    // are those written. Names that differ only in case are listed once.
    if (node.hasType (IDs::IMAGES))
        for (const auto& image : node)
            if (const auto name = embeddedImageFileName (image); name.isNotEmpty())
                names.addIfNotAlreadyThere (name, true);

    for (const auto& child : node)
        collectEmbeddedImageNames (child, names);
}

// Keyed by full source path, so a file referred to many times is stored once. If /a/knob.png comes
// first it keeps its name, /b/Knob.png becomes "Knob_2.png", and /c/knob.png then finds
// "knob_2.png" taken as well and becomes "knob_3.png".
juce::String ExportBundleWriter::assignName (NameMap& map, juce::StringArray& taken, const juce::File& source)
{
    const auto key = source.getFullPathName();

    if (auto found = map.find (key); found != map.end())
        return found->second;

    // Case is ignored so that the names stay distinct on file systems that ignore it.
    auto name = source.getFileName();

    for (int n = 2; taken.contains (name, true); ++n)
        name = source.getFileNameWithoutExtension() + "_" + juce::String (n) + source.getFileExtension();

    taken.add (name);
    map[key] = name;
    return name;
}

// The node is passed by value, but a ValueTree is a handle to shared data, so setting a property
// here changes the writer's state. Parents are visited before children, and the first file to
// claim a name keeps it.
void ExportBundleWriter::planAssets (juce::ValueTree node)
{
    for (const auto& id : getGuiImagePathProperties())
    {
        const auto stored = node.getProperty (id).toString();

        if (stored.isEmpty())
            continue;

        const auto source = resolveAssetSource (stored);

        if (! source.existsAsFile())
            continue;

        const auto name = assignName (assetNames, takenAssetNames, source);

        // Runs after the source has been recorded, because a rewritten path names the copy in the
        // bundle and may no longer lead to the source.
        if (name != getStoredFileName (stored))
            node.setProperty (id, withFileName (stored, name), nullptr);
    }

    for (auto child : node)
        planAssets (child);
}

void ExportBundleWriter::planSamples (juce::ValueTree node)
{
    const auto stored = node.getProperty (IDs::sampleFilePath).toString();
    // A node without the property passes through here with an empty text; existsAsFile() decides
    // whether anything is planned. Samples have a taken list of their own, so an asset of the same
    // name does not force a number.
    const auto source = sampleFileFromStoredPath (stored);

    if (source.existsAsFile())
    {
        const auto name = assignName (sampleNames, takenSampleNames, source);

        if (name != getStoredFileName (stored))
            node.setProperty (IDs::sampleFilePath, withFileName (stored, name), nullptr);
    }

    for (auto child : node)
        planSamples (child);
}

void ExportBundleWriter::planAssetCopies()
{
    // An invalid state leaves the flag unset. A second walk must not happen, since it would look
    // up the paths already rewritten by the first.
    if (assetsPlanned || ! state.isValid())
        return;

    assetsPlanned = true;

    // Embedded images keep their names: the trees find them by their node's name.
    collectEmbeddedImageNames (state, takenAssetNames);

    // The embedded names are already reserved, so with an embedded "logo.png" an asset file
    // logo.png is stored as "logo_2.png". Only the root's GUI child is searched.
    auto gui = state.getChildWithName (IDs::GUI);

    if (gui.isValid())
        planAssets (gui);
}

void ExportBundleWriter::planCopies()
{
    // Has its own flag, so that after copyReferencedAssets() has planned the assets, a later call
    // still adds the samples.
    if (planned || ! state.isValid())
        return;

    planned = true;
    planAssetCopies();
    planSamples (state);
}

void ExportBundleWriter::copyReferencedAssets (const juce::File& assetsFolder)
{
    planAssetCopies();
    copyPlanned (assetNames, assetsFolder);
}

void ExportBundleWriter::copyReferencedSamples (const juce::File& samplesFolder)
{
    planCopies();
    copyPlanned (sampleNames, samplesFolder);
}

bool ExportBundleWriter::writeBundle (const juce::File& outputFolder, juce::String& error)
{
    if (! checkNames (error))
    {
        logStep ("Refused: " + error);
        return false;
    }

    const auto bundle = getBundleFolder (outputFolder);

    // copyShell() leaves the logging of its error to this method, whereas prepareResources() logs
    // its own.
    if (! copyShell (bundle, error))
    {
        logStep (error);
        return false;
    }

    if (! prepareResources (bundle, error))
        return false;

    const auto resources = bundle.getChildFile ("Contents/Resources");
    const auto info = makePluginInfoFromUniqueId (identity.name, identity.company, identity.code);

    if (! resources.getChildFile ("PluginInfo.dat")
              .replaceWithData (info.block.getData(), info.block.getSize()))
    {
        error = "Could not write PluginInfo.dat";
        logStep (error);
        return false;
    }

    logStep ("Wrote PluginInfo.dat");

    if (! resources.getChildFile ("moduleinfo.json")
              .replaceWithText (writeModuleInfoJson (identity.name, identity.company, identity.type), false,
                                false, "\n"))
    {
        error = "Could not write moduleinfo.json";
        logStep (error);
        return false;
    }

    logStep ("Wrote moduleinfo.json");
    return true;
}

bool ExportBundleWriter::copyShell (const juce::File& bundle, juce::String& error)
{
    if (shellBundle.getFullPathName().isEmpty())
        return true;

    // The shell's module is named after the shell's folder: for Shell.vst3 on Linux it is
    // Contents/x86_64-linux/Shell.so. It is looked for before any file is copied, so a wrong shell
    // leaves no half-filled bundle.
    const auto shellModule = shellBundle.getChildFile (
        getModulePathInBundle (platform, shellBundle.getFileNameWithoutExtension()));

    if (! shellModule.existsAsFile())
    {
        error = "Could not find the plug-in shell module: " + shellModule.getFullPathName();
        return false;
    }

    const auto shellModuleInfo = shellBundle.getChildFile ("Contents/Resources/moduleinfo.json");

    for (const auto& file : SafeReaders::findChildFiles (shellBundle, juce::File::findFiles, true))
    {
        // The module goes under the plug-in's name and the module info is generated.
        if (file == shellModule || file == shellModuleInfo)
            continue;

        // The relative path keeps the shell's folder layout; parent folders are made as files need
        // them, so empty ones are not carried over.
        const auto target = bundle.getChildFile (file.getRelativePathFrom (shellBundle));

        if (! target.getParentDirectory().createDirectory() || ! file.copyFileTo (target))
        {
            error = "Could not copy the plug-in shell file: " + target.getFullPathName();
            return false;
        }
    }

    // Uses the same stem as getBundleFolder(), because VST3 hosts expect the module to bear the
    // bundle's name.
    const auto module =
        bundle.getChildFile (getModulePathInBundle (platform, makeNameFileStem (identity.name)));

    if (! module.getParentDirectory().createDirectory() || ! shellModule.copyFileTo (module))
    {
        error = "Could not copy the plug-in module to " + module.getFullPathName();
        return false;
    }

    logStep ("Copied the plug-in shell " + shellBundle.getFileName() + " as " + module.getFileName());
    return true;
}

bool ExportBundleWriter::prepareResources (const juce::File& bundleFolder, juce::String& error)
{
    if (! checkNames (error))
    {
        logStep ("Refused: " + error);
        return false;
    }

    // Must precede every writeXml(), or the state files would name the original paths while the
    // folders hold renamed files.
    planCopies();

    const auto resources = bundleFolder.getChildFile ("Contents").getChildFile ("Resources");

    if (! resources.createDirectory())
    {
        error = "Could not create plugin resources folder: " + resources.getFullPathName();
        logStep (error);
        return false;
    }

    // The two false arguments choose UTF-8 without a byte order mark.
    if (! resources.getChildFile ("ExportMetadata.json")
              .replaceWithText (
                  writeExportMetadataJson (identity.name, identity.company, identity.type, "\r\n"), false,
                  false, "\r\n"))
    {
        error = "Could not write ExportMetadata.json";
        logStep (error);
        return false;
    }

    logStep ("Wrote ExportMetadata.json");

    if (state.isValid())
    {
        writeXml (state, resources.getChildFile ("PluginState.xml"));

        const auto assets = resources.getChildFile ("Assets");
        const auto gui = state.getChildWithName (IDs::GUI);

        if (gui.isValid())
        {
            writeXml (gui, resources.getChildFile ("GUIState.xml"));
            copyPlanned (assetNames, assets);
        }

        writeEmbeddedImages (state, assets);

        const auto instrument = state.getChildWithName (IDs::INSTRUMENT);

        if (instrument.isValid())
            writeXml (instrument, resources.getChildFile ("InstrumentState.xml"));
    }

    const auto samples = resources.getChildFile ("Samples");

    if (! samples.createDirectory())
        logStep ("Warning: could not create " + samples.getFullPathName());

    copyPlanned (sampleNames, samples);
    return true;
}

void ExportBundleWriter::writeEmbeddedImages (const juce::ValueTree& node, const juce::File& assets)
{
    if (node.hasType (IDs::IMAGES))
    {
        // Embedded images have no source file to list in getPlannedCopies(), so they are written
        // into the folder even when copying is off.
        assets.createDirectory();

        for (const auto& image : node)
        {
            const auto name = embeddedImageFileName (image);

            if (name.isEmpty())
                continue;

            // A project's text may name any size: it is checked before anything is allocated.
            juce::MemoryBlock data;
            if (! SafeImageReader::imageBytesFromBase64 (image.getProperty (IDs::imageData).toString(), data))
                continue;

            if (assets.getChildFile (name).replaceWithData (data.getData(), data.getSize()))
                logStep ("Wrote embedded image Assets/" + name);
            else
                logStep ("Warning: could not write embedded image Assets/" + name);
        }
    }

    for (const auto& child : node)
        writeEmbeddedImages (child, assets);
}

void ExportBundleWriter::copyPlanned (const NameMap& map, const juce::File& folder)
{
    for (const auto& [sourcePath, name] : map)
    {
        const juce::File source (sourcePath);
        const auto target = folder.getChildFile (name);

        if (! copyAssetsAndSamples)
        {
            // The path takes the folder's own name, so the folder passed must be called as it is
            // in the bundle: Assets gives "Contents/Resources/Assets/knob.png".
            plannedCopies.push_back ({ source, "Contents/Resources/" + folder.getFileName() + "/" + name });
            continue;
        }

        // The folder is created with its first file. A failed copy is logged and the loop goes on,
        // so one unreadable sample does not end the export.
        if (folder.createDirectory() && source.copyFileTo (target))
            logStep ("Copied " + source.getFileName() + " to " + folder.getFileName() + "/" + name);
        else
            logStep ("Warning: could not copy " + source.getFullPathName() + " to " +
                     target.getFullPathName());
    }
}

void ExportBundleWriter::writeXml (const juce::ValueTree& tree, const juce::File& file)
{
    const auto xml = tree.createXml();

    if (xml != nullptr && xml->writeTo (file))
        logStep ("Wrote " + file.getFileName());
    else
        logStep ("Warning: could not write " + file.getFileName());
}

void ExportBundleWriter::logStep (const juce::String& message)
{
    if (log != nullptr)
        KMemoryLog::writeTagged (*log, "Export", message);
}
