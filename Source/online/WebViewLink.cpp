/*
 * Finds the two pipes a web view opened to its helper process and moves the reading of the
 * helper's messages to the message loop. The constructor notes the pipes open beforehand,
 * findPipes() picks out the new ones, and takeOver() puts an empty pipe under the framework's
 * descriptor and listens on a duplicate of the old one. From then on readFromHelper() gathers
 * bytes in State, cuts them into length-prefixed JSON messages and calls the handler; send()
 * writes the same framing the other way.
 */
#include "online/WebViewLink.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace juce
{
// The framework's own step of its message loop (it has no public form that
// still runs once the application's loop has ended).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
// A bigger length means the stream is broken, not that a page sent that much.
constexpr size_t largestMessage = 16 * 1024 * 1024;

struct PipeEnd
{
    int fd;
    unsigned long inode;
    bool writes;
};

// Lists the pipes among this process's descriptors by walking /proc/self/fd. Both ends of one pipe
// share an inode, which is how findPipes() pairs them.
std::vector<PipeEnd> openPipeEnds()
{
    std::vector<PipeEnd> result;
    if (auto* dir = opendir ("/proc/self/fd"))
    {
        const int own = dirfd (dir);
        while (auto* entry = readdir (dir))
        {
            char* end = nullptr;
            const long fd = std::strtol (entry->d_name, &end, 10);
            // Skips "." and "..", which are not numbers, and the descriptor of the listing itself,
            // which is closed again below.
            if (end == entry->d_name || *end != 0 || fd == own)
                continue;
            struct stat info;
            if (fstat ((int) fd, &info) != 0 || ! S_ISFIFO (info.st_mode))
                continue;
            const int flags = fcntl ((int) fd, F_GETFL);
            if (flags >= 0)
                result.push_back ({ (int) fd, (unsigned long) info.st_ino, (flags & O_ACCMODE) == O_WRONLY });
        }
        closedir (dir);
    }
    return result;
}

// The -1 makes a second call harmless; a closed number may soon belong to another file.
void closeIfOpen (int& fd)
{
    if (fd >= 0)
        ::close (fd);
    fd = -1;
}
} // namespace

// Kept apart from the link so that the loop's callback can hold it weakly: a callback that arrives
// after the link has gone finds nothing and returns.
struct WebViewLink::State
{
    int fd = -1;
    Handler handler;
    juce::MemoryBlock pending;
    bool reading = true;

    void stop()
    {
        // Both release() and the end of the stream lead here, so only the first call may
        // unregister and close.
        if (! reading)
            return;
        reading = false;
        // Unregistered before it is closed, so the loop does not poll a number that is closed or
        // reused.
        juce::LinuxEventLoop::unregisterFdCallback (fd);
        closeIfOpen (fd);
    }
};

WebViewLink::WebViewLink()
{
    // The inode is kept with the number because a number closed later can be reused for one of the
    // view's pipes.
    for (const auto& end : openPipeEnds())
        before.emplace_back (end.fd, end.inode);
}

WebViewLink::~WebViewLink()
{
    release();
    // The framework never closes its end; it now reads our empty pipe.
    if (hasTakenOver())
        closeIfOpen (fromHelper);
    closeIfOpen (emptyPipe[0]);
    closeIfOpen (emptyPipe[1]);
}

void WebViewLink::findPipes()
{
    const auto now = openPipeEnds();
    const auto isNew = [this] (const PipeEnd& e) {
        return std::find (before.begin(), before.end(), std::make_pair (e.fd, e.inode)) == before.end();
    };
    // The helper holds the other end of each of its two pipes; the framework's
    // own wake-up pipe has both ends here.
    const auto ownsOnlyThisEnd = [&now] (const PipeEnd& e) {
        return std::count_if (now.begin(), now.end(), [&e] (const PipeEnd& o) { return o.inode == e.inode; }) == 1;
    };
    std::vector<int> reads, writes, wakes;
    for (const auto& e : now)
    {
        if (! isNew (e))
            continue;
        if (ownsOnlyThisEnd (e))
            (e.writes ? writes : reads).push_back (e.fd);
        else if (e.writes && std::count_if (now.begin(), now.end(), [&] (const PipeEnd& o) {
                     return o.inode == e.inode && ! o.writes && isNew (o);
                 }) == 1)
            wakes.push_back (e.fd);
    }
    // The snapshot serves one search only; without it every open pipe would count as new.
    before.clear();
    // Both ends must be unambiguous. With two new read ends, for example, neither descriptor is
    // set, isUsable() stays false and takeOver() does nothing. The wake-up pipe is optional.
    if (reads.size() == 1 && writes.size() == 1)
    {
        fromHelper = reads.front();
        toHelper = writes.front();
        if (wakes.size() == 1)
            readerWake = wakes.front();
    }
}

bool WebViewLink::hasHelperHungUp() const
{
    if (fromHelper < 0 || hasTakenOver())
        return false;
    // A timeout of 0 makes this a question, not a wait. After a takeover the descriptor leads to
    // the empty pipe and says nothing about the helper, hence the early return above.
    pollfd end { fromHelper, POLLIN, 0 };
    return poll (&end, 1, 0) > 0 && (end.revents & (POLLHUP | POLLERR)) != 0;
}

