/*
 * Builds the designer's vendor button from the node's properties and runs the window that a click
 * opens in preview mode. updateVendorButton() replaces the inner button as a whole, and both mode
 * and colour changes go through it, so colours and click action are set in one place.
 * launchVendorInfo() and closeVendorWindow() share vendorWindow and linkComponent, which hold one
 * window and its link at a time and are released together.
 */
#include "KVendorButtonDesign.h"

#include "GUI/GuiLayoutTree.h"
#include "Parameters/Identifiers.h"
#include "Parameters/ListenerCalls.h"

// Static because it runs as an argument to the base constructor, before the members of this class
// exist.
KVendorButtonDesign::Settings KVendorButtonDesign::makeSettings()
{
    Settings s;
    s.movingTransactionName = "Moving Vendor Button";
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

KVendorButtonDesign::KVendorButtonDesign (const juce::ValueTree& vendorButtonNode)
    : DesignWrapper (vendorButtonNode, makeSettings())
{
    // Built here since a virtual call made from the base constructor would not reach this
    // override.
    contextMenu = createContextMenu();
}

// vendorWindow does not own the window, so without this call an open one would outlive the link it
// points to.
KVendorButtonDesign::~KVendorButtonDesign() { closeVendorWindow(); }

juce::PopupMenu KVendorButtonDesign::createContextMenu()
{
    juce::PopupMenu menu;
    menu.addSectionHeader ("Vendor Button Actions:");
    menu.addItem (duplicateResult, "Duplicate Button");
    menu.addItem (removeResult, "Remove Button");
    return menu;
}

void KVendorButtonDesign::requestDuplicate()
{
    const auto compIndex = getCompIndex();
    callListeners (listeners, [compIndex] (Listener& l) { l.duplicateRequested (compIndex); });
}

void KVendorButtonDesign::setPreviewMode (bool preview)
{
    // Set before the rebuild, which asks isPreviewMode() whether to attach the click action.
    liveMode = preview;
    updateVendorButton();
}

void KVendorButtonDesign::setVendorButtonIndex (int index)
{
    node.setProperty (IDs::vendorButtonIndex, index, nullptr);
}

//==============================================================================
void KVendorButtonDesign::updateVendorButton()
{
    auto next = std::make_unique<KVendorButton>();
    next->setColour (juce::TextButton::buttonColourId, readColourProperty (node, IDs::buttonOffColor));
    next->setColour (juce::TextButton::buttonOnColourId, readColourProperty (node, IDs::buttonOnColor));
    next->setColour (juce::TextButton::textColourOffId, readColourProperty (node, IDs::textOffColor));
    next->setColour (juce::TextButton::textColourOnId, readColourProperty (node, IDs::textOnColor));
    // JUCE's V4 look draws a text button's border in the combo box outline colour.
    next->setColour (juce::ComboBox::outlineColourId, readColourProperty (node, IDs::borderColor));
    next->setClickingTogglesState (true);
    next->setToggleState (static_cast<bool> (node.getProperty (IDs::toggleState, false)),
                          juce::dontSendNotification);

    if (isPreviewMode())
    {
        vendorUrl = node.getProperty (IDs::vendorUrl).toString();
        vendorName = node.getProperty (IDs::vendorName).toString();
        next->onClick = [this] { launchVendorInfo(); };
    }

    button = installRuntimeControl (std::move (next));
    finishRebuild();
}

void KVendorButtonDesign::nodePropertyChanged (const juce::Identifier& property)
{
    if (property == IDs::buttonOnColor || property == IDs::buttonOffColor || property == IDs::textOffColor ||
        property == IDs::textOnColor || property == IDs::borderColor)
    {
        updateVendorButton();
    }
    else if (property == IDs::toggleState && button != nullptr)
    {
        // A notification would count as a click and, in preview mode, open the vendor window.
        button->setToggleState (static_cast<bool> (node.getProperty (IDs::toggleState, false)),
                                juce::dontSendNotification);
    }
}

//==============================================================================
juce::String KVendorButtonDesign::makeVendorAddress (const juce::String& url)
{
    if (url.startsWith ("http://") || url.startsWith ("https://"))
        return url;

    return "http://" + url;
}

void KVendorButtonDesign::closeVendorWindow()
{
    // The window goes first: it keeps a plain pointer to the link it shows.
    if (auto* window = vendorWindow.getComponent())
    {
        // JUCE runs the modal callback later, when its window pointer is already null, so it does
        // nothing. If Ok has already ended the modal state, this call has no effect.
        window->exitModalState (0);
        window->setVisible (false);
        delete window;
    }

    vendorWindow = nullptr;
    linkComponent.reset();
}

void KVendorButtonDesign::launchVendorInfo()
{
    closeVendorWindow();

    auto* window =
        new SafeAlertWindow (vendorName, {}, juce::MessageBoxIconType::InfoIcon, getParentComponent());
    vendorWindow = window;

    linkComponent = std::make_unique<LinkButton> (makeVendorAddress (vendorUrl));
    linkComponent->getHyperlink().setFont (getLookAndFeel().getAlertWindowFont().withHeight (12.0f), false,
                                           juce::Justification::centred);
    // Sized before it is added, because the alert window lays itself out around this size.
    // LinkButton's inset of 50 on every side leaves the hyperlink 300 - 100 = 200 by 125 - 100 =
    // 25 pixels.
    linkComponent->setSize (300, 125);

    window->addCustomComponent (linkComponent.get());
    window->addButton ("Ok", 1, juce::KeyPress (juce::KeyPress::returnKey));

    juce::Component::SafePointer<KVendorButtonDesign> safeThis (this);
    juce::Component::SafePointer<SafeAlertWindow> thisWindow (window);

    // The final false keeps JUCE from deleting the window on dismissal. closeVendorWindow() does
    // that, so the window goes before its link.
    window->enterModalState (true,
                             juce::ModalCallbackFunction::create (
                                 [safeThis, thisWindow] (int)
                                 {
                                     // A window already replaced or deleted at shutdown is left alone.
                                     if (safeThis != nullptr && thisWindow != nullptr &&
                                         safeThis->vendorWindow.getComponent() == thisWindow.getComponent())
                                         safeThis->closeVendorWindow();
                                 }),
                             false);
}

//==============================================================================
void KVendorButtonDesign::paint (juce::Graphics& g)
{
    if (hovering)
        paintHoverOutline (g);
}
