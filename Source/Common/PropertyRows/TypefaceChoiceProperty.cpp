#include "TypefaceChoiceProperty.h"

#include "Common/PropertyRows/PropertyRowUndoStep.h"

#include <Parameters/FontLibrary.h>

std::unique_ptr<juce::ChoicePropertyComponent> createTypefaceChoiceProperty (const juce::Value& value,
                                                                             const juce::String& name)
{
    const auto names = FontLibrary::getFontNames();
    juce::Array<juce::var> stored;

    for (const auto& fontName : names)
        stored.add (fontName);

    // The wrapped value keeps the step's name alive for as long as the row holds it.
    return std::make_unique<juce::ChoicePropertyComponent> (PropertyRowUndoStep (name).wrap (value), name,
                                                            names, stored);
}
