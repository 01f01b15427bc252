// Holds the precompiled JUCE headers that the test runners, fuzz replays and benchmarks share.
int main() { return 0; }
