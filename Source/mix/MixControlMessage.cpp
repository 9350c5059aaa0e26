/*
 * Builds transition messages and duplicates them; a field left out of clone would carry its
 * default in the copy.
 */
#include "mix/MixControlMessage.h"

MixControlMessage::MixControlMessage (int k, int sender) : kind (k), senderId (sender)
{
}

MixControlMessage* MixControlMessage::clone() const
{
    auto* copy = new MixControlMessage (kind, senderId);
    copy->previous = previous;
    copy->mix = mix;
    copy->before = before;
    copy->after = after;
    return copy;
}
