#pragma once

// Services of the higher areas (editor, panes) that the application starts and
// stops at fixed steps of its own. Those areas register each service at the
// program's start (registerMainPanes), so the shell needs none of their headers.
namespace ApplicationServices
{
struct Service
{
    void (*start)() = nullptr;
    void (*stop)() = nullptr;
};

// The waveform thumbnail cache: started at tick step 8, stopped at shutdown step 5.
void setThumbnailCache (Service service);
void startThumbnailCache();
void stopThumbnailCache();
} // namespace ApplicationServices
