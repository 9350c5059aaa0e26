#include "editor/ArrangementViewTopContainer.h"

ArrangementViewTopContainer::ArrangementViewTopContainer()
{
    setName ("Arrangement Top");
    setInterceptsMouseClicks (false, true);
}

ArrangementViewTopContainer::~ArrangementViewTopContainer() = default;
