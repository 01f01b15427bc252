#include "ProfessionalTemplateRoots.h"

#include "Parameters/Identifiers.h"

void setTemplatePluginType (juce::ValueTree tree, int typeNumber)
{
    static const juce::Identifier defaultPluginType{ "defaultPluginType" }, pluginType{ "pluginType" };
    const auto [shown, key] = typeNumber == 1   ? std::pair ("FX Plugin", "fx")
                              : typeNumber == 2 ? std::pair ("Drum Machine", "drum_machine")
                              : typeNumber == 3 ? std::pair ("Granular Instrument", "granular")
                                                : std::pair ("Instrument", "instrument");
    auto root = tree.getRoot();

    for (auto node : { root, root.getChildWithName (IDs::GUI) })
    {
        if (! node.isValid())
            continue;

        node.setProperty (defaultPluginType, shown, nullptr);
        node.setProperty (pluginType, key, nullptr);
    }
}
