#pragma once

#include "Common/PropertyRows/PropertyRowUndoStep.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/**
    A single- or multi-line text property row whose editor takes at most a given number of
    characters and, with a filter, only what the filter lets through: typed, pasted and dropped
    text alike. Bound to a value, it writes the value once per committed edit (return key or
    focus loss), each commit one undo step named after the row. Message thread only.
*/
class ValidatedTextPropertyComponent : public juce::PropertyComponent
{
public:
    /** The row takes ownership of the filter (may be null). */
    ValidatedTextPropertyComponent (const juce::String& name, int maxNumChars, bool isMultiLine,
                                    juce::TextEditor::InputFilter* filter, bool isEditable);
    ValidatedTextPropertyComponent (const juce::Value& value, const juce::String& name, int maxNumChars,
                                    bool isMultiLine, juce::TextEditor::InputFilter* filter, bool isEditable);
    ~ValidatedTextPropertyComponent() override;

    void refresh() override;

    /** Sets the label's text with a synchronous change message. */
    void setText (const juce::String& newText);
    juce::String getText() const;

    /** Closes an open editor, discarding what was typed since it opened. */
    void cancelEditing();

    void colourChanged() override;

    /** The editable label of the row. */
    class LabelComp : public juce::Label, public juce::FileDragAndDropTarget
    {
    public:
        LabelComp (ValidatedTextPropertyComponent& owner, int maxChars, bool isMultiline,
                   juce::TextEditor::InputFilter* filter);
        ~LabelComp() override;

        bool isInterestedInFileDrag (const juce::StringArray&) override { return interestedInFileDrag; }
        void filesDropped (const juce::StringArray& files, int x, int y) override;

        /** The text the editor would hold after the given text was typed at the end of it. */
        juce::String withTypedText (const juce::String& text) const;

        void paintOverChildren (juce::Graphics&) override;

        juce::String textToDisplayWhenEmpty;
        float alphaToUseForEmptyText = 0.0f;
        bool interestedInFileDrag = true;

    protected:
        juce::TextEditor* createEditorComponent() override;

    private:
        class Restriction;
        void configureEditor (juce::TextEditor&) const;

        ValidatedTextPropertyComponent& owner;
        int maxChars;
        bool isMultiline;
        juce::TextEditor::InputFilter* inputFilter;
        std::unique_ptr<juce::TextEditor::InputFilter> restriction;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LabelComp)
    };

    LabelComp& getLabel() noexcept { return *textEditor; }

private:
    void createEditor (int maxNumChars, bool isEditable);
    void applyColours();

    bool isMultiLine;
    std::unique_ptr<juce::TextEditor::InputFilter> inputFilter;
    std::unique_ptr<LabelComp> textEditor;
    PropertyRowUndoStep undoStep;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ValidatedTextPropertyComponent)
};
