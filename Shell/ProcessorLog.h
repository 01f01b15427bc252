#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The processor's plain trace: one timestamped line per step of preset sample loading and of
    runtime sample drops, in "Quenlark"/"Kavrino"/"Logs"/"Kavrino_Processor_Log.txt" under the user
    application data folder. Every call opens, appends and closes the file; failures are ignored.
*/

/** The processor log file (its folder may not exist yet). */
juce::File getProcessorLogFile();

/** The time text of a processor log line, e.g. "5 Mar 2026 9:04:07pm". */
juce::String processorLogTimeText (juce::Time when);

/** Appends "<time>: <message>" and CR LF; line feeds inside the message go to disk as CR LF too. */
void writeProcessorLog (const juce::String& message, juce::Time when = juce::Time::getCurrentTime());

//==============================================================================
/** A one-line strip showing a log message with its level name in red at the right. */
class DebugLabel : public juce::Component
{
public:
    DebugLabel (const juce::String& message, int level);

    void paint (juce::Graphics&) override {}
    void resized() override;

    /** The height of the level label's font. */
    float getFontHeight() const;

    juce::Label& getMessageLabel() noexcept { return messageLabel; }
    juce::Label& getLevelLabel() noexcept { return levelLabel; }

private:
    juce::Label messageLabel{ "message_label" };
    juce::Label levelLabel{ "level_label" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DebugLabel)
};
