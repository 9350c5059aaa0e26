#include "shell/BrevandApplication.h"

START_JUCE_APPLICATION (BrevandApplication)
