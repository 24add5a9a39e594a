; A gear of the space world that keeps to the hull: out of combat and in
; combat it walks the hull's walkable graph node to node (GearSpacePatrol1,
; GearSpaceCombat1), where its side's brain might send it off in flight.
; The unit's AI keeps it: the script only names the tactics and hands the
; unit back to its side's brain.
function "SetNonCombatTactic" 0 import
function "SetCombatTactic" 0 import
function "AutoPilot" 0 import
state 0 Start
code
Start:
    qarg string:"GearSpacePatrol1"
    egosub 0
    stackop -4
    qarg string:"GearSpaceCombat1"
    egosub 1
    stackop -4
    egosub 2
    fret 0
