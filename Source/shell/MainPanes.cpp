#include "shell/MainPanes.h"

namespace MainPanes
{
namespace
{
Factories& factories()
{
    static Factories set;
    return set;
}
} // namespace

void setFactories (Factories set) { factories() = std::move (set); }

const Factories& getFactories()
{
    // Registered by the program's start (registerMainPanes) before any window.
    jassert (factories().songPanes != nullptr);
    return factories();
}
} // namespace MainPanes
