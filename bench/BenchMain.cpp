// Benchmarks of the application's hot paths. Run: ./scripts/bench.sh
#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "common/TimeTexts.h"
#include "panes/MainPaneFactories.h"
#include "support/QuietXErrors.h"

static void BM_FormatTimePosition (benchmark::State& state)
{
    double t = 0.0;
    for (auto _ : state)
    {
        // The text is otherwise unused, so the compiler could drop the call.
        benchmark::DoNotOptimize (formatTimePosition (t));
        // Gives each pass a new position: 0, 0.0123, 0.0246 and so on.
        t += 0.0123;
    }
}
BENCHMARK (BM_FormatTimePosition);

int main (int argc, char** argv)
{
    registerMainPanes();
    // Keeps JUCE's message manager alive until main returns, across every benchmark.
    juce::ScopedJuceInitialiser_GUI juce;
    testing_support::ignoreXErrors();
    benchmark::Initialize (&argc, argv);
    // Initialize has removed the flags it knows from argv; a leftover ends the run with 1.
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
