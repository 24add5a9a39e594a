// Rain and snow over the mission terrain, with lightning strikes and
// looping rain sounds during rain. One weather object at most exists,
// MotherOfAllStorms; it is not in the world's lists: the game frame runs it
// through SimulateWeather and the terrain draws it once per visible cluster
// (Render, from the cluster build). The drops or flakes do not live in the
// world: one small grid of them is drawn again at the origin of every
// visible 32 x 32 cluster, so the weather covers whatever is in view at a
// fixed cost per cluster. Scripts choose the kind (SetWeatherType) and the
// intensity (SetWeather); the particle detail limits the intensity.
// MotherOfAllStorms owns the object and WEATHER_MATERIAL; main thread only.
#pragma once

#include <cstdint>

#include "gameobjs/entity/entity.h"
#include "math3d/math3d.h"

class C3DNoise;
class CCluster;
class Camera_Class;
class FACE_MATERIAL;

// Lower bound, upper bound and the last value drawn.
struct WEATHER_RANGE {
    float lower, upper, last;
    float Draw();
};

// One drop or flake, relative to the origin of the cluster being drawn.
class CWeatherParticle {
public:
    CWeatherParticle();
    CWeatherParticle(Vector_3D_Class &position, float life, unsigned int index, bool snow);

    void SetSnow();
    void DoWhatYouDoBest(Vector_3D_Class &step, float dt);
    // One streak or flake; 1 when drawn.
    int Render(Vector_3D_Class &origin, Camera_Class &camera);
    // The drop's splash on water of height surfaceHeight; 1 when drawn.
    int RenderSplash(Vector_3D_Class &origin, Camera_Class &camera, float surfaceHeight);
    bool IsDead() const { return remainingLife < 0; }
    Vector_3D_Class &Position() { return position; }

    static float *Speed() { return &m_velocityMagnitude; }
    static Vector_3D_Class *VelocityVector() { return &m_velocityVector; }
    static Vector_3D_Class Velocity() { return static_cast<double>(m_velocityMagnitude) * m_velocityVector; }

    float totalLife;
    float remainingLife;
    int32_t index;
    Vector_3D_Class position;
    Vector_3D_Class wiggle;
    uint8_t snow;

    static float m_velocityMagnitude;
    static Vector_3D_Class m_velocityVector;
    static double RAIN_LENGTH;
    static double m_wiggleMagnitude;
    static uint8_t m_rainopacity;
    static uint32_t m_specular;
    // Filled at the start of each cluster's drawing.
    static double m_RenderRadius;
    static double m_SplashRadius;
    static uint32_t m_raincolor;
    static uint32_t m_snowcolor;
    static uint32_t m_splashcolor;
    static Vector_3D_Class m_camspaceVelocity;
    static Vector_3D_Class m_radoffset;
};

class CWeatherEffect : public Entity_Class {
public:
    explicit CWeatherEffect(bool snow);
    ~CWeatherEffect() override;

    void Simulate(double dt) override;
    virtual void SimulateWeatherParticles(double dt);
    virtual void SimulateElectricalEffects(double dt);
    virtual void SimulateCloudEffects(double) {}
    virtual void SimulateWeatherState(double dt);

    void GenerateParticleArray(unsigned int dimension);
    void SetWeatherState(bool on, int rainSpeed, int snowSpeed, int charge, int electricIncrement, int dimension,
                         int maxPerFrame, int rainSound);
    void SetCurrentDimension(unsigned int dimension);
    void SetMaxParticlesPerFrame(unsigned int n) { maxParticlesPerFrame = n; }
    // 0 also clears the charge.
    void SetElectricRandomIncrement(unsigned int increment);
    void SetParticleSplashRadius(float r) { splashRadius = r; }
    void SetParticleRenderRadius(float r) { renderRadius = r; }
    bool IsWeatherOn() const { return weatherOn != 0; }
    Vector_3D_Class &CurrentZoneOffset() { return zoneOffset; }
    bool ParticleCountExceeded() const { return particlesThisFrame > maxParticlesPerFrame; }
    void CountParticles(unsigned int n) { particlesThisFrame += n; }
    unsigned int WeatherParticleArrayMax() const { return maxDimension * maxDimension; }
    unsigned int WeatherParticleArrayCurr() const { return currentDimension * currentDimension; }
    // A start position on the grid for particle `index`.
    Vector_3D_Class CreateRandomVector(unsigned int index);
    // A strike in front of the camera; false when none was made.
    bool CreateLightning();
    bool AttemptLightningDischarge();
    void IncreaseCharge(double dt);
    void ComputeDischarge();

    // The weather of one cluster: `origin` is (xMin, highest point, zMin).
    void Render(CCluster *cluster, Vector_3D_Class &origin, Camera_Class &camera, bool clusterHasWater);
    void RenderWeatherParticles(CCluster *cluster, Camera_Class &camera, bool clusterHasWater);
    void SetupRenderParametersOfWeatherParticles(Camera_Class &camera, bool clusterHasWater);
    void RenderElectricalEffects(Camera_Class &) {}
    void RenderCloudEffects(Camera_Class &) {}

    // Read by tests and the frame-rate display.
    bool IsSnow() const { return snow != 0; }
    unsigned int CurrentDimension() const { return currentDimension; }
    unsigned int MaxParticlesPerFrame() const { return maxParticlesPerFrame; }
    unsigned int ParticlesThisFrame() const { return particlesThisFrame; }
    int32_t Charge() const { return charge; }
    void SetCharge(int32_t c) { charge = c; }
    unsigned int ElectricRandomIncrement() const { return electricRandomIncrement; }
    C3DNoise *RainSound(int i) const { return rainSound[i]; }
    C3DNoise *ThunderSound() const { return thunderSound; }
    CWeatherParticle *Particles() { return m_particle; }

    unsigned int m_numParticlesUsed;

private:
    Vector_3D_Class zoneOffset;
    WEATHER_RANGE lifeRange;
    unsigned int maxDimension;
    unsigned int currentDimension;
    uint8_t snow;
    CWeatherParticle *m_particle;
    double renderRadius;
    double splashRadius;
    unsigned int particlesThisFrame;
    unsigned int maxParticlesPerFrame;
    WEATHER_RANGE lightningDistance;
    WEATHER_RANGE lightningDuration;
    WEATHER_RANGE discharge;
    int32_t charge;
    unsigned int electricRandomIncrement;
    C3DNoise *thunderSound;
    C3DNoise *rainSound[2];
    uint8_t weatherOn;
};

// The globals and the scripts' and game frame's functions are declared in
// effects/effects.h.
