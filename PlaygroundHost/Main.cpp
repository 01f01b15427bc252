#include <juce_gui_basics/juce_gui_basics.h>

// The separate test host. It opens its window; hosting comes with its own work.
class PlaygroundHostApplication : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "KavrinoPlaygroundHost"; }
    const juce::String getApplicationVersion() override { return "2.5.8"; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String&) override
    {
        window = std::make_unique<HostWindow> (getApplicationName());
    }

    void shutdown() override { window = nullptr; }

private:
    class HostWindow : public juce::DocumentWindow
    {
    public:
        explicit HostWindow (const juce::String& name)
            : DocumentWindow (name, juce::Colours::black, DocumentWindow::allButtons)
        {
            setUsingNativeTitleBar (true);
            centreWithSize (800, 500);
            setVisible (true);
        }

        void closeButtonPressed() override { juce::JUCEApplication::quit(); }
    };

    std::unique_ptr<HostWindow> window;
};

START_JUCE_APPLICATION (PlaygroundHostApplication)
