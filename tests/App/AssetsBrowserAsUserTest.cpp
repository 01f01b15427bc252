#include "App/MainComponent.h"
#include "Assets/FilmstripBuilderPanel.h"
#include "Assets/GuiAssetsBrowser.h"
#include "Assets/ImagesBrowserPage.h"
#include "Canvas/GUIView.h"
#include "FakeAppDialogs.h"
#include "MainComponentTestAccess.h"
#include "SynthEditor/SynthPanelTestSupport.h"
#include "TestSupport.h"

#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>
#include <gtest/gtest.h>

#include <memory>

namespace
{
using Access = MainComponentTestAccess;

// A drag follows the pointer across the whole display, so it runs where no other window is.
[[maybe_unused]] const bool assetsAsUserOnItsOwnDisplay = TestSupport::needsOwnDisplay (
    "AssetsBrowserAsUser.ABuiltStripDraggedFromTheImagesTabBecomesAKnobOfItsFrames");

juce::File assetsAsUserWriteDial (const juce::File& file)
{
    juce::Image image (juce::Image::ARGB, 256, 256, true);
    {
        juce::Graphics g (image);
        g.setColour (juce::Colour (0xff3a6ea5));
        g.fillEllipse (16.0f, 16.0f, 224.0f, 224.0f);
        g.setColour (juce::Colours::white);
        g.fillRect (124.0f, 24.0f, 8.0f, 90.0f);
    }
    file.getParentDirectory().createDirectory();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat().writeImageToStream (image, stream);
    return file;
}

class AssetsBrowserAsUser : public ::testing::Test
{
protected:
    AssetsBrowserAsUser()
    {
        KUndoManager::getInstance()->clearUndoHistory();
        mc = std::make_unique<MainComponent> (createBlankProjectRoot(), nullptr, dialogs);
        window = std::make_unique<DesktopMouseWindow> (*mc, 1500, 900);
    }

    ~AssetsBrowserAsUser() override
    {
        window = nullptr;
        mc = nullptr;
        KUndoManager::getInstance()->clearUndoHistory();
    }

    void click (juce::Component& on) { window->click (on, on.getLocalBounds().getCentre()); }

    FakeAppDialogs dialogs;
    std::unique_ptr<MainComponent> mc;
    std::unique_ptr<DesktopMouseWindow> window;
};
} // namespace

TEST_F (AssetsBrowserAsUser, ABuiltStripDraggedFromTheImagesTabBecomesAKnobOfItsFrames)
{
    auto& navigation = *Access::navigation (*mc);
    for (int i = 0; i < navigation.getPageButtons().size(); ++i)
        if (AppNavigation::getPageForButton (i) == (int) AppNavigation::guiDesigner)
            click (*navigation.getPageButtons()[i]);
    ASSERT_EQ (mc->getCurrentPage(), (int) MainComponent::guiDesignerPage);

    auto& browser = *mc->getGuiAssetsBrowser();
    ASSERT_TRUE (browser.isShowing());
    auto& tabs = browser.getTabs();

    // Builder: a flat dial in, a 64-frame strip out.
    click (*tabs.getTabbedButtonBar().getTabButton (2));
    auto& builder = browser.getFilmstripBuilder();
    ASSERT_TRUE (builder.isShowing());
    ASSERT_TRUE (
        builder.loadSourceImage (assetsAsUserWriteDial (TestSupport::testHome().getChildFile ("dial.png"))));
    builder.renderAndSave();
    const auto saved = builder.getSavedAsset().file;
    ASSERT_TRUE (saved.existsAsFile());

    // Images: into the folder the builder saved into, then the strip's row onto the canvas.
    click (*tabs.getTabbedButtonBar().getTabButton (3));
    auto& images = browser.getImagesPage();
    ASSERT_TRUE (images.isShowing());
    int row = -1;
    for (int pass = 0; pass < 4 && row < 0; ++pass)
    {
        const auto& items = images.getItems();
        for (size_t i = 0; i < items.size() && row < 0; ++i)
        {
            if (items[i].file == saved)
                row = (int) i;
            else if (items[i].isFolder && saved.isAChildOf (items[i].file))
                images.openFolderAt ((int) i);
        }
    }
    ASSERT_GE (row, 0) << "the saved strip is not listed";

    auto& canvas = *mc->getGUIDesigner()->getGUIView();
    ASSERT_TRUE (canvas.isShowing());
    auto gui = mc->getGUIDesigner()->getGuiTree();
    const auto before = gui.getNumChildren();

    images.list.scrollToEnsureRowIsOnscreen (row);
    const auto from = images.list.getRowPosition (row, true).getCentre();
    const auto to = images.list.getLocalPoint (&canvas, canvas.getLocalBounds().getCentre());
    // In small steps, as a hand moves: the list drags the row under the pointer.
    window->drag (images.list, from, to, 100);

    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return gui.getNumChildren() > before; }))
        << "nothing landed on the canvas";
    const auto knob = gui.getChild (gui.getNumChildren() - 1);
    EXPECT_TRUE (knob.hasType (IDs::KNOB));
    EXPECT_EQ ((int) knob[IDs::numFrames], 64);
}
