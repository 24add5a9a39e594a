; A skirmish of instant action: the world's script. It only sets the one
; objective on the console; the game's own rule ends the skirmish (won when
; no enemy is left with a life, lost when the player is down).
;
; Built-ins take their arguments pushed first to last and popped by the
; caller (stackop).
function "SetUserObjective" 1 import     ; 0: index, text, status
state 0 Start
code

Start:
    qarg int:0
    qarg string:"Destroy the other side"
    qarg int:1
    egosub 0
    stackop -12
    fret 0
