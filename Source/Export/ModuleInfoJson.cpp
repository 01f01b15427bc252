/*
 * Builds the VST3 module info of an exported plug-in as hand-assembled JSON text, and reads class
 * ids back out of such text. member() makes one line, classObject() one class entry, and
 * writeModuleInfoJson() sets the processor entry and then the controller entry into the document.
 * No JSON library is involved, so quoting, escaping and commas are up to each call.
 */
#include "Export/ModuleInfoJson.h"

#include "Export/PluginIdentity.h"
#include <System/JsonEscaping.h>

#include <Parameters/PluginClassIds.h>

namespace
{
juce::String quoted (const juce::String& text) { return "\"" + text + "\""; }

// The value goes in as it stands: strings must arrive quoted and escaped, numbers, arrays and
// objects bare. JSON allows no comma after the final member of an object, so that one must pass
// last as true.
juce::String member (int indent, const juce::String& name, const juce::String& value, bool last = false)
{
    return juce::String::repeatedString (" ", indent) + quoted (name) + ": " + value + (last ? "" : ",") +
           "\n";
}

juce::String classObject (const juce::String& cid, const juce::String& category, const juce::String& name,
                          const juce::String& company, bool effect, bool last)
{
    juce::String text;
    text << "    {\n";
    text << member (6, "CID", quoted (cid));
    text << member (6, "Category", quoted (category));
    text << member (6, "Name", quoted (escapeJsonString (name)));
    text << member (6, "Vendor", quoted (escapeJsonString (company)));
    text << member (6, "Version", quoted ("1.0.0"));
    text << member (6, "SDKVersion", quoted ("VST 3.8.0"));
    text << member (6, "Sub Categories", effect ? "[\"Fx\"]" : "[\"Instrument\", \"Synth\"]");
    text << member (6, "Class Flags", effect ? "0" : "2");
    text << member (6, "Cardinality", "2147483647");
    text << member (6, "Snapshots", "[]", true);
    text << "    }" << (last ? "" : ",") << "\n";
    return text;
}
} // namespace

juce::StringArray extractClassIds (const juce::String& moduleInfoText)
{
    juce::StringArray ids;
    const juce::String key ("\"CID\"");
    int from = 0;

    for (;;)
    {
        const auto keyStart = moduleInfoText.indexOf (from, key);

        if (keyStart < 0)
            break;

        // Stepping past the key before looking for its value moves every pass forward, so a key
        // without a complete quoted value cannot hold the loop.
        from = keyStart + key.length();
        const auto colon = moduleInfoText.indexOfChar (from, ':');
        const auto open = colon < 0 ? -1 : moduleInfoText.indexOfChar (colon + 1, '"');
        const auto close = open < 0 ? -1 : moduleInfoText.indexOfChar (open + 1, '"');

        if (close < 0)
            continue;

        // With "CID": "ABC" at index 0, the colon is at 5 and the quotes at 7 and 11; characters 8
        // to 10 are taken and the search goes on at 12.
        ids.add (moduleInfoText.substring (open + 1, close));
        from = close + 1;
    }

    return ids;
}

juce::String writeModuleInfoJson (const juce::String& name, const juce::String& company, int type)
{
    const bool effect = usesEffectShell (type);

    // The same words the shell works out from the metadata written beside this file.
    const auto words = name.isEmpty()
                           ? getShellClassIdWords (effect)
                           : derivePluginClassIdWords (company.toStdString(), name.toStdString(), effect);
    // Both ids come from the same words and only the flag tells them apart. The words are made
    // from the unescaped names, as escaping belongs to the JSON text alone.
    const auto processorId = makePluginClassIdText (false, words);
    const auto controllerId = makePluginClassIdText (true, words);

    juce::String text;
    text << "{\n";
    text << member (2, "Name", quoted (escapeJsonString (name)));
    text << member (2, "Version", quoted ("1.0.0"));
    text << "  \"Factory Info\": {\n";
    text << member (4, "Vendor", quoted (escapeJsonString (company)));
    text << member (4, "URL", quoted (""));
    text << member (4, "E-Mail", quoted (""));
    text << member (
        4, "Flags",
        "{ \"Unicode\": true, \"Classes Discardable\": false, \"Component Non Discardable\": false }", true);
    text << "  },\n";
    text << "  \"Classes\": [\n";
    text << classObject (processorId, "Audio Module Class", name, company, effect, false);
    text << classObject (controllerId, "Component Controller Class", name, company, effect, true);
    text << "  ]\n";
    text << "}\n";
    return text;
}
