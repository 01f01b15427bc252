/*
 * Builds the log path and time text, appends lines to that file, and lays out a strip pairing a
 * message with its level.
 */
#include "ProcessorLog.h"

#include "Parameters/KLog.h"

juce::File getProcessorLogFile()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Quenlark")
        .getChildFile ("Kavrino")
        .getChildFile ("Logs")
        .getChildFile ("Kavrino_Processor_Log.txt");
}

juce::String processorLogTimeText (juce::Time when)
{
    // Day, short month, year, then the 12-hour clock with seconds and "am"/"pm".
    return when.toString (true, true, true, false);
}

void writeProcessorLog (const juce::String& message, juce::Time when)
{
    const auto file = getProcessorLogFile();

    // createDirectory also succeeds when the folder is already there, so this can run for every
    // line; if it fails, the line is dropped.
    if (! file.getParentDirectory().createDirectory())
        return;

    // The two false flags write the text as UTF-8 without a byte order mark.
    file.appendText (processorLogTimeText (when) + ": " + message + "\n", false, false, "\r\n");
}

//==============================================================================
DebugLabel::DebugLabel (const juce::String& message, int level)
{
    messageLabel.setText (message, juce::dontSendNotification);
    levelLabel.setText ("Level: " + KLog::getLevelName (level), juce::dontSendNotification);
    levelLabel.setColour (juce::Label::textColourId, juce::Colour (0xffff0000));

    addAndMakeVisible (messageLabel);
    addAndMakeVisible (levelLabel);
}

void DebugLabel::resized()
{
    auto area = getLocalBounds();
    const auto textWidth = levelLabel.getFont().getStringWidth (levelLabel.getText());
    // The level is served first: in a 200 px strip, a 60 px level leaves 140 px for the message,
    // and a strip narrower than the level leaves none.
    const auto levelWidth = juce::jmin (textWidth, area.getWidth());

    levelLabel.setBounds (area.removeFromRight (levelWidth));
    messageLabel.setBounds (area);
}

float DebugLabel::getFontHeight() const { return levelLabel.getFont().getHeight(); }
