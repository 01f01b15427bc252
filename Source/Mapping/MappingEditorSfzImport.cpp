#include "Mapping/MappingEditor.h"

bool MappingEditor::importSFZ (const juce::File&)
{
    // The SFZ reader is being built.
    return false;
}
