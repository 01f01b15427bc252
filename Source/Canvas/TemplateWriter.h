#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class GUIView;

/**
    Saves the canvas's selection as a GUI template: a ".kvrnoTemplate" XML file in the
    templates folder holding deep copies of the selected component nodes, with a 256 x 256
    PNG preview beside it.

    A template that cannot be written, and a name that cannot become a file name, are
    reported through ControlDialogs; nothing is left half written, since both files are
    written beside their targets first and only then moved into place.
*/
class TemplateWriter
{
public:
    /** The extension of template files. */
    static constexpr const char* templateExtension = ".kvrnoTemplate";

    /** The side of the square preview picture. */
    static constexpr int previewSize = 256;

    /** Asks for the template's name ("Save Template") and, when the dialog closes, runs
        writeSelectionTemplate() with its answer. Does nothing while that dialog is open. */
    static void saveSelectionAsTemplate (GUIView& canvas);

    /** Writes the selected components (or the GUI node's selectedComp when nothing is
        selected) as a template named after the typed text. Does nothing unless the dialog
        result is 1, the trimmed name is not empty and the selection has an area.
        A preview that cannot be written is reported and the template stays, without one.
        Returns the template file, or an empty File when nothing was written. */
    static juce::File writeSelectionTemplate (GUIView& canvas, int dialogResult,
                                              const juce::String& typedName);

    /** The area a node covers in a template: for a PanelContainer x, y, "width" and "height";
        for the others x, y, w (else "width") and h (else "height"); missing values are 0. */
    static juce::Rectangle<int> getTemplateNodeBounds (const juce::ValueTree& node);

    /** The typed name made a legal file name; empty when nothing usable is left of it
        (nothing but removed characters, "." or ".."). */
    static juce::String makeTemplateFileName (const juce::String& typedName);

private:
    TemplateWriter() = delete;
};
