// The move order that the jeep and the hover tank carry out alike: a route
// planned to a point (or a unit), waited for standing, started only once
// the vehicle has slowed down, then driven with turns made standing while
// the heading is off by more than an aim step. Each vehicle keeps what
// differs: its path options, which way its throttle drives, what it fires
// on the move and how it reports the outcome. Main thread only.
#pragma once

class COrder;
class CPath;
class Entity_Class;

enum class Vehicle_Path_Move {
    HELD,      // waiting for the route or for the vehicle to slow down
    DRIVING,   // on the route this turn
    OVER,      // the route ended (arrived or failed: the path's state says)
    LOST,      // no route at all
};

// A new move order: the route begun from where the unit stands to the
// order's point (or unit, else where it stands) with `options`, the unit
// held until it may go, the search queued with the brain manager.
void Vehicle_Begin_Path_Move(Entity_Class &unit, COrder *order, CPath *path, unsigned int options);
// One turn of a running move along the unit's brain path. `forward` is
// the throttle that drives the unit forward at full stick (-1 or 1).
// Neither stops nor reports the move when it is over: the caller does.
Vehicle_Path_Move Vehicle_Path_Move_Step(Entity_Class &unit, COrder *order, double dt, float forward);
// A new order along a recorded path (the order's user path), driven at
// `share` of the unit's top speed; the unit is held where it stands until
// the first step.
void Vehicle_Begin_Recorded_Path(Entity_Class &unit, COrder *order, CPath *path, float share);
// The brain's stick (its engagement mode's throttle), 0 without a brain:
// the share of top speed the ground vehicles drive their orders at.
float Vehicle_Stick(Entity_Class &unit);
// The brain's speed fraction (what a script's speed setting gives), 0
// without a brain: the share the flying orders and a gear's space orders
// move at.
float Vehicle_Speed_Fraction(Entity_Class &unit);
