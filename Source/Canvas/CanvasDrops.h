#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class GUIView;

/**
    The canvas as a drop target of the designer's browsers. A drag carries a description, an
    object whose "source" names the browser (templates, the component catalogue, the FX
    catalogue of controls and modules, the asset browser); a drop turns it into tree changes at
    the drop point, and the designs follow through the loaders.
*/
class CanvasDrops
{
public:
    using SourceDetails = juce::DragAndDropTarget::SourceDetails;

    explicit CanvasDrops (GUIView& canvas);

    /** True for a description the canvas can use: a known source with the fields its drop needs
        (an existing image file for the image kinds). */
    bool isInterestedInDragSource (const SourceDetails& details) const;

    /** Performs the drop at the details' position (canvas coordinates); an unusable description
        changes nothing. */
    void itemDropped (const SourceDetails& details);

    /** The caption of an FX module's control: the module's short prefix and the parameter's
        short name joined by ":" ("delayFeedback" -> "Dly:FB"), the short name alone without a
        prefix. */
    static juce::String makeModuleCaption (const juce::String& parameterId);

private:
    GUIView& canvas;

    void dropTemplate (const juce::var& description, juce::Point<int> at);
    void dropCatalogueComponent (const juce::var& description, juce::Point<int> at);
    void dropFXComponent (const juce::var& description, juce::Point<int> at);
    void dropFXModule (const juce::var& description, juce::Point<int> at);
    void dropAsset (const juce::var& description, juce::Point<int> at);
    void dropImage (const juce::var& description, const juce::String& kind, const juce::File& file,
                    juce::Point<int> at);

    /** Adds a component of the catalogue's numbering; false for an id that adds nothing. */
    bool addCatalogueComponent (int componentId, juce::Point<int> at);

    /** A caption label appended without undo on a layer of its own, then loaded. */
    void addCaptionLabel (int x, int y, int w, int h, double fontHeight, const juce::String& text);
    void appendLabel (juce::ValueTree node, const juce::String& layerName);

    /** Sets linkID of the node to the id when it is one of the preset parameter ids; the named
        transaction is begun before the first write of a drop (the flag says whether it was). */
    void linkToParameter (juce::ValueTree node, const juce::String& parameterId,
                          const juce::String& transactionName, bool& transactionBegun);

    /** The last component child appended at or after the child position, else an invalid tree. */
    juce::ValueTree findComponentAddedSince (int childCountBefore) const;

    /** The last child of that type whose design contains the point, else an invalid tree. */
    juce::ValueTree findDesignNodeAt (const juce::Identifier& type, juce::Point<int> at) const;

    void applyFaderImage (juce::ValueTree fader, const juce::var& description, const juce::File& file);
    void applyMeterFilmstrip (juce::ValueTree meter, const juce::var& description, const juce::File& file);
    void applyKnobFilmstrip (juce::ValueTree knob, const juce::var& description, const juce::File& file,
                             const juce::Image& image, bool withValue);

    void finishDrop();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CanvasDrops)
};
