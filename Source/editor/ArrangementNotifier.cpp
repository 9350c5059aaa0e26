/*
 * Forwards arrangement changes to the registered controllers and passes fade-curve choices to the
 * mix-control listeners. The single instance is made on demand and stays registered with the
 * arrangement until it is destroyed. The change callbacks go through relay, which counts its
 * nesting so that an instance whose last controller leaves during a call is deleted only after the
 * outermost call returns. The mix-control listeners are also kept outside the instance, so a new
 * one can take them over.
 */
#include "editor/ArrangementNotifier.h"

#include "common/LazySingleton.h"
#include "mix/ArrangementManager.h"

namespace
{
juce::CriticalSection& notifierLock()
{
    static juce::CriticalSection lock;
    return lock;
}

LazySingleton<ArrangementNotifier>& notifierSlot()
{
    static LazySingleton<ArrangementNotifier> slot;
    return slot;
}

// Kept beside the instance: a re-created relay registers them again.
juce::Array<MixControlMessageListener*>& mixControlListeners()
{
    static juce::Array<MixControlMessageListener*> listeners;
    return listeners;
}
} // namespace

template <typename Call>
void ArrangementNotifier::relay (Call&& call)
{
    // A controller may cause another change from inside its callback. The inner relay then returns
    // with the depth at 1 and deletes nothing, because the outer one is still walking the list.
    ++relayDepth;
    controllers.call (call);
    // The list is checked again because a controller may have joined after the last one left. Once
    // deleteInstance has run, no member may be touched.
    if (--relayDepth == 0 && emptiedDuringRelay && controllers.isEmpty())
        deleteInstance(); // the last controller left during the call
}

ArrangementNotifier::ArrangementNotifier() : ArrangementManagerListener (false)
{
    if (auto* arrangement = ArrangementManager::getInstanceWithoutCreating())
        arrangement->addListener (this);
    for (auto* listener : mixControlListeners())
        mixControls.addListener (listener);
}

ArrangementNotifier::~ArrangementNotifier()
{
    if (auto* arrangement = ArrangementManager::getInstanceWithoutCreating())
        arrangement->removeListener (this);
}

ArrangementNotifier* ArrangementNotifier::getInstance()
{
    return notifierSlot().getOrCreate (notifierLock(), [] { return new ArrangementNotifier(); });
}

ArrangementNotifier* ArrangementNotifier::getInstanceWithoutCreating()
{
    return notifierSlot().get();
}

void ArrangementNotifier::deleteInstance()
{
    notifierSlot().destroy (notifierLock());
}

void ArrangementNotifier::addController (Controller* controller)
{
    if (controller == nullptr)
        return;
    if (auto* notifier = getInstance())
        notifier->controllers.add (controller);
}

void ArrangementNotifier::removeController (Controller* controller)
{
    // Looked up without creating, so that a late removal doesn't bring a new relay to life.
    auto* notifier = getInstanceWithoutCreating();
    if (notifier == nullptr)
        return;
    notifier->controllers.remove (controller);
    // A controller deleted by a relayed call leaves the relay alive until the call returns.
    if (notifier->controllers.isEmpty())
    {
        if (notifier->relayDepth == 0)
            deleteInstance();
        else
            notifier->emptiedDuringRelay = true;
    }
}

int ArrangementNotifier::getNumControllers()
{
    auto* notifier = getInstanceWithoutCreating();
    return notifier != nullptr ? notifier->controllers.size() : 0;
}

void ArrangementNotifier::sendMixControlMessage (int mixIndex, bool fadeOut, int curveCode)
{
    if (auto* notifier = getInstance())
        notifier->mixControls.postFadeTypeChange (mixIndex, fadeOut, curveCode);
}

void ArrangementNotifier::addMixControlListener (MixControlMessageListener* listener)
{
    if (listener == nullptr)
        return;
    // Stored before getInstance: if that call creates the relay, its constructor already registers
    // this listener, and the addListener below counts on duplicates being ignored.
    mixControlListeners().addIfNotAlreadyThere (listener);
    if (auto* notifier = getInstance())
        notifier->mixControls.addListener (listener);
}

void ArrangementNotifier::removeMixControlListener (MixControlMessageListener* listener)
{
    // Done even when no instance exists; otherwise the next relay would register a listener that
    // may be gone by then.
    mixControlListeners().removeAllInstancesOf (listener);
    if (auto* notifier = getInstanceWithoutCreating())
        notifier->mixControls.removeListener (listener);
}

void ArrangementNotifier::songChanged (int songIndex)
{
    relay ([songIndex] (Controller& c) { c.songChanged (songIndex); });
}

void ArrangementNotifier::mixChanged (int firstIndex)
{
    relay ([firstIndex] (Controller& c) { c.mixesChanged (firstIndex); });
}

void ArrangementNotifier::automationChanged (int songIndex, int controlType)
{
    relay ([=] (Controller& c) { c.automationChanged (songIndex, controlType); });
}

void ArrangementNotifier::trackReset (int songIndex)
{
    relay ([songIndex] (Controller& c) { c.trackReset (songIndex); });
}

void ArrangementNotifier::arrangementReloaded()
{
    relay ([] (Controller& c) { c.arrangementReloaded(); });
}
