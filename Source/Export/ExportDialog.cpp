#include "Export/ExportDialog.h"

#include "App/MainComponent.h"

ExportDialog::ExportDialog (MainComponent& mainComponentToExport)
    : mainComponent (&mainComponentToExport)
{
}

ExportDialog::~ExportDialog() = default;

MainComponent* ExportDialog::getMainComponent() const { return mainComponent.getComponent(); }

void ExportDialog::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
    g.setColour (juce::Colour (0xff808080));
    g.drawRect (getLocalBounds(), 1);
}
