#pragma once

#include "GUI/DesignWrapper.h"
#include "GUI/KVendorButton.h"
#include "GUI/LinkButton.h"
#include "GUI/SafeAlertWindow.h"

/**
    The designer wrapper of a VENDORBUTTON node: an "Info" button in the node's colours that,
    in preview and test mode, opens a window titled with the vendor's name holding a link to
    the vendor's web address.

    The address and name are read when preview mode begins: a change while previewing shows
    on the next entry (or the next rebuild by a colour change).
*/
class KVendorButtonDesign : public DesignWrapper
{
public:
    /** Implemented by the canvas. */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** The user chose "Duplicate Button". */
        virtual void duplicateRequested (int /*compIndex*/) {}
    };

    /** Listens to the node; the canvas calls updateVendorButton() right after. */
    explicit KVendorButtonDesign (const juce::ValueTree& vendorButtonNode);
    ~KVendorButtonDesign() override;

    /** Rebuilds the inner button from the node; in preview mode it also takes the vendor's
        address and name and opens the vendor window when clicked. */
    void updateVendorButton();

    /** Opens the vendor window, closing one that is still open. */
    void launchVendorInfo();

    /** Stores the mode and rebuilds: the button takes clicks exactly in preview mode. */
    void setPreviewMode (bool preview);
    bool isPreviewMode() const noexcept { return isLiveMode(); }

    /** The canvas's live switch is the preview mode. */
    void setLiveMode (bool shouldBeLive) override { setPreviewMode (shouldBeLive); }

    /** Writes vendorButtonIndex without undo. */
    void setVendorButtonIndex (int index);

    void addListener (Listener* l) { listeners.add (l); }
    void removeListener (Listener* l) { listeners.remove (l); }

    /** The inner button; nullptr before the first update. */
    KVendorButton* getButton() const noexcept { return button; }

    /** The open vendor window and its link; nullptr when none is open. */
    SafeAlertWindow* getVendorWindow() const noexcept { return vendorWindow.getComponent(); }
    LinkButton* getLinkComponent() const noexcept { return linkComponent.get(); }

    /** The address the vendor window links to: the url itself when it begins with "http://"
        or "https://" (exactly so), else "http://" followed by it. */
    static juce::String makeVendorAddress (const juce::String& vendorUrl);

    void paint (juce::Graphics&) override;

protected:
    juce::PopupMenu createContextMenu() override;
    void requestDuplicate() override;
    void nodePropertyChanged (const juce::Identifier& property) override;

private:
    void closeVendorWindow();

    static Settings makeSettings();

    KVendorButton* button = nullptr;
    juce::String vendorUrl;
    juce::String vendorName;

    // Shutdown may delete an open window before this wrapper goes, hence the safe pointer.
    juce::Component::SafePointer<SafeAlertWindow> vendorWindow;
    std::unique_ptr<LinkButton> linkComponent;
    juce::ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVendorButtonDesign)
};
