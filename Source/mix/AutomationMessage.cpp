/*
 * Stores an automation edit in constant fields and duplicates it as a new heap object.
 */
#include "mix/AutomationMessage.h"

AutomationMessage::AutomationMessage (int k, int song, int type, const Values& v)
    : kind (k), songIndex (song), controlType (type), values (v)
{
}

AutomationMessage* AutomationMessage::clone() const
{
    return new AutomationMessage (kind, songIndex, controlType, values);
}
