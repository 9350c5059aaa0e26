#pragma once

// How a long computation (song analysis, recording a mix) reports its progress
// and learns whether to stop, without knowing who runs it. Each runner supplies
// its own; the computation decides how often it calls.
class Functor
{
public:
    // The percent done, 0 to 100; true when the work is to stop.
    virtual bool operator() (int percent) = 0;
    // True when the work is to stop; polled between stages.
    virtual bool shouldCancel() = 0;
    virtual ~Functor() = default;
};
