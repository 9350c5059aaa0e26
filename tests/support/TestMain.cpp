// Every test process runs with HOME and the XDG folders in a fresh temporary
// folder, so no test touches a real user's files and tests run in parallel.
#include "panes/MainPaneFactories.h"
#include "support/QuietXErrors.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <sys/stat.h>
#include <string>


int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    registerMainPanes();

    char pattern[] = "/tmp/torvo-test-XXXXXX";
    const char* home = mkdtemp (pattern);
    if (home == nullptr)
        return 2;
    const std::string h (home);
    setenv ("HOME", h.c_str(), 1);
    setenv ("XDG_CONFIG_HOME", (h + "/.config").c_str(), 1);
    setenv ("XDG_DATA_HOME", (h + "/.local/share").c_str(), 1);
    setenv ("XDG_STATE_HOME", (h + "/.local/state").c_str(), 1);
    setenv ("XDG_CACHE_HOME", (h + "/.cache").c_str(), 1);
    // The application's single-instance channel lives here: each test's own.
    const std::string runtime = h + "/run";
    mkdir (runtime.c_str(), 0700);
    setenv ("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    setenv ("TORVO_RESOURCES", TORVO_SOURCE_DIR "/resources", 0);

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        testing_support::ignoreXErrors();
        result = RUN_ALL_TESTS();
    }

    if (std::getenv ("TORVO_KEEP_TEST_HOME") == nullptr)
        juce::File (h).deleteRecursively();
    return result;
}
