/*
 * Puts converting values between a widget and a stored property. The base source holds the bound
 * value and relays its changes, and the two derived sources differ in how they read and write it.
 * Nothing is cached: a read converts whatever is stored at that moment.
 */
#include "StoredNumberValues.h"

#include <Parameters/PropertyNumbers.h>

#include <cmath>

namespace
{
/** Reads through to a bound value and tells its listeners when that one changes. */
class BoundNumberSource : public juce::Value::ValueSource, private juce::Value::Listener
{
public:
    explicit BoundNumberSource (const juce::Value& boundValue)
        : bound (boundValue)
    {
        bound.addListener (this);
    }

    ~BoundNumberSource() override { bound.removeListener (this); }

protected:
    juce::Value bound;

private:
    void valueChanged (juce::Value&) override
    {
        // A listener may release the last Value that holds this source, which would delete it in
        // the middle of the call.
        const juce::ReferenceCountedObjectPtr<BoundNumberSource> keepAlive (this);
        // true notifies the listeners at once instead of posting a message.
        sendChangeMessage (true);
    }
};

// Matches by number because the stored type may differ from the list's: a stored text "2" selects
// the int choice 2.
class ChoiceByNumberSource : public BoundNumberSource
{
public:
    ChoiceByNumberSource (const juce::Value& boundValue, const juce::Array<juce::var>& values)
        : BoundNumberSource (boundValue)
        , choiceValues (values)
    {
    }

    juce::var getValue() const override
    {
        double stored = 0.0;

        if (! readPropertyNumber (bound.getValue(), stored))
            return {};

        for (const auto& choice : choiceValues)
        {
            double number = 0.0;

            // Returns the list's own item, not the stored one, so that its type fits the choices.
            // The comparison is exact, without tolerance.
            if (readPropertyNumber (choice, number) && number == stored)
                return choice;
        }

        return {};
    }

    void setValue (const juce::var& newValue) override { bound.setValue (newValue); }

private:
    juce::Array<juce::var> choiceValues;
};

class FractionInUnitSource : public BoundNumberSource
{
public:
    FractionInUnitSource (const juce::Value& boundValue, FractionUnit fractionUnit)
        : BoundNumberSource (boundValue)
        , unit (fractionUnit)
    {
    }

    juce::var getValue() const override { return shown(); }

    void setValue (const juce::var& newValue) override
    {
        double number = 0.0;

        // Compares with the shown number, not the stored one, so a widget writing back what
        // playedFraction() made of the setting leaves it untouched. The tolerance covers rounding
        // in the unit conversion.
        if (! readPropertyNumber (newValue, number) || std::abs (number - shown()) < 1.0e-9)
            return;

        bound.setValue (number / unitsPerWhole<double> (unit));
    }

private:
    double shown() const
    {
        double stored = 0.0;

        // An unreadable setting counts as 0 and still goes through playedFraction().
        if (! readPropertyNumber (bound.getValue(), stored))
            stored = 0.0;

        return playedFraction (stored, unit) * unitsPerWhole<double> (unit);
    }

    FractionUnit unit;
};
} // namespace

juce::Value choiceValueByNumber (const juce::Value& bound, const juce::Array<juce::var>& choiceValues)
{
    return juce::Value (new ChoiceByNumberSource (bound, choiceValues));
}

juce::Value fractionInUnit (const juce::Value& bound, FractionUnit unit)
{
    return juce::Value (new FractionInUnitSource (bound, unit));
}
