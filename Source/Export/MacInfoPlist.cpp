/*
 * Turns a copied template bundle into the bundle of one plug-in. A property list dict is a flat
 * run of key and value elements, so the helpers find a key by its text and take the next element
 * as its value, passing over text nodes in between. rewriteMacBundleIdentity edits the parsed
 * plist in memory with them, writes it back, renames the executable to match and, for VST3, writes
 * the module info. Nothing is rolled back, so a failure leaves the earlier steps done.
 */
#include "Export/MacInfoPlist.h"

#include "Export/ModuleInfoJson.h"
#include "Export/PluginIdentity.h"

#include <Parameters/ExpansionFolders.h>
#include <Parameters/SafeReaders.h>

namespace
{
bool macPlistIsAsciiLetterOrDigit (juce::juce_wchar c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

/** The first element after this one among its siblings, text between them skipped. */
juce::XmlElement* macPlistNextElement (const juce::XmlElement& element)
{
    for (auto* next = element.getNextElement(); next != nullptr; next = next->getNextElement())
        if (! next->isTextElement())
            return next;

    return nullptr;
}

/** The index among the dict's children of its first key element of this text, or -1. */
int macPlistKeyIndex (const juce::XmlElement& dict, const juce::String& key)
{
    // Only direct children are looked at, so a key of the same text inside a nested dict is not
    // found. The index counts text nodes too, which makes it usable with getChildElement and
    // insertChildElement.
    for (int i = 0; i < dict.getNumChildElements(); ++i)
        if (auto* child = dict.getChildElement (i);
            child->hasTagName ("key") && child->getAllSubText() == key)
            return i;

    return -1;
}

juce::XmlElement* macPlistRootDict (juce::XmlElement& root) { return root.getChildByName ("dict"); }
} // namespace

juce::String getMacFormatWord (MacBundleFormat format)
{
    return format == MacBundleFormat::AU ? "AU component" : "VST3";
}

juce::String getMacBundleExtension (MacBundleFormat format)
{
    return format == MacBundleFormat::AU ? ".component" : ".vst3";
}

juce::String getMacFormatFolder (MacBundleFormat format)
{
    return format == MacBundleFormat::AU ? "AU" : "VST3";
}

juce::String makeExecutableName (const juce::String& pluginName)
{
    auto name = pluginName.trim();

    if (name.isEmpty())
        name = "KavrinoPlugin";

    // Each character is replaced on its own, so "A/B: C" becomes "A-B- C". A "/" left in the name
    // would be taken as a folder separator when the executable is renamed.
    return name.replaceCharacter ('/', '-').replaceCharacter (':', '-').replaceCharacter ('\\', '-');
}

juce::String makeBundleIdComponent (const juce::String& text, const juce::String& fallback)
{
    auto source = text.trim();

    if (source.isEmpty())
        source = fallback;

    // For example " 2 Fast!" is trimmed to "2 Fast!"; the space becomes one "-" when "F" arrives,
    // the "!" stays pending and is never written, and the leading digit turns "2-Fast" into
    // "X2-Fast".
    juce::String result;
    bool separatorPending = false;

    for (auto c : source)
    {
        if (! macPlistIsAsciiLetterOrDigit (c))
        {
            // A run of other characters only sets this flag, so its length does not matter.
            // Letters outside ASCII are separators as well.
            separatorPending = true;
            continue;
        }

        // A run before the first letter or digit is dropped, one after the last never written.
        if (separatorPending && result.isNotEmpty())
            result << "-";

        separatorPending = false;
        result << juce::String::charToString (c);
    }

    // Text such as "!!!" is not empty after trimming but leaves nothing here. The fallback is
    // taken as given, without the filter above.
    if (result.isEmpty())
        result = fallback;

    if (result[0] >= '0' && result[0] <= '9')
        result = "X" + result;

    return result;
}

juce::String getPlistString (const juce::XmlElement& dict, const juce::String& key)
{
    const auto index = macPlistKeyIndex (dict, key);

    if (index < 0)
        return {};

    const auto* value = macPlistNextElement (*dict.getChildElement (index));
    return value != nullptr ? value->getAllSubText() : juce::String();
}

bool setPlistString (juce::XmlElement& dict, const juce::String& key, const juce::String& value)
{
    if (! dict.hasTagName ("dict"))
        return false;

    // The caller owns the new element until it hands it to the dict, which deletes its children
    // itself. Both uses below pass it straight on.
    const auto makeString = [&value]
    {
        auto* element = new juce::XmlElement ("string");
        element->addTextElement (value);
        return element;
    };

    const auto index = macPlistKeyIndex (dict, key);

    if (index >= 0)
    {
        auto* next = macPlistNextElement (*dict.getChildElement (index));

        // A key without a value gets one after it: a second key of the same text would make
        // the list unreadable to every property-list parser.
        if (next == nullptr || next->hasTagName ("key"))
        {
            // The string goes directly behind its key, ahead of the next key, so that key and
            // value stay a pair.
            dict.insertChildElement (makeString(), index + 1);
            return true;
        }

        // The element is reused whatever its type was, so an integer value becomes a string. The
        // old children go first, because addTextElement appends and would leave the old text in
        // front of the new.
        next->setTagName ("string");
        next->removeAllAttributes();
        next->deleteAllChildElements();
        next->addTextElement (value);
        return true;
    }

    // The order matters: a value belongs to the key before it, so the key has to be appended
    // first.
    auto* keyElement = dict.createNewChildElement ("key");
    keyElement->addTextElement (key);
    dict.addChildElement (makeString());
    return true;
}

bool rewriteAudioComponents (juce::XmlElement& plistRoot, const juce::String& pluginName,
                             const juce::String& companyName, const juce::String& pluginCode, int pluginType)
{
    auto* dict = macPlistRootDict (plistRoot);

    if (dict == nullptr)
        return false;

    const auto index = macPlistKeyIndex (*dict, "AudioComponents");

    if (index < 0)
        return false;

    auto* array = macPlistNextElement (*dict->getChildElement (index));

    if (array == nullptr || ! array->hasTagName ("array"))
        return false;

    // Hosts read an Audio Unit's name as "company: plug-in", so a blank company gets a fixed name
    // and the part before the colon is not empty.
    const auto shownCompany = companyName.trim().isEmpty() ? juce::String ("Quenlark") : companyName.trim();
    int rewritten = 0;

    for (auto* entry : array->getChildWithTagNameIterator ("dict"))
    {
        setPlistString (*entry, "description", pluginName);
        setPlistString (*entry, "name", shownCompany + ": " + pluginName);
        // Type, subtype and manufacturer together identify an Audio Unit. The manufacturer is the
        // same for each export, so among plug-ins of one type the subtype code is what tells them
        // apart.
        setPlistString (*entry, "manufacturer", "Qlrk");
        setPlistString (*entry, "subtype", pluginCode);
        setPlistString (*entry, "type", pluginType == effectPluginType ? "aufx" : "aumu");
        ++rewritten;
    }

    // An array without a dict in it counts as failure, since there was no component to give the
    // new identity to.
    return rewritten > 0;
}

bool rewriteMacBundleIdentity (const juce::File& bundle, const juce::String& pluginName,
                               const juce::String& companyName, const juce::String& pluginCode,
                               int pluginType, MacBundleFormat format, juce::String& error)
{
    const auto formatWord = getMacFormatWord (format);
    const auto contents = bundle.getChildFile ("Contents");
    const auto plistFile = contents.getChildFile ("Info.plist");

    if (! plistFile.existsAsFile())
    {
        error = "Prebuilt " + formatWord + " template is missing Info.plist.";
        return false;
    }

    // The template's plist is bytes from outside like any other: bounded, then the safe parser.
    std::unique_ptr<juce::XmlElement> root;

    // A file over the limit is not read at all. It leaves the root null and so ends in the same
    // parse error as broken XML.
    if (plistFile.getSize() <= maxInfoPlistBytes)
        root = SafeReaders::parseXmlFile (plistFile);

    // Without its dict the plist would be written back with none of the identity in it.
    auto* dict = root != nullptr ? macPlistRootDict (*root) : nullptr;

    if (dict == nullptr)
    {
        error = "Could not parse prebuilt " + formatWord + " Info.plist.";
        return false;
    }

    const auto executableName = makeExecutableName (pluginName);
    // A company "My Studio" and a plug-in "Lo-Fi 2" give "com.My-Studio.Lo-Fi-2". The fallbacks
    // keep either part from being empty.
    const auto bundleIdentifier = "com." + makeBundleIdComponent (companyName, "Kavrino") + "." +
                                  makeBundleIdComponent (pluginName, "Plugin");
    // Read before the key is overwritten below: the template's plist is what tells which file in
    // Contents/MacOS has to be renamed.
    const auto oldExecutableName = getPlistString (*dict, "CFBundleExecutable");

    setPlistString (*dict, "CFBundleExecutable", executableName);
    setPlistString (*dict, "CFBundleName", pluginName);
    setPlistString (*dict, "CFBundleDisplayName", pluginName);
    setPlistString (*dict, "CFBundleIdentifier", bundleIdentifier);

    // This runs before the plist is written, so an AU template without component entries fails
    // with its Info.plist on disk unchanged.
    if (format == MacBundleFormat::AU &&
        ! rewriteAudioComponents (*root, pluginName, companyName, pluginCode, pluginType))
    {
        error = "Prebuilt AU component template is missing AudioComponents metadata.";
        return false;
    }

    // The default format: the UTF-8 declaration, two-space indents, CR LF, no document type line.
    if (! root->writeTo (plistFile, juce::XmlElement::TextFormat()))
    {
        error = "Could not write exported " + formatWord + " Info.plist.";
        return false;
    }

    // The written plist now names the new executable, and macOS looks for that name in
    // Contents/MacOS, so the file has to follow. When the names are equal there is nothing to
    // move.
    if (oldExecutableName.isNotEmpty() && oldExecutableName != executableName)
    {
        const auto macOSFolder = contents.getChildFile ("MacOS");

        // A name that is no plain file name names no file of this folder.
        if (isPlainPathName (oldExecutableName) &&
            macOSFolder.getChildFile (oldExecutableName).existsAsFile())
        {
            const auto oldFile = macOSFolder.getChildFile (oldExecutableName);
            const auto newFile = macOSFolder.getChildFile (executableName);

            if (! isPlainPathName (executableName) || (newFile.exists() && ! newFile.deleteFile()) ||
                ! oldFile.moveFileTo (newFile))
            {
                error = "Could not rename " + formatWord + " executable for exported plugin identity.";
                return false;
            }
        }
    }

    if (format == MacBundleFormat::VST3)
    {
        // The class ids come from the names, as every writer of the module info derives them.
        const auto resources = contents.getChildFile ("Resources");

        // createDirectory also succeeds when the folder is already there. The two false flags
        // select UTF-8 without a byte order mark, and line ends are written as CR LF.
        if (! resources.createDirectory() ||
            ! resources.getChildFile ("moduleinfo.json")
                  .replaceWithText (writeModuleInfoJson (pluginName, companyName, pluginType), false, false,
                                    "\r\n"))
        {
            error = "Could not write exported VST3 moduleinfo.json.";
            return false;
        }
    }

    return true;
}
