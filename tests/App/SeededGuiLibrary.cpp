#include "TestPaths.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

// Nearly every test here starts the main component in a fresh HOME, whose first start would decode
// and write every built-in background and overlay (seconds of work per test process). The tests of
// that fill live with the library's own (tests/Assets); here the per-user library is seeded with the
// drawn images, which the start-up step then keeps, as it keeps any image of at least 1024 bytes.
namespace
{
class SeededGuiLibrary : public testing::Environment
{
public:
    void SetUp() override
    {
        const juce::File drawn (KAVRINO_DRAWN_IMAGES_DIR);
        const auto library = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                                 .getChildFile ("Kavrino/GuiAssets");

        for (const auto& image : drawn.findChildFiles (juce::File::findFiles, false, "*.png"))
        {
            const auto name = image.getFileName();

            if (name.startsWith ("kavrino_background_") || name == "kavrino_eq_showcase_bg.png")
            {
                copy (image, library.getChildFile ("Backgrounds").getChildFile (name));
                copy (image, library.getChildFile ("Images/Backgrounds").getChildFile (name));
            }
            else if (name.startsWith ("kavrino_panel_overlay_"))
            {
                copy (image, library.getChildFile ("Images/UI").getChildFile (name));
            }
        }
    }

private:
    static void copy (const juce::File& source, const juce::File& target)
    {
        target.getParentDirectory().createDirectory();
        source.copyFileTo (target);
    }
};

[[maybe_unused]] testing::Environment* const seededGuiLibrary =
    testing::AddGlobalTestEnvironment (new SeededGuiLibrary());
} // namespace
