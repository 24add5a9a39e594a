; Convoy Intercept, the second campaign mission: the world's script.
; Objectives on the console, a squadmate's call, and the end: victory when
; the convoy's escort of three gears is destroyed (the convoy goes no
; further without it); defeat when the player is lost, or when the convoy
; reaches the river crossing (a minute and a half on).
;
; Built-ins take their arguments pushed first to last and popped by the
; caller (stackop); a result comes back in accumulator 0.
function "SetUserObjective" 1 import     ; 0: index, text, status
function "SetUserObjective" 0 import     ; 1: index, status
function "QueueDialog" 2 import          ; 2: line, delay, squadmate id (7 on)
function "SetTimer" 0 import             ; 3: seconds, state
function "UserAlive" 0 import            ; 4
function "IsAlive" 1 import              ; 5: unit name
function "MissionOver" 1 import          ; 6: outcome (1 won, 0 lost), delay
function "DebugLog" 3 import             ; 7: text to the mission's log
function "BeginLog" 0 import             ; 8: log file name
function "EndLog" 0 import               ; 9
state 0 Start
state 20 Check
state 30 TimeUp
code

; ---- the mission begins ----------------------------------------------------
Start:
    qarg string:"c2convoy.log"
    egosub 8
    stackop -4
    qarg int:0
    qarg string:"Stop the convoy before the river crossing"
    qarg int:1
    egosub 0
    stackop -12
    ; The first squadmate calls the contact.
    qarg string:"QRA0001A"
    qarg float:1
    qarg int:7
    egosub 2
    stackop -12
    qarg string:"c2convoy: objectives set\n"
    egosub 7
    stackop -4
    ; The convoy reaches the river crossing in a minute and a half.
    qarg float:90
    qarg int:30
    egosub 3
    stackop -8
    qarg float:0.5
    qarg int:20
    egosub 3
    stackop -8
    fret 0

; ---- twice a second: is the player lost, are the enemy destroyed? ---------
Check:
    egosub 4
    jz Lost a0+0:int
    qarg string:"Enemy1"
    egosub 5
    stackop -4
    jnz Again a0+0:int
    qarg string:"Enemy2"
    egosub 5
    stackop -4
    jnz Again a0+0:int
    qarg string:"Enemy3"
    egosub 5
    stackop -4
    jnz Again a0+0:int
    ; Won: the objective is met, the squadmate reports, the mission ends.
    qarg int:0
    qarg int:2
    egosub 1
    stackop -8
    qarg string:"QRA0010D"
    qarg float:0
    qarg int:7
    egosub 2
    stackop -12
    qarg string:"c2convoy: the convoy's escort is destroyed\n"
    egosub 7
    stackop -4
    egosub 9
    qarg int:1
    qarg float:2
    egosub 6
    stackop -8
    fret 0
Lost:
    qarg string:"c2convoy: the player is lost\n"
    egosub 7
    stackop -4
    jmp Failed
TimeUp:
    qarg string:"c2convoy: the time is up\n"
    egosub 7
    stackop -4
Failed:
    qarg int:0
    qarg int:3
    egosub 1
    stackop -8
    qarg string:"c2convoy: the mission is lost\n"
    egosub 7
    stackop -4
    egosub 9
    qarg int:0
    qarg float:2
    egosub 6
    stackop -8
    fret 0
Again:
    qarg float:0.5
    qarg int:20
    egosub 3
    stackop -8
    fret 0
