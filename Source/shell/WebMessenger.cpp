/*
 * Cancels, by id, the web requests posted to a messenger, on demand or at its destruction.
 */
#include "shell/WebMessenger.h"

#include "shell/WebMessage.h"

WebMessenger::~WebMessenger()
{
    cancelPendingMessages();
}

void WebMessenger::cancelPendingMessages()
{
    if (! postedIds.isEmpty())
        WebMessage::cancelMessages (postedIds);
}
