#pragma once

#include <juce_data_structures/juce_data_structures.h>

class AppDialogs;
class GUIView;

/**
    Deletes layers for the layer manager. A layer without components goes at once; one that holds
    components is deleted only when the user confirms, as its components go with it for good.
    Layers that wait for an answer are kept by their id, so the positions may change meanwhile;
    they are asked about one at a time.
*/
class LayerDeleteConfirmation
{
public:
    /** Neither is owned; both must outlive this object. */
    LayerDeleteConfirmation (GUIView& canvas, AppDialogs& dialogs);

    /** Deletes the layer at the flat position, asking first when it holds components. */
    void requestDelete (int position);

    /** The question's text for a layer with this name and number of components. */
    static juce::String makeQuestionText (const juce::String& layerName, int componentCount);

private:
    GUIView& canvas;
    AppDialogs& dialogs;
    juce::StringArray waitingIds;
    bool asking = false;

    int findPosition (const juce::String& layerId) const;
    void askNext();
    void answered (const juce::String& layerId, bool confirmed);

    JUCE_DECLARE_WEAK_REFERENCEABLE (LayerDeleteConfirmation)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LayerDeleteConfirmation)
};
