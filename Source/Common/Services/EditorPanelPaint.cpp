/*
 * Works out the panel background from the current theme on each call, keeping no copy. A channel
 * of 100 becomes 83 (100 / 1.2 = 83.3, truncated).
 */
#include "Common/Services/EditorPanelPaint.h"

#include "Common/Services/ThemeManager.h"

juce::Colour editorPanelBackground()
{
    const auto base = ThemeManager::getInstance().currentColours.panelBackground;
    const auto darken = [] (juce::uint8 channel) { return (juce::uint8) ((double) channel / 1.2); };
    return juce::Colour (darken (base.getRed()), darken (base.getGreen()), darken (base.getBlue()),
                         base.getAlpha());
}

void paintEditorPanelBackground (juce::Graphics& g) { g.fillAll (editorPanelBackground()); }
