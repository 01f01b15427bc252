#include "PlaygroundHostApplication.h"

int main (int argc, char* argv[])
{
    juce::JUCEApplicationBase::createInstance = &createPlaygroundHostApplication;
    return juce::JUCEApplicationBase::main (argc, const_cast<const char**> (argv));
}
