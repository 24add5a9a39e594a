; A foot soldier of the scenario worlds: in combat he runs to cover from
; his target.
; The unit's AI keeps it: the script only names the tactic and hands the
; unit back to its side's brain.
function "SetCombatTactic" 0 import
function "AutoPilot" 0 import
state 0 Start
code
Start:
    qarg string:"InfantryCover"
    egosub 0
    stackop -4
    egosub 1
    fret 0
