#pragma once

#include "TestSupport.h"

#include <juce_core/juce_core.h>

#include <vector>

/**
    Writes zip packages with Python's zipfile, which can write what our own writers refuse:
    symbolic link entries (Unix mode in the external attributes), absolute names and names
    that climb out of the folder.
*/
namespace ExpansionPackageMaker
{
struct Entry
{
    juce::String name;
    juce::String data;
    bool link = false; ///< a symbolic link whose target is data
};

/** An "expansion.xml" for a package entry. */
inline juce::String metadataText (const juce::String& name, const juce::String& uuid = {})
{
    juce::ValueTree tree ("EXPANSION");
    tree.setProperty ("expansionName", name, nullptr);
    if (uuid.isNotEmpty())
        tree.setProperty ("expansionUuid", uuid, nullptr);
    return tree.toXmlString();
}

/** A preset file's text. */
inline juce::String presetText (const juce::String& name)
{
    juce::ValueTree tree ("PRESET");
    tree.setProperty ("presetName", name, nullptr);
    return tree.toXmlString();
}

/** Writes the package; with truncated, only its first half is kept. Empty File on failure. */
inline juce::File write (const juce::File& package, const std::vector<Entry>& entries, bool truncated = false)
{
    static const char* script = "import json, sys, zipfile\n"
                                "spec = json.load(open(sys.argv[1], encoding='utf-8'))\n"
                                "with zipfile.ZipFile(sys.argv[2], 'w', zipfile.ZIP_DEFLATED) as z:\n"
                                "    for e in spec['entries']:\n"
                                "        info = zipfile.ZipInfo(e['name'])\n"
                                "        info.compress_type = zipfile.ZIP_DEFLATED\n"
                                "        info.create_system = 3\n"
                                "        info.external_attr = (0o120777 if e['link'] else 0o100644) << 16\n"
                                "        z.writestr(info, e['data'])\n"
                                "if spec['truncated']:\n"
                                "    data = open(sys.argv[2], 'rb').read()\n"
                                "    open(sys.argv[2], 'wb').write(data[:len(data) // 2])\n";

    juce::Array<juce::var> list;
    for (const auto& entry : entries)
    {
        auto* object = new juce::DynamicObject();
        object->setProperty ("name", entry.name);
        object->setProperty ("data", entry.data);
        object->setProperty ("link", entry.link);
        list.add (juce::var (object));
    }

    auto* spec = new juce::DynamicObject();
    spec->setProperty ("entries", list);
    spec->setProperty ("truncated", truncated);

    package.getParentDirectory().createDirectory();
    const auto scriptFile = package.getSiblingFile (package.getFileNameWithoutExtension() + "-make.py");
    const auto specFile = package.getSiblingFile (package.getFileNameWithoutExtension() + "-spec.json");
    scriptFile.replaceWithText (script);
    specFile.replaceWithText (juce::JSON::toString (juce::var (spec)));

    const auto result = TestSupport::runProcess ({ "/usr/bin/python3", scriptFile.getFullPathName(),
                                                   specFile.getFullPathName(), package.getFullPathName() });
    scriptFile.deleteFile();
    specFile.deleteFile();
    return result.started && result.exitCode == 0 && package.existsAsFile() ? package : juce::File();
}
} // namespace ExpansionPackageMaker
