#pragma once

#include "GUI/DesignWrapper.h"
#include "GUI/KStaticImage.h"

#include <atomic>

/**
    The designer wrapper of a STATICIMAGE node. It finds the picture (embedded, the
    built-in default or a file), recolours it when asked, applies the opacity, keeps
    itself inside the canvas and, while live, switches the panel named by its panelId.
    Recolouring changes are gathered for 50 ms into one rebuild.
*/
class KStaticImageDesign : public DesignWrapper, private juce::Timer
{
public:
    /** Implemented by the canvas. */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** The user asked for a copy of the image. */
        virtual void duplicateStaticImage (int compIndex) = 0;

        /** A live click flipped the image's toggleState. */
        virtual void staticImageToggled (int compIndex, bool newState) = 0;
    };

    /** Menu results of "Image Actions:" (layers are 1000 + i). */
    enum ImageMenuResult
    {
        duplicateImageResult = 1,
        removeImageResult = 2,
        replaceImageResult = 3
    };

    /** Writes the missing recolouring defaults without undo and listens to the node;
        the canvas calls updateStaticImage() after. */
    explicit KStaticImageDesign (const juce::ValueTree& imageNode);
    ~KStaticImageDesign() override;

    /** Rebuilds the inner image from the node. */
    void updateStaticImage();

    /** Stores the mode and rebuilds. */
    void setLiveMode (bool shouldBeLive) override;

    /** Writes staticImageIndex without undo. */
    void setStaticImageIndex (int index);

    /** Removes the component: on the next turn of the message loop through the canvas, when
        there is one; at once otherwise. */
    void removeImage();

    /** Asks for a new picture file: a named asset is replaced everywhere through the
        canvas; the default or no name gives this image the file. */
    void replaceImageAsset();

    void handleMenuResult (int result) override;

    /** The inner image; nullptr while there is no picture. */
    KStaticImage* getImage() const noexcept { return image; }

    /** How often the inner image has been rebuilt. */
    int getRebuildCount() const noexcept { return rebuildCount; }

    void addListener (Listener* l) { listeners.add (l); }
    void removeListener (Listener* l) { listeners.remove (l); }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;

private:
    juce::PopupMenu createContextMenu() override;
    void requestDuplicate() override;
    void nodePropertyChanged (const juce::Identifier& property) override;
    void timerCallback() override;

    void applyBoundsFromNode (bool migrateSize);
    bool isSelected() const;

    static Settings makeSettings();

    KStaticImage* image = nullptr;
    juce::ListenerList<Listener> listeners;
    juce::String cachedKey;
    juce::Image cachedPicture;
    std::atomic<bool> recolourPending{ false };
    int rebuildCount = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KStaticImageDesign)
};
