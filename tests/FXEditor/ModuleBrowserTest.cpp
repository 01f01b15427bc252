/*
 * Checks the module browser's tree, layout and colours, and the painted look it has in common with
 * the layer browser. The tree tests fill a fresh browser through addModule and then reach rows by
 * index with moduleBrowserTestRow, going from the root to a category and from there to a module.
 * Selections come back through the onModuleSelected callback, which the test records as text. The
 * colour test changes the ThemeManager instance that the whole process shares, so it puts the
 * earlier theme back at its end.
 */
#include "FXEditor/ModuleBrowser.h"
#include "SynthEditor/LayerBrowser.h"

#include <gtest/gtest.h>

namespace
{
// An index out of range gives a null sub-item, and a row of another type gives a null cast. Both
// end in the exception, which GoogleTest reports as a failure of the running test. The tree keeps
// ownership of the returned row.
ModuleTreeItem& moduleBrowserTestRow (juce::TreeViewItem& parent, int index)
{
    auto* item = dynamic_cast<ModuleTreeItem*> (parent.getSubItem (index));
    if (item == nullptr)
        throw std::runtime_error ("no row " + std::to_string (index));
    return *item;
}

TEST (ModuleBrowserTest, ModulesGroupUnderTheirCategoryInCallOrder)
{
    ModuleBrowser browser;
    juce::StringArray selected;
    browser.onModuleSelected = [&] (const juce::String& id) { selected.add ("first " + id); };

    // These five calls make three categories, in order of first use. Names match case-sensitively,
    // so "dynamics" gets its own group, and the repeated Limiter stays as a second row.
    browser.addModule ("Dynamics", "Compressor", "COMP");
    browser.addModule ("Space", "Reverb", "REVERB");
    browser.addModule ("Dynamics", "Limiter", "LIMITER");
    browser.addModule ("dynamics", "Gate", "GATE");
    browser.addModule ("Dynamics", "Limiter", "LIMITER");

    auto& root = browser.rootItem;
    EXPECT_EQ (browser.tree.getRootItem(), &root);
    EXPECT_FALSE (browser.tree.isRootItemVisible());
    ASSERT_EQ (root.getNumSubItems(), 3);

    juce::StringArray shape;
    for (int i = 0; i < root.getNumSubItems(); ++i)
    {
        auto& category = moduleBrowserTestRow (root, i);
        EXPECT_TRUE (category.id.isEmpty());
        EXPECT_TRUE (category.mightContainSubItems());
        juce::StringArray names;
        for (int j = 0; j < category.getNumSubItems(); ++j)
            names.add (moduleBrowserTestRow (category, j).name);
        shape.add (category.name + ": " + names.joinIntoString (","));
    }
    EXPECT_EQ (shape.joinIntoString ("|"),
               "Dynamics: Compressor,Limiter,Limiter|Space: Reverb|dynamics: Gate");

    auto& dynamics = moduleBrowserTestRow (root, 0);
    EXPECT_TRUE (dynamics.isOpen());
    EXPECT_FALSE (moduleBrowserTestRow (dynamics, 0).mightContainSubItems());

    // A later callback takes effect for rows added before; a category reports an empty id.
    browser.onModuleSelected = [&] (const juce::String& id) { selected.add ("second " + id); };
    moduleBrowserTestRow (dynamics, 1).setSelected (true, true);
    dynamics.setSelected (true, true);
    // Selecting the category has already deselected this row, because the second argument clears
    // other selections first. The list must therefore stay at two entries: losing a selection
    // reports nothing.
    moduleBrowserTestRow (dynamics, 1).setSelected (false, true);
    EXPECT_EQ (selected.joinIntoString ("|"), "second LIMITER|second ");
}

TEST (ModuleBrowserTest, EveryRowDescribesItselfForADrag)
{
    ModuleBrowser browser;
    browser.addModule ("Dynamics", "Compressor", "COMP");

    auto& category = moduleBrowserTestRow (browser.rootItem, 0);
    const std::tuple<ModuleTreeItem*, const char*, const char*> cases[] = {
        { &moduleBrowserTestRow (category, 0), "Compressor", "COMP" },
        { &category, "Dynamics", "" },
    };

    for (const auto& [item, type, id] : cases)
    {
        const auto description = item->getDragSourceDescription();
        ASSERT_NE (description.getDynamicObject(), nullptr);
        EXPECT_EQ (description["type"].toString(), type);
        // A missing property would also read as an empty string, so the category's empty id needs
        // this separate check.
        EXPECT_TRUE (description.hasProperty ("id"));
        EXPECT_EQ (description["id"].toString(), id);
    }
}

TEST (ModuleBrowserTest, TreeTakesAThirdOfTheInnerAreaButNotLessThan80)
{
    ModuleBrowser browser;

    // Inner height = height - 30 (title) - 8 (inset).
    const std::tuple<int, int, int> cases[] = {
        { 150, 80, 70 }, { 600, 200, 400 }, { 60, 60, 0 }, { 240, 80, 160 }
    };

    // For 150 a third is only 50, so the tree gets the minimum of 80 and the panel the other 70.
    // At 240 both rules give 80. At 60 the minimum does not fit, so the tree takes the whole 60
    // and the panel gets 0.
    for (const auto& [inner, treeHeight, panelHeight] : cases)
    {
        browser.setBounds (0, 0, 300, inner + 38);
        EXPECT_EQ (browser.titleLabel.getBounds(), juce::Rectangle<int> (0, 0, 300, 30));
        EXPECT_EQ (browser.tree.getBounds(), juce::Rectangle<int> (4, 34, 292, treeHeight)) << inner;
        EXPECT_EQ (browser.controlsPanel->getBounds(),
                   juce::Rectangle<int> (4, 34 + treeHeight, 292, panelHeight))
            << inner;
    }

    EXPECT_FALSE (browser.controlsPanel->isVisible());
    EXPECT_EQ (browser.controlsPanel->getName(), "Module Controls");
    EXPECT_EQ (browser.titleLabel.getText(), "Components");
}

TEST (ModuleBrowserTest, ColoursFollowTheTheme)
{
    auto& theme = ThemeManager::getInstance();
    const auto previous = theme.currentTheme;
    ModuleBrowser browser;

    for (int mode : { 0, 1 })
    {
        // The browser was built before this call, so its child components must pick up new colours
        // while it exists, not just in its constructor.
        theme.setTheme (mode);
        const auto& colours = theme.currentColours;
        EXPECT_EQ (browser.tree.findColour (juce::TreeView::backgroundColourId), colours.panelBackground);
        EXPECT_EQ (browser.tree.findColour (juce::TreeView::dragAndDropIndicatorColourId),
                   colours.text.withAlpha (0.5f));
        EXPECT_EQ (browser.titleLabel.findColour (juce::Label::textColourId), colours.text);
    }

    theme.setTheme (previous);
}
} // namespace

namespace
{
// Both browsers fill themselves with the panel colour darkened and draw a 1-pixel border column
// at the right.
template <typename Browser> void moduleBrowserTestExpectPaint (const char* what)
{
    Browser browser;
    browser.setBounds (0, 0, 200, 300);
    // At scale 1.0 one image pixel is one component unit, so column 199 is the last of the 200.
    // Column 198 must already be background, which limits the border to one pixel; it also lies
    // right of the module browser's tree, which ends at 196.
    const auto image = browser.createComponentSnapshot (browser.getLocalBounds(), true, 1.0f);
    const auto& colours = ThemeManager::getInstance().currentColours;

    EXPECT_EQ (image.getPixelAt (199, 150), colours.border) << what;
    EXPECT_EQ (image.getPixelAt (198, 150).getARGB(), colours.panelBackground.darker (0.2f).getARGB())
        << what;
}

TEST (ModuleBrowserTest, BothBrowsersPaintTheDarkenedPanelWithABorderColumn)
{
    moduleBrowserTestExpectPaint<ModuleBrowser> ("module browser");
    moduleBrowserTestExpectPaint<LayerBrowser> ("layer browser");
}
} // namespace
