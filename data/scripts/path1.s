; A path patrol of the scenario worlds: the unit takes the world's path
; "Patrol1" for its own and walks it, in and out of combat (PathFollow1).
; The unit's AI keeps it: the script only gives the path and the tactic and
; hands the unit back to its side's brain.
function "AssignPath" 0 import
function "SetGeneralTactic" 0 import
function "AutoPilot" 0 import
state 0 Start
code
Start:
    qarg string:"Patrol1"
    egosub 0
    stackop -4
    qarg string:"PathFollow1"
    egosub 1
    stackop -4
    egosub 2
    fret 0
