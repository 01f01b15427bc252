#include "PropertyRowUndoStep.h"

#include <Parameters/KUndoManager.h>

struct PropertyRowUndoStep::State
{
    juce::String name;
    bool inGesture = false;
    bool quiet = false;

    void beginStep() const { beginUndoTransaction (name); }
};

//==============================================================================
// Reads and writes go straight to the bound value; the state is shared so that a wrapped value
// kept by a widget stays safe after its row is gone.
class PropertyRowUndoStep::Source : public juce::Value::ValueSource, private juce::Value::Listener
{
public:
    Source (const juce::Value& boundValue, std::shared_ptr<State> rowState)
        : bound (boundValue)
        , state (std::move (rowState))
    {
        bound.addListener (this);
    }

    ~Source() override { bound.removeListener (this); }

    juce::var getValue() const override { return bound.getValue(); }

    void setValue (const juce::var& newValue) override
    {
        if (state->quiet || bound.getValue().equalsWithSameType (newValue) || isEcho (newValue) ||
            isSingleFloatCopy (newValue))
            return;

        if (! state->inGesture)
            state->beginStep();

        bound.setValue (newValue);
    }

private:
    void valueChanged (juce::Value&) override
    {
        const juce::ReferenceCountedObjectPtr<Source> keepAlive (this); // a listener may drop the last Value
        const juce::ScopedValueSetter<bool> relay (relaying, true);
        sendChangeMessage (true);
    }

    // While a change made elsewhere is shown, a widget writes it back: as its own text ("145"
    // for 145, "" for a property an undo removed), or snapped to its own range and interval (a
    // reset's 0.25 Hz on a slider that starts higher). Such an echo must not begin a step nor
    // change the stored value: it would split a canvas drag under way into steps named after this
    // row, add steps after another edit's own (one undo of it would then seem to do nothing), and
    // drop the redo.
    bool isEcho (const juce::var&) const { return relaying; }

    // A widget that keeps its value as a float writes back 0.4999999888 for a stored 0.5, also
    // later than the relay (a slider catching up with its text box). Nobody edits below float
    // precision, so such a write is the stored value again, not a step.
    bool isSingleFloatCopy (const juce::var& newValue) const
    {
        const auto stored = bound.getValue();
        const auto isNumber = [] (const juce::var& v) { return v.isDouble() || v.isInt() || v.isInt64(); };

        return isNumber (stored) && isNumber (newValue) && ! stored.equalsWithSameType (newValue) &&
               (float) (double) stored == (float) (double) newValue;
    }

    juce::Value bound;
    std::shared_ptr<State> state;
    bool relaying = false;
};

//==============================================================================
PropertyRowUndoStep::PropertyRowUndoStep (const juce::String& rowName)
    : state (std::make_shared<State>())
{
    state->name = rowName;
}

PropertyRowUndoStep::~PropertyRowUndoStep() = default;

juce::Value PropertyRowUndoStep::wrap (const juce::Value& bound) const
{
    return juce::Value (new Source (bound, state));
}

void PropertyRowUndoStep::beginGesture()
{
    state->beginStep();
    state->inGesture = true;
}

void PropertyRowUndoStep::endGesture() { state->inGesture = false; }

void PropertyRowUndoStep::attachTo (juce::Slider& slider) { slider.addListener (this); }

void PropertyRowUndoStep::detachFrom (juce::Slider& slider) { slider.removeListener (this); }

const juce::String& PropertyRowUndoStep::getName() const noexcept { return state->name; }

void PropertyRowUndoStep::setQuiet (bool shouldBeQuiet) noexcept { state->quiet = shouldBeQuiet; }
