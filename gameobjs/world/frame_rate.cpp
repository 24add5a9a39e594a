/*
 * Averages frame time and triangle load over an interval and prints the results as a column of
 * text with world, particle and network figures. Each Show call adds to three running sums, turns
 * them into averages when a report is due, then draws the latest averages, so the text holds
 * steady between reports. The other figures are read live from globals on each drawn frame. The
 * font reference taken at construction is given back in the destructor.
 */
#include "gameobjs/world/frame_rate.h"

#include "cockpit/font.h"
#include "dynamics/particles.h"
#include "gameobjs/world/configuration.h"
#include "gameobjs/entity/entity.h"
#include "gameobjs/world/world.h"
#include "render/camera.h"
#include "simnet/network.h"
#include "util/timers.h"

namespace {

const unsigned TEXT_X = 4, FIRST_LINE_Y = 20, LINE_HEIGHT = 20;
const unsigned FRAME_RATE_WHITE = 0xFFFFFFFFu;

} // namespace

Frame_Rate_Class::Frame_Rate_Class(Video_Device_Class *, CFont *f, float reportInterval)
    : interval(reportInterval), font(f)
{
    if (font)
        font->Add_Ref();
}

Frame_Rate_Class::~Frame_Rate_Class()
{
    if (font)
        font->Release();
}

void Frame_Rate_Class::Show(Camera_Class *camera, int polygons)
{
    // Without a camera the call adds neither a frame nor its time, so the averages are not skewed.
    if (!camera)
        return;
    frames += 1;
    triangles += polygons;
    time += Timer.Time_Step();
    const int videoMemory = camera->Video_Memory_Used();
    // A change in video memory closes the interval early, so that report averages fewer frames.
    // The frame was counted above, so the division by frames never meets zero.
    if (time >= interval || videoMemory != lastVideoMemory) {
        // For example, 30 frames in 0.5 seconds with 60000 triangles give 60 frames per second,
        // 2000 triangles per frame and about 16.67 milliseconds.
        framesPerSecond = static_cast<float>(frames / time);
        trianglesPerFrame = static_cast<float>(triangles / frames);
        milliseconds = framesPerSecond > 0 ? 1000.0f / framesPerSecond : 0;
        lastVideoMemory = videoMemory;
        videoMegabytes = static_cast<float>(videoMemory / 1000000.0);
        // The three sums restart together, since each average needs them to cover the same frames.
        time = frames = triangles = 0;
    }
    // This test follows the sums so that the getters stay current without a font.
    if (!font)
        return;
    unsigned y = FIRST_LINE_Y;
    font->TextDisplay(*camera, TEXT_X, y, FRAME_RATE_WHITE, 1.0f, "fr %6.2f", framesPerSecond);
    // From here y advances inside each call, before drawing, so a skipped block leaves no gap.
    font->TextDisplay(*camera, TEXT_X, y += LINE_HEIGHT, FRAME_RATE_WHITE, 1.0f, "msec %6.2f", milliseconds);
    font->TextDisplay(*camera, TEXT_X, y += LINE_HEIGHT, FRAME_RATE_WHITE, 1.0f, "Tri %6.2f", trianglesPerFrame);
    font->TextDisplay(*camera, TEXT_X, y += LINE_HEIGHT, FRAME_RATE_WHITE, 1.0f, "vRam %6.2fmeg", videoMegabytes);
    font->TextDisplay(*camera, TEXT_X, y += LINE_HEIGHT, FRAME_RATE_WHITE, 1.0f, "Entities %i", Entity_Amount);
    if (Global_User_Entity) {
        const Matrix_3D_Class &m = *Global_User_Entity->Get_Transform();
        font->TextDisplay(*camera, TEXT_X, y += LINE_HEIGHT, FRAME_RATE_WHITE, 1.0f, "PosX: %6.2f", m.p[0]);
        font->TextDisplay(*camera, TEXT_X, y += LINE_HEIGHT, FRAME_RATE_WHITE, 1.0f, "PosY: %6.2f", m.p[1]);
        font->TextDisplay(*camera, TEXT_X, y += LINE_HEIGHT, FRAME_RATE_WHITE, 1.0f, "PosZ: %6.2f", m.p[2]);
    }
    const psPARTICLE_SYSTEM &particles = psMT7_ParticleSystem;
    font->TextDisplay(*camera, TEXT_X, y += LINE_HEIGHT, FRAME_RATE_WHITE, 1.0f, "V:%3d E:%3d P:%4d",
                      particles.liveFields, particles.liveEmitters, particles.liveParticles);
    font->TextDisplay(*camera, TEXT_X, y += LINE_HEIGHT, FRAME_RATE_WHITE, 1.0f, "P Ratio:%5d/%5d",
                      particles.liveParticles, particles.maxParticles);
    if (Global_Config && Global_Config->IsMultiPlayer() && Global_Network) {
        font->TextDisplay(*camera, TEXT_X, y += LINE_HEIGHT, FRAME_RATE_WHITE, 1.0f, "Pkts: %3d",
                          Global_Network->GetPacketCount());
        // The latency figure in milliseconds, shown as a third of it.
        font->TextDisplay(*camera, TEXT_X, y += LINE_HEIGHT, FRAME_RATE_WHITE, 1.0f, "Latency/2: %4.2f",
                          Global_Network->GetAvgLatency() / 3.0f);
    }
}
