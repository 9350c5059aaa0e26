#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

// One running instance per user. The framework's own mechanism forwards
// nothing on Linux and shares one lock between all users of the machine, so
// the application keeps its own: a lock file and a Unix-domain socket in a
// private folder (0700) of the user's runtime folder. The first launch holds
// the lock and listens; a later launch hands its arguments over the socket,
// waits for the receipt and ends. The listener accepts only peers of its own
// user and bounds what it reads.
namespace SingleInstance
{
// Longest text a launch may hand over; a longer one is refused whole.
constexpr size_t maxMessageBytes = 64 * 1024;
// How long a later launch tries to reach the first one.
constexpr int handOverTimeoutMs = 1500;

// $XDG_RUNTIME_DIR/Quillmoor Torvo! when the runtime folder is set, else the
// state folder; made with mode 0700.
juce::File channelFolder();

// The arguments as one command line, relative paths made absolute against
// `workingFolder`, paths with blanks in double quotes. Options ("-...") pass as they are.
juce::String makeCommandLine (const juce::StringArray& arguments, const juce::File& workingFolder);

// Splits a command line at blanks, tabs and line ends, a run in double quotes
// staying one token (quotes kept).
juce::StringArray splitCommandLine (const juce::String& commandLine);

class Listener;

enum class Claim
{
    first,      // this process runs; the listener is returned
    handedOver, // the running instance took the arguments: end with status 0
    failed      // neither: `error` says why
};

struct ClaimResult
{
    Claim claim = Claim::failed;
    std::unique_ptr<Listener> listener;
    juce::String error;
};

// Before the framework starts: become the instance of this user or hand the
// command line to the running one.
ClaimResult claimOrHandOver (const juce::File& folder, const juce::String& commandLine);

// Sends one text to the listener in `folder`; true when its receipt came back.
bool sendToRunningInstance (const juce::File& folder, const juce::String& text, int timeoutMs);

// Holds the lock and the listening socket. start() runs a thread that hands
// each received text to the receiver (on that thread); the destructor stops
// it, closes the socket and removes it.
class Listener
{
public:
    ~Listener();
    void start (std::function<void (const juce::String&)> receiver);
    void stop();

    // Who may talk to this instance: the peer's uid must be ours. A test can
    // widen nothing; it can only check the rule.
    static bool isPeerAllowed (uid_t peerUid) noexcept;

private:
    friend ClaimResult claimOrHandOver (const juce::File&, const juce::String&);
    Listener (int lockFd, int socketFd, juce::File socketFile);

    class Thread;
    int lockFd = -1;
    int socketFd = -1;
    juce::File socketFile;
    std::unique_ptr<Thread> thread;

    JUCE_DECLARE_NON_COPYABLE (Listener)
};
} // namespace SingleInstance
