; A flanker of the scenario worlds: in combat it takes up its place
; left of its target.
; The unit's AI keeps it: the script only names the tactic and hands the
; unit back to its side's brain.
function "SetCombatTactic" 0 import
function "AutoPilot" 0 import
state 0 Start
code
Start:
    qarg string:"GearFlankLeft"
    egosub 0
    stackop -4
    egosub 1
    fret 0
