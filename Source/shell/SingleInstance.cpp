/*
 * Keeps one process as the running instance for a folder and passes the command lines of later
 * launches to it. A launch tries to take a file lock: the winner binds a Unix socket and receives
 * a Listener, while a loser sends its text over that socket and waits for a one-byte receipt. The
 * Listener holds both lock and socket, so it must live as long as the instance does. Connections
 * are answered only after start(); until then they wait in the socket's queue.
 */
#include "shell/SingleInstance.h"

#include "common/AppFolders.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace SingleInstance
{
namespace
{
constexpr const char* lockName = "instance.lock";
constexpr const char* socketName = "instance.sock";
constexpr char receipt = 'k';
// A peer that connects and then stalls cannot hold the listener longer than this.
constexpr int peerTimeoutMs = 2000;

// The folder must be ours and private: a folder another user made in our
// place would let that user read or answer our launches.
bool makePrivateFolder (const juce::File& folder, juce::String& error)
{
    if (! folder.getParentDirectory().createDirectory())
    {
        error = "Cannot create " + folder.getParentDirectory().getFullPathName();
        return false;
    }
    const auto path = folder.getFullPathName().toStdString();
    // An existing entry is accepted here because the checks below decide whether it will do.
    if (::mkdir (path.c_str(), 0700) != 0 && errno != EEXIST)
    {
        error = "Cannot create " + folder.getFullPathName();
        return false;
    }
    struct stat info {};
    // lstat does not follow links, so a symbolic link at this path fails the folder test even when
    // it points to a folder.
    if (::lstat (path.c_str(), &info) != 0 || ! S_ISDIR (info.st_mode) || info.st_uid != ::getuid())
    {
        error = folder.getFullPathName() + " is not a folder of this user";
        return false;
    }
    // A folder that exists with mode 0755, for example, is narrowed to 0700.
    if ((info.st_mode & 0777) != 0700 && ::chmod (path.c_str(), 0700) != 0)
    {
        error = "Cannot make " + folder.getFullPathName() + " private";
        return false;
    }
    return true;
}

bool makeAddress (const juce::File& socketFile, sockaddr_un& address)
{
    const auto path = socketFile.getFullPathName().toStdString();
    address = {};
    address.sun_family = AF_UNIX;
    // A path of exactly the array's size is refused too: the zeroed address must keep one byte to
    // end the string.
    if (path.size() >= sizeof (address.sun_path))
        return false;
    std::copy (path.begin(), path.end(), address.sun_path);
    return true;
}

// Returns above 0 when the descriptor is ready, 0 on timeout and below 0 on error. A wait broken
// by a signal starts over with the full timeout.
int waitFor (int fd, short events, int timeoutMs)
{
    pollfd p { fd, events, 0 };
    int r;
    do
        r = ::poll (&p, 1, timeoutMs);
    while (r < 0 && errno == EINTR);
    return r;
}

bool writeAll (int fd, const char* data, size_t size)
{
    while (size > 0)
    {
        // MSG_NOSIGNAL turns a closed peer into an error return; the default SIGPIPE would end the
        // process. A send may take only part: of 5000 bytes with 3000 taken, the next round sends
        // the last 2000.
        const auto n = ::send (fd, data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= (size_t) n;
    }
    return true;
}

// Closes its descriptor at the end of the scope, unless release() has passed it on to a new owner.
struct ScopedFd
{
    explicit ScopedFd (int f) : fd (f) {}
    ~ScopedFd() { if (fd >= 0) ::close (fd); }
    int release() { const int f = fd; fd = -1; return f; }
    int fd;
    JUCE_DECLARE_NON_COPYABLE (ScopedFd)
};
} // namespace

juce::File channelFolder()
{
    const auto runtime = juce::SystemStats::getEnvironmentVariable ("XDG_RUNTIME_DIR", {});
    // A relative or missing runtime folder is ignored in favour of the log folder.
    if (runtime.isNotEmpty() && juce::File::isAbsolutePath (runtime) && juce::File (runtime).isDirectory())
        return juce::File (runtime).getChildFile (AppFolders::applicationName);
    return AppFolders::logFolder();
}

juce::String makeCommandLine (const juce::StringArray& arguments, const juce::File& workingFolder)
{
    juce::StringArray parts;
    for (auto argument : arguments)
    {
        if (argument.isEmpty())
            continue;
        // The running instance may have another working folder, so paths are made absolute here.
        // From /tmp, the arguments -x and "a b.mix" become -x "/tmp/a b.mix", the quotes keeping
        // the path in one piece.
        if (! argument.startsWithChar ('-'))
            argument = workingFolder.getChildFile (argument).getFullPathName();
        if (argument.containsAnyOf (" \t\r\n") && ! argument.isQuotedString())
            argument = argument.quoted ('"');
        parts.add (argument);
    }
    return parts.joinIntoString (" ");
}

juce::StringArray splitCommandLine (const juce::String& commandLine)
{
    juce::StringArray tokens;
    juce::String current;
    bool inQuotes = false;
    for (auto c : commandLine)
    {
        // The quote only switches the state and is still added below, so tokens keep their quotes:
        // -x "/tmp/a b.mix" gives two tokens, the second quoted. An unclosed quote takes in the
        // rest of the line.
        if (c == '"')
            inQuotes = ! inQuotes;
        if (! inQuotes && (c == ' ' || c == '\t' || c == '\r' || c == '\n'))
        {
            if (current.isNotEmpty())
                tokens.add (current);
            current.clear();
            continue;
        }
        current += c;
    }
    if (current.isNotEmpty())
        tokens.add (current);
    return tokens;
}

bool sendToRunningInstance (const juce::File& folder, const juce::String& text, int timeoutMs)
{
    sockaddr_un address;
    if (! makeAddress (folder.getChildFile (socketName), address))
        return false;
    ScopedFd fd (::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (fd.fd < 0 || ::connect (fd.fd, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) != 0)
        return false;

    // The text carries no length; shutting down the write side marks its end. Without that the
    // listener would wait for more and give no receipt.
    const auto utf8 = text.toStdString();
    if (utf8.size() > maxMessageBytes || ! writeAll (fd.fd, utf8.data(), utf8.size()))
        return false;
    ::shutdown (fd.fd, SHUT_WR);

    // The read side is still open for the receipt. A timeout, a close without an answer or another
    // byte all count as not handed over.
    char answer = 0;
    return waitFor (fd.fd, POLLIN, timeoutMs) > 0 && ::recv (fd.fd, &answer, 1, 0) == 1 && answer == receipt;
}

ClaimResult claimOrHandOver (const juce::File& folder, const juce::String& commandLine)
{
    ClaimResult result;
    if (! makePrivateFolder (folder, result.error))
        return result;

    const auto socketFile = folder.getChildFile (socketName);
    sockaddr_un address;
    if (! makeAddress (socketFile, address))
    {
        result.error = "The path " + socketFile.getFullPathName() + " is too long for a socket";
        return result;
    }

    // The lock's holder is the instance; the kernel lets go of it when that
    // process ends in any way, so the next launch takes over after a crash.
    // A launch racing one that starts up or shuts down tries again for a while.
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) handOverTimeoutMs;
    for (;;)
    {
        // Close-on-exec matters for the lock: a child process that inherited the descriptor would
        // keep it held after this process ended.
        ScopedFd lock (::open (folder.getChildFile (lockName).getFullPathName().toRawUTF8(),
                               O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
        if (lock.fd < 0)
        {
            result.error = "Cannot open the instance lock in " + folder.getFullPathName();
            return result;
        }
        // Does not block, since a lock held elsewhere means the text should be handed over
        // instead.
        if (::flock (lock.fd, LOCK_EX | LOCK_NB) == 0)
        {
            ::unlink (socketFile.getFullPathName().toRawUTF8()); // left by an instance that was killed
            // bind() fails on a path that exists, hence the unlink first. Only the lock's holder
            // gets here, so it does not remove the socket of another holder.
            ScopedFd listening (::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
            if (listening.fd < 0 || ::bind (listening.fd, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) != 0
                || ::listen (listening.fd, 16) != 0)
            {
                result.error = "Cannot listen on " + socketFile.getFullPathName();
                return result;
            }
            result.claim = Claim::first;
            // Both descriptors now belong to the Listener; the lock stays held until it is
            // destroyed.
            result.listener.reset (new Listener (lock.release(), listening.release(), socketFile));
            return result;
        }
        if (sendToRunningInstance (folder, commandLine, handOverTimeoutMs))
        {
            result.claim = Claim::handedOver;
            return result;
        }
        // Checked after an attempt, so at least one is made. An attempt begun just before the
        // deadline may still use its own full timeout.
        if (juce::Time::getMillisecondCounter() > deadline)
        {
            result.error = juce::String (AppFolders::applicationName) + " is running but does not answer.";
            return result;
        }
        juce::Thread::sleep (50);
    }
}

//==============================================================================
class Listener::Thread : public juce::Thread
{
public:
    Thread (int socket, std::function<void (const juce::String&)> r)
        : juce::Thread ("Instance listener"), socketFd (socket), receiver (std::move (r))
    {
        // Without a pipe the thread still ends, as run() looks at the exit flag at least every 500
        // ms while idle.
        if (::pipe2 (wakePipe, O_CLOEXEC) != 0)
            wakePipe[0] = wakePipe[1] = -1;
    }

    ~Thread() override
    {
        wake();
        // Longer than the 2000 ms a stalled peer may take. The pipe is closed only afterwards,
        // because the thread polls it.
        stopThread (4000);
        for (int fd : wakePipe)
            if (fd >= 0)
                ::close (fd);
    }

    void wake()
    {
        // The flag goes first, so that the thread woken by the byte finds it set.
        signalThreadShouldExit();
        if (wakePipe[1] >= 0)
        {
            const char byte = 1;
            [[maybe_unused]] const auto n = ::write (wakePipe[1], &byte, 1);
        }
    }

    void run() override
    {
        while (! threadShouldExit())
        {
            pollfd fds[2] = { { socketFd, POLLIN, 0 }, { wakePipe[0], POLLIN, 0 } };
            if (::poll (fds, wakePipe[0] >= 0 ? 2 : 1, 500) <= 0 || threadShouldExit())
                continue;
            if ((fds[0].revents & POLLIN) == 0)
                continue;
            // Peers are served one at a time; others wait in the queue of the listening socket.
            ScopedFd peer (::accept4 (socketFd, nullptr, nullptr, SOCK_CLOEXEC));
            if (peer.fd >= 0)
                serve (peer.fd);
        }
    }

private:
    void serve (int peer)
    {
        ucred credentials {};
        socklen_t length = sizeof (credentials);
        // The kernel supplies the peer's user id, and it is checked before any text is read.
        if (::getsockopt (peer, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0
            || ! SingleInstance::Listener::isPeerAllowed (credentials.uid))
        {
            juce::Logger::writeToLog ("Refused a hand-over from user " + juce::String ((int) credentials.uid));
            return;
        }

        std::string text;
        char buffer[4096];
        // One deadline covers the whole message, so a peer sending single bytes cannot extend it.
        // The test of now against end also keeps the unsigned subtraction from wrapping.
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) peerTimeoutMs;
        for (;;)
        {
            const auto now = juce::Time::getMillisecondCounter();
            if (now >= end || waitFor (peer, POLLIN, (int) (end - now)) <= 0)
                return; // stalled: no receipt
            const auto n = ::recv (peer, buffer, sizeof (buffer), 0);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return;
            // The sender has shut down its write side: the message is complete.
            if (n == 0)
                break;
            text.append (buffer, (size_t) n);
            if (text.size() > maxMessageBytes)
                return; // too long: refused whole
        }

        // Sent before the receiver runs, so the sender does not wait for its work. The receiver is
        // called on this listener thread.
        writeAll (peer, &receipt, 1);
        if (receiver != nullptr)
            receiver (juce::String::fromUTF8 (text.data(), (int) text.size()));
    }

    const int socketFd;
    std::function<void (const juce::String&)> receiver;
    int wakePipe[2] = { -1, -1 };
};

Listener::Listener (int lock, int socket, juce::File file) : lockFd (lock), socketFd (socket), socketFile (std::move (file)) {}

Listener::~Listener()
{
    // The thread must end before the socket it polls is closed. The socket file is removed while
    // the lock is still held; later it could be the next instance's file.
    stop();
    if (socketFd >= 0)
    {
        ::close (socketFd);
        ::unlink (socketFile.getFullPathName().toRawUTF8());
    }
    if (lockFd >= 0)
        ::close (lockFd); // lets the next launch take over
}

void Listener::start (std::function<void (const juce::String&)> receiver)
{
    // Ends an earlier thread first, so two never accept on the same socket.
    stop();
    thread = std::make_unique<Thread> (socketFd, std::move (receiver));
    thread->startThread();
}

void Listener::stop()
{
    // The thread's destructor wakes it and waits for it; without a thread this does nothing.
    thread.reset();
}

bool Listener::isPeerAllowed (uid_t peerUid) noexcept
{
    return peerUid == ::getuid();
}
} // namespace SingleInstance