void WebViewLink::takeOver (Handler handler)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (! isUsable() || hasTakenOver())
        return;
    if (pipe2 (emptyPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    // The duplicate keeps the helper's pipe open, since dup2() closes the framework's number
    // before pointing it at the empty pipe.
    const int helperMessages = fcntl (fromHelper, F_DUPFD_CLOEXEC, 0);
    if (helperMessages < 0 || dup2 (emptyPipe[0], fromHelper) < 0)
    {
        int copy = helperMessages;
        closeIfOpen (copy);
        closeIfOpen (emptyPipe[0]);
        closeIfOpen (emptyPipe[1]);
        return;
    }
    // fromHelper now refers to this same read end, so the extra number can go.
    closeIfOpen (emptyPipe[0]);
    // emptyPipe[1] stays open: without a writer the framework's reader would
    // see the end of the stream and spin there for ever.

    state = std::make_shared<State>();
    state->fd = helperMessages;
    state->handler = std::move (handler);
    // readFromHelper() reads until nothing is left; on a blocking descriptor that last read would
    // stall the message thread.
    fcntl (helperMessages, F_SETFL, fcntl (helperMessages, F_GETFL) | O_NONBLOCK);
    juce::LinuxEventLoop::registerFdCallback (helperMessages, [weak = std::weak_ptr<State> (state)] (int) {
        if (auto s = weak.lock())
            readFromHelper (s);
    });
    // Anything already waiting is read on the next turn of the loop.

    // The framework's reader ends when its wake-up pipe holds a byte; deleting
    // the view then has no thread left to wait for.
    if (readerWake >= 0)
    {
        const char wake = 0;
        while (::write (readerWake, &wake, 1) < 0 && errno == EINTR)
        {
        }
    }
}

// The state itself stays, so hasTakenOver() remains true: the destructor needs that to close
// fromHelper, and a second takeOver() is refused.
void WebViewLink::release()
{
    if (state != nullptr)
    {
        state->stop();
        state->handler = nullptr;
    }
}

void WebViewLink::readFromHelper (const std::shared_ptr<State>& s)
{
    bool ended = false;
    char chunk[4096];
    for (;;)
    {
        const auto got = ::read (s->fd, chunk, sizeof (chunk));
        if (got > 0)
        {
            s->pending.append (chunk, (size_t) got);
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        // A result of 0 is the end of the stream, while EAGAIN only means drained for now.
        // Complete messages already gathered are still delivered before stop() runs.
        ended = got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
        break;
    }

    // A frame is a size_t in native byte order followed by that many bytes of UTF-8. Where size_t
    // has 8 bytes, a message of 20 needs 28 pending bytes; a shorter rest waits for the next call.
    while (s->reading && s->pending.getSize() >= sizeof (size_t))
    {
        size_t length = 0;
        std::memcpy (&length, s->pending.getData(), sizeof (length));
        if (length > largestMessage)
        {
            ended = true;
            break;
        }
        if (s->pending.getSize() < sizeof (size_t) + length)
            break;
        const auto json = juce::String::fromUTF8 (static_cast<const char*> (s->pending.getData()) + sizeof (size_t),
                                                  (int) length);
        // Removed before the handler runs, so a read nested inside the handler finds the next
        // frame and not this one again.
        s->pending.removeSection (0, sizeof (size_t) + length);
        const auto message = juce::JSON::fromString (json);
        // Text that does not parse comes back void; that message is dropped and the stream goes
        // on.
        if (! message.isVoid() && s->handler)
            s->handler (message.getProperty ("cmd", {}).toString(), message.getProperty ("params", {}));
    }

    if (ended)
        s->stop();
}

void WebViewLink::send (const juce::String& command, const juce::var& params)
{
    if (toHelper < 0)
        return;
    juce::DynamicObject::Ptr message = new juce::DynamicObject();
    message->setProperty ("cmd", command);
    if (! params.isVoid())
        message->setProperty ("params", params);
    const auto json = juce::JSON::toString (juce::var (message.get()));
    // Counts bytes, not characters, and leaves out the terminator.
    const size_t length = json.getNumBytesAsUTF8();

    juce::MemoryBlock frame (&length, sizeof (length));
    frame.append (json.toRawUTF8(), length);
    const auto* data = static_cast<const char*> (frame.getData());
    size_t written = 0;
    // A pipe may accept only part of a frame, so writing resumes at the first byte not yet taken.
    while (written < frame.getSize())
    {
        const auto n = ::write (toHelper, data + written, frame.getSize() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        written += (size_t) n;
    }
}

bool WebViewLink::runMessagesUntil (const std::function<bool()>& done, int timeoutMs)
{
    JUCE_ASSERT_MESSAGE_THREAD
    auto* messages = juce::MessageManager::getInstance();
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! done())
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return false;
        // Short slices let done() be asked again soon; the sleep keeps the second branch from
        // spinning on an empty queue.
        if (! messages->hasStopMessageBeenSent())
            messages->runDispatchLoopUntil (5);
        else if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }
    return true;
}
