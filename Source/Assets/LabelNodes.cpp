/*
 * Makes a label node by fitting a wished 75 by 75 box to the canvas first and handing the fitted
 * bounds, with a fixed colour and font name, to the general label builder.
 */
#include "Assets/LabelNodes.h"

#include "Assets/DefaultComponentNodes.h"
#include "Assets/TemplateNodeBuilders.h"

juce::ValueTree createLabelNode (int labelIndex, int compIndex, int x, int y, int canvasWidth,
                                 int canvasHeight, double fontHeight, const juce::String& text)
{
    const auto bounds = fitDefaultBoundsToCanvas (x, y, 75, 75, canvasWidth, canvasHeight);

    // Font heights are single precision everywhere they are edited.
    return createDefaultLabelNode (labelIndex, compIndex, bounds.getX(), bounds.getY(), bounds.getWidth(),
                                   bounds.getHeight(), "ffffffff", text, (double) (float) fontHeight,
                                   "<Sans-Serif>");
}
