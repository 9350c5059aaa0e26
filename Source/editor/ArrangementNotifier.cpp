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
} // namespace

ArrangementNotifier::ArrangementNotifier() : ArrangementManagerListener (false)
{
    if (auto* arrangement = ArrangementManager::getInstanceWithoutCreating())
        arrangement->addListener (this);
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

void ArrangementNotifier::addMixControlListener (MixControlMessageListener* listener)
{
    if (auto* notifier = getInstance())
        notifier->mixControls.addListener (listener);
}

void ArrangementNotifier::removeMixControlListener (MixControlMessageListener* listener)
{
    if (auto* notifier = getInstanceWithoutCreating())
        notifier->mixControls.removeListener (listener);
}
