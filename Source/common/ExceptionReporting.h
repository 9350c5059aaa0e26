#pragma once

#include <juce_core/juce_core.h>

#include <exception>
#include <utility>

// Writes an exception to the current logger:
//   "Exception Error! - " " : Source --> " <source> "[line " <line> "]"
//   "exception --> " <what>          (when an exception is given)
//   <extra>                          (when not empty)
void logException (const std::exception* exception, const juce::String& source, int line,
                   const juce::String& extra = {});
void reportException (const std::exception& exception, const juce::String& source, int line);
void reportUnknownException (const juce::String& source, int line);

// The one guard (use with __LINE__ of the call) of every entry point through which the framework or a
// notification reaches our classes: an exception is reported with the caller's
// source name and line, and the entry point returns as though it had finished.
template <typename Body>
void guarded (const char* source, int line, Body&& body) noexcept
{
    try
    {
        std::forward<Body> (body)();
    }
    catch (const std::exception& e)
    {
        reportException (e, source, line);
    }
    catch (...)
    {
        reportUnknownException (source, line);
    }
}

// The same for a body that returns a value; `fallback` is returned on an exception.
template <typename Result, typename Body>
Result guardedOr (Result fallback, const char* source, int line, Body&& body) noexcept
{
    try
    {
        return std::forward<Body> (body)();
    }
    catch (const std::exception& e)
    {
        reportException (e, source, line);
    }
    catch (...)
    {
        reportUnknownException (source, line);
    }
    return fallback;
}
