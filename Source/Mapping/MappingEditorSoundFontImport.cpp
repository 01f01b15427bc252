#include "Mapping/MappingEditor.h"

bool MappingEditor::importSoundFont (const juce::File&)
{
    // The SF2/SF3 reader is being built.
    return false;
}
