#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/*
    Small helpers the controls' tests share: image files, snapshots, mouse events and menus.
*/

/** An image of the size filled with the colour. */
inline juce::Image solidImage (juce::Colour colour, int width, int height)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    image.clear (image.getBounds(), colour);
    return image;
}

/** Writes the image as a PNG file, replacing any file there, and returns the file. */
inline juce::File writePng (const juce::File& file, const juce::Image& image)
{
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
    return file;
}

inline juce::File writePng (const juce::File& file, juce::Colour colour, int width = 8, int height = 8)
{
    return writePng (file, solidImage (colour, width, height));
}

/** True when the component takes clicks itself and lets its children take them too. */
inline bool takesClicks (juce::Component& c)
{
    bool self = false, children = false;
    c.getInterceptsMouseClicks (self, children);
    return self && children;
}

inline juce::Image snapshot (juce::Component& c)
{
    return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
}

inline juce::Colour centreOf (juce::Component& c)
{
    const auto image = snapshot (c);
    return image.getPixelAt (image.getWidth() / 2, image.getHeight() / 2);
}

//==============================================================================
/** A distinct, opaque colour per knob frame, so a pixel tells which frame was drawn. */
inline juce::Colour frameColour (int frame)
{
    return juce::Colour ((juce::uint8) (frame * 2 + 1), (juce::uint8) (255 - frame),
                         (juce::uint8) ((frame * 37) % 256));
}

/** A filmstrip of the given number of frames, each filled with its frame colour. */
inline juce::Image makeStrip (int numFrames, int width, int frameHeight)
{
    juce::Image strip (juce::Image::ARGB, width, numFrames * frameHeight, true);
    juce::Graphics g (strip);

    for (int frame = 0; frame < numFrames; ++frame)
    {
        g.setColour (frameColour (frame));
        g.fillRect (0, frame * frameHeight, width, frameHeight);
    }

    return strip;
}

/** Which frame the component's centre pixel shows; -1 when it matches none of them. */
inline int frameAtCentre (juce::Component& c, int numFrames)
{
    const auto pixel = centreOf (c);

    for (int frame = 0; frame < numFrames; ++frame)
        if (pixel.getARGB() == frameColour (frame).getARGB())
            return frame;

    return -1;
}

//==============================================================================
inline const juce::ModifierKeys leftButton{ juce::ModifierKeys::leftButtonModifier };
inline const juce::ModifierKeys rightButton{ juce::ModifierKeys::rightButtonModifier };

/** A mouse event on the target at the position, for a press made at the down position; the flag
    says whether the mouse has moved far enough to count as a drag. The flag comes last, without a
    default, so a bare modifier flag can never be taken for it. */
inline juce::MouseEvent mouseEvent (juce::Component& target, juce::Point<float> position,
                                    juce::Point<float> downPosition, juce::ModifierKeys mods, bool dragged)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (
        juce::Desktop::getInstance().getMainMouseSource(), position, mods,
        juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
        juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
        juce::MouseInputSource::defaultTiltY, &target, &target, now, downPosition, now, 1, dragged);
}

inline juce::MouseEvent mouseEvent (juce::Component& target, juce::Point<int> position,
                                    juce::Point<int> downPosition, juce::ModifierKeys mods, bool dragged)
{
    return mouseEvent (target, position.toFloat(), downPosition.toFloat(), mods, dragged);
}

/** A mouse event on the target at the position, for a press made at the down position. */
inline juce::MouseEvent mouseEvent (juce::Component& target, juce::Point<float> position,
                                    juce::Point<float> downPosition, juce::ModifierKeys mods = leftButton)
{
    return mouseEvent (target, position, downPosition, mods, position != downPosition);
}

inline juce::MouseEvent mouseEvent (juce::Component& target, juce::Point<int> position,
                                    juce::Point<int> downPosition, juce::ModifierKeys mods = leftButton)
{
    return mouseEvent (target, position.toFloat(), downPosition.toFloat(), mods);
}

/** A press (or release) where the button went down. */
inline juce::MouseEvent pressAt (juce::Component& target, juce::Point<float> position,
                                 juce::ModifierKeys mods = leftButton)
{
    return mouseEvent (target, position, position, mods);
}

//==============================================================================
/** The texts of the menu's items, sub-menu items left out, joined with "|". */
/** A design that keeps the menus it would have shown instead of showing them. */
template <typename Design> class MenuRecording : public Design
{
public:
    using Design::Design;

    int menusLaunched = 0;
    juce::PopupMenu lastMenu;

protected:
    void launchMenu (juce::PopupMenu menu, juce::Point<int>) override
    {
        ++menusLaunched;
        lastMenu = menu;
    }
};

inline juce::String menuItemTexts (const juce::PopupMenu& menu)
{
    juce::StringArray texts;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        texts.add (it.getItem().text);

    return texts.joinIntoString ("|");
}

inline std::vector<int> menuItemIds (const juce::PopupMenu& menu)
{
    std::vector<int> ids;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        ids.push_back (it.getItem().itemID);

    return ids;
}

inline int countSubMenus (const juce::PopupMenu& menu)
{
    int subMenus = 0;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        subMenus += it.getItem().subMenu != nullptr ? 1 : 0;

    return subMenus;
}
