#pragma once

// What the arrangement reaches of the song preview player: its gain. The
// engine's preview player implements it and registers with the arrangement.
class PreviewPlayer
{
public:
    virtual ~PreviewPlayer() = default;
    virtual void setGain (float gain) = 0;
    virtual float getGain() const = 0;
};
