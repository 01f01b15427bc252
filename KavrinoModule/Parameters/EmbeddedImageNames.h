#pragma once

#include <juce_data_structures/juce_data_structures.h>

/*
    The nodes of a GUI tree's IMAGES child are named after the images they hold. An image
    name that cannot be an XML element name ("3D Knob", "01.png") would make the saved
    project unreadable, so such a node is stored under a key made from the name instead,
    and lookups try both.
*/

/** The node type under which an image of the given name is stored: the name itself when
    it is a valid XML element name made of ASCII characters, otherwise the name with every
    character other than an ASCII letter, digit or "_" replaced by "_", with a "_" put in
    front when it would start with a digit or be empty.
*/
juce::String getEmbeddedImageKey (const juce::String& imageName);

/** The child of an IMAGES node that holds the named image: the child whose type is the
    name, else the one whose type is the name's key. An invalid tree when there is none
    or the name is empty.
*/
juce::ValueTree findEmbeddedImage (const juce::ValueTree& images, const juce::String& imageName);
