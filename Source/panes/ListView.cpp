#include "panes/ListView.h"

#include "panes/PanePlaceholder.h"
#include "shell/brevandTabbedComponent.h"

ListView::ListView (int type) : listType (type) {}

ListView::~ListView() = default;

void ListView::setNumRows (int rows)
{
    numRows = rows;
    if (tabbedComponent != nullptr)
        tabbedComponent->updateTabCount (listType, rows);
}

void ListView::paint (juce::Graphics& g)
{
    paintPanePlaceholder (g, getLocalBounds(), getName());
}
