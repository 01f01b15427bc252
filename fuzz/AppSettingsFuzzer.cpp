// Any bytes as the program's settings file, "Kavrino/Kavrino.settings" in the user application
// data folder.
#include "FuzzSupport.h"

#include "App/AppSettings.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // The static initialiser runs on the first input only, so HOME has moved before any settings
    // path is asked for.
    static const bool inScratchFolder = []
    {
        FuzzSupport::moveHomeIntoScratchFolder();
        return true;
    }();
    (void) inScratchFolder;

    // All inputs share one process, so files opened for the previous input are closed before the
    // bytes on disk change.
    AppSettings::closeFiles();
    const auto file = AppSettings::getSettingsFile();
    file.getParentDirectory().createDirectory();
    file.replaceWithData (data, size);

    auto& settings = AppSettings::getUserSettings();
    (void) settings.getValue ("skippedUpdateVersion");
    for (const auto& key : settings.getAllProperties().getAllKeys())
        (void) settings.getValue (key);
    return 0;
}
