// Frame_Rate_Class: the frame-rate display the frame loop draws while
// ShowFrameDebugging is set: frames per second, milliseconds per frame,
// triangles per frame and video memory, averaged over a report interval,
// with the unit count and the player's position. The world makes it with
// its font. Reference counted; main thread only.
#pragma once

#include "render/face_material.h"

class Camera_Class;
class CFont;
class Video_Device_Class;

// The first report comes at once: the time starts this far past any interval.
constexpr double FRAME_RATE_START_TIME = 100.0;

class Frame_Rate_Class : public FACE_MATERIAL {
public:
    // Holds a reference to the font (null: the figures are kept, nothing is
    // drawn).
    Frame_Rate_Class(Video_Device_Class *device, CFont *font, float interval);
    ~Frame_Rate_Class() override;

    // One drawn frame of `polygons` triangles: the figures are renewed once
    // the interval is over or the video memory in use changed, then drawn.
    void Show(Camera_Class *camera, int polygons);

    float Get_Frames_Per_Second() const { return framesPerSecond; }
    float Get_Milliseconds() const { return milliseconds; }
    float Get_Triangles_Per_Frame() const { return trianglesPerFrame; }
    float Get_Video_Megabytes() const { return videoMegabytes; }

private:
    int lastVideoMemory = 0;
    double time = FRAME_RATE_START_TIME;
    double interval;
    double triangles = 0;
    double frames = 0;
    float framesPerSecond = 0, milliseconds = 0, trianglesPerFrame = 0, videoMegabytes = 0;
    CFont *font;
};
