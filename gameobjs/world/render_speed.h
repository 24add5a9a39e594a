// How fast the renderer draws a whole frame, judged at the end of a
// mission's load from the loading screen's drawings.
//
// The best drawing decides: a load shares the machine with its own disk
// reads and with whatever else runs, and one drawing that waited on them
// says nothing of the renderer, while a renderer that cannot draw any of
// several frames in time is slow whatever else runs.
#pragma once

class Render_Speed {
public:
    // A frame slower than this at best makes play stutter.
    static constexpr double ADEQUATE_MICROSECONDS = 100000;
    // The drawings the judgement wants; a load that drew fewer draws the
    // rest at its end.
    static constexpr int WANTED_DRAWINGS = 3;

    void Add(double microseconds);
    int Drawings() const { return drawings; }
    // The fastest drawing, 0 when none was measured.
    double Best() const { return drawings ? best : 0; }
    // Never measured passes: nothing says the renderer is slow.
    bool Adequate() const { return drawings == 0 || best <= ADEQUATE_MICROSECONDS; }
    void Reset() { *this = Render_Speed(); }

private:
    int drawings = 0;
    double best = 0;
};
