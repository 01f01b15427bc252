#include "App/ApplicationDataFolder.h"
#include "App/MainWindow.h"
#include "App/StartupLog.h"
#include "Export/SamplePathResolution.h"

#include <Parameters/AppDataLocation.h>

class KavrnoApplication : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "Kavrino"; }
    const juce::String getApplicationVersion() override { return "2.5.8"; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}

    void initialise (const juce::String&) override
    {
        installApplicationDataFolderHook();
        installSampleFileResolver();
        writeStartupLog ("Main::initialise begin");
        writeStartupLog ("MainWindow ctor begin");
        mainWindow = std::make_unique<MainWindow> (getApplicationName());
        writeStartupLog ("MainWindow ctor done");
    }

    void shutdown() override { mainWindow = nullptr; }

    void systemRequestedQuit() override { quit(); }

private:
    std::unique_ptr<MainWindow> mainWindow;
};

START_JUCE_APPLICATION (KavrnoApplication)
