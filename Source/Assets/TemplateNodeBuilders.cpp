#include "Assets/TemplateNodeBuilders.h"

#include <Parameters/Identifiers.h>

namespace
{
juce::ValueTree createTemplateBuildersEmptyLinkIdNode()
{
    juce::ValueTree node (IDs::LINKID);
    node.setProperty (IDs::linkID, juce::String(), nullptr);
    return node;
}
} // namespace

juce::ValueTree createDefaultLabelNode (int labelIndex, int compIndex, int x, int y, int w, int h,
                                        const juce::String& textColor, const juce::String& text,
                                        double fontHeight, const juce::String& typeface)
{
    juce::ValueTree node (IDs::LABEL);
    node.setProperty (IDs::guiType, 4, nullptr);
    node.setProperty (IDs::compIndex, compIndex, nullptr);
    node.setProperty (IDs::labelIndex, labelIndex, nullptr);
    node.setProperty (IDs::x, x, nullptr);
    node.setProperty (IDs::y, y, nullptr);
    node.setProperty (IDs::w, w, nullptr);
    node.setProperty (IDs::h, h, nullptr);
    node.setProperty (IDs::textColor, textColor, nullptr);
    node.setProperty (IDs::text, text, nullptr);
    node.setProperty (IDs::fontHeight, fontHeight, nullptr);
    node.setProperty (IDs::labelTypeface, typeface, nullptr);
    node.setProperty (IDs::dynamicTextEnabled, false, nullptr);
    node.setProperty (IDs::dynamicTextOn, "On", nullptr);
    node.setProperty (IDs::dynamicTextOff, "Off", nullptr);
    node.setProperty (IDs::panelId, juce::String(), nullptr);
    node.setProperty (IDs::toggleState, false, nullptr);
    return node;
}

juce::ValueTree createLayerLinkIdsNode()
{
    // Always a fresh node: two controls must never share their layer links.
    juce::ValueTree node (IDs::LAYERLINKIDS);
    node.appendChild (createTemplateBuildersEmptyLinkIdNode(), nullptr);
    return node;
}
