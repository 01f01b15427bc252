/*
 * Turns the layout node of a spectrum display into a working component. A change of mode rebuilds
 * it: a fresh display replaces the old one, so its levels start again at 0, and the timer is
 * started or stopped to match. While active, a tick looks for a ready spectrum among the parents,
 * maps its decibel values to levels and clears the ready mark. Colour changes in the node skip the
 * rebuild and go to the current display.
 */
#include "KSpectrumAnalyzerDesign.h"

#include "GuiLayoutTree.h"
#include "Parameters/Identifiers.h"
#include "Parameters/ListenerCalls.h"

KSpectrumAnalyzerDesign::Settings KSpectrumAnalyzerDesign::makeSettings()
{
    Settings s;
    s.movingTransactionName = "Moving spectrum analyzer";
    s.ignoreLeftPressWhileLive = false;
    s.rightPressSelects = true;
    s.altCompletesPendingLink = false;
    s.selectedCompWithUndo = true;
    s.dragsWhileLive = true;
    s.transactionBeforeSelection = true;
    s.snapToGrid = false;
    s.removal = Removal::direct;
    s.menuBuiltPerPress = false;
    s.dismissMenusAfterResult = true;
    return s;
}

KSpectrumAnalyzerDesign::KSpectrumAnalyzerDesign (const juce::ValueTree& analyzerNode)
    : DesignWrapper (analyzerNode, makeSettings())
{
    contextMenu = createContextMenu();
}

// Ends the ticks before the members that copySpectrum() uses are destroyed.
KSpectrumAnalyzerDesign::~KSpectrumAnalyzerDesign() { stopTimer(); }

juce::PopupMenu KSpectrumAnalyzerDesign::createContextMenu()
{
    return createDuplicateRemoveMenu ("Spectrum Analyzer");
}

void KSpectrumAnalyzerDesign::requestDuplicate()
{
    const auto compIndex = getCompIndex();
    callListeners (listeners, [compIndex] (Listener& l) { l.duplicateSpectrumAnalyzer (compIndex); });
}

void KSpectrumAnalyzerDesign::setLiveMode (bool shouldBeInPreview)
{
    previewMode = shouldBeInPreview;
    updateAnalyzer();
}

void KSpectrumAnalyzerDesign::setTestMode (bool shouldBeInTestMode)
{
    testMode = shouldBeInTestMode;
    updateAnalyzer();
}

void KSpectrumAnalyzerDesign::setAnalyzerIndex (int index)
{
    node.setProperty (IDs::analyzerIndex, index, nullptr);
}

void KSpectrumAnalyzerDesign::updateAnalyzer()
{
    const auto active = isActive();

    // The display takes the mouse exactly while active; the base reads this flag.
    liveMode = active;

    auto display = std::make_unique<KSpectrumAnalyzer>();
    display->setIdle (! active);
    // Ownership leaves with the unique_ptr; the member keeps only the plain pointer that comes
    // back.
    analyzer = installRuntimeControl (std::move (display));
    applyColours();

    if (active)
        startTimerHz (copiesPerSecond);
    else
        stopTimer();

    finishRebuild();
}

void KSpectrumAnalyzerDesign::applyColours()
{
    // The node can change before the first updateAnalyzer(); nothing is lost then, as the rebuild
    // applies the colours itself.
    if (analyzer == nullptr)
        return;

    analyzer->setBackgroundColour (readColourProperty (node, IDs::bgColor));
    analyzer->setLineColour (readColourProperty (node, IDs::freqColor));
    analyzer->repaint();
}

void KSpectrumAnalyzerDesign::timerCallback() { copySpectrum(); }

void KSpectrumAnalyzerDesign::copySpectrum()
{
    if (! isActive() || analyzer == nullptr)
        return;

    auto* owner = findParentComponentOfClass<SpectrumOwner>();
    auto* spectrum = owner != nullptr ? owner->getOutputSpectrum() : nullptr;

    // Returning without a write leaves the last curve standing between two transforms.
    if (spectrum == nullptr || ! spectrum->isReady())
        return;

    const auto numBins = spectrum->getFFTSize() / 2;
    const auto floorValue = spectrum->getFloorValue();
    const auto binOrFloor = [spectrum, numBins, floorValue] (int bin)
    { return juce::isPositiveAndBelow (bin, numBins) ? spectrum->getBinValue (bin) : floorValue; };

    // The levels span the first half of the bins at equal spacing.
    constexpr auto step = 1.0f / (float) KSpectrumAnalyzer::numLevels;

    for (int k = 0; k < KSpectrumAnalyzer::numLevels && k < numBins; ++k)
    {
        // The position is a fraction of a bin, and the level blends its two neighbours: with 768
        // bins, k = 3 gives 4.5, so bins 4 and 5 count half each.
        const auto pos = (float) k * (float) numBins * step;
        const auto i = (int) pos;
        const auto f = pos - (float) i;
        // With 512 bins the last pass has i = 511, and the cap holds j there too, because there is
        // no bin 512.
        const auto j = juce::jmin (numBins - 1, i + 1);
        const auto value = (1.0f - f) * binOrFloor (i) + f * binOrFloor (j);
        // Maps -100 dB to 0 and 0 dB to 1, so -40 dB gives 0.6. Nothing is clamped: a value below
        // -100 dB becomes a negative level and falls under the bottom edge.
        analyzer->setLevel (k, (value + 100.0f) / 100.0f);
    }

    spectrum->clearReady();
    analyzer->repaint();
}

void KSpectrumAnalyzerDesign::nodePropertyChanged (const juce::Identifier& property)
{
    if (property == IDs::bgColor || property == IDs::freqColor)
        applyColours();
}

void KSpectrumAnalyzerDesign::paint (juce::Graphics& g)
{
    // No placeholder: the display paints itself.
    if (hovering)
        paintHoverOutline (g);
}
