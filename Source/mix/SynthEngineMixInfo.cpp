/*
 * Replaces the destination's containers whole through the implicit copy assignment.
 */
#include "mix/SynthEngineMixInfo.h"

void copySynthEngineMixInfo (SynthEngineMixInfo& destination, const SynthEngineMixInfo& source)
{
    destination = source;
}
