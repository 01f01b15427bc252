// Paints the artwork of the program's first start into the folder it is given, with the program's
// own painters, so that a new user's first start copies it instead of painting it:
//   KavrinoFirstStartArtworkMaker <folder>
#include "Assets/FirstStartArtwork.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: KavrinoFirstStartArtworkMaker <folder>\n";
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI juce;
    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));

    if (! writeFirstStartArtwork (folder))
    {
        std::cerr << "could not write the first start's artwork into " << folder.getFullPathName() << "\n";
        return 1;
    }

    return 0;
}
