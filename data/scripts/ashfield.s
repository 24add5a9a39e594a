; Ashfield Line, a historical mission: the world's script.
; Two defenders hold the fence line. Victory when both are destroyed; when
; the cease-fire is signed after a minute and a half, a partial success if
; one of them has fallen (the line bent), else defeat; defeat too when the
; player is lost. The message line warns one minute and twenty seconds
; before the cease-fire.
;
; Built-ins take their arguments pushed first to last and popped by the
; caller (stackop); a result comes back in accumulator 0.
function "SetUserObjective" 1 import     ; 0: index, text, status
function "SetUserObjective" 0 import     ; 1: index, status
function "SetTimer" 0 import             ; 2: seconds, state
function "UserAlive" 0 import            ; 3
function "IsAlive" 1 import              ; 4: unit name
function "MissionOver" 1 import          ; 5: outcome (1 won, 2 partly, 0 lost), delay
function "DebugLog" 3 import             ; 6: text to the mission's log
function "BeginLog" 0 import             ; 7: log file name
function "EndLog" 0 import               ; 8
function "DisableState" 0 import         ; 9: state
function "RegisterString" 0 import       ; 10: text on the message line
state 0 Start
state 20 Check
state 30 TimeUp
state 31 MinuteLeft
state 32 SecondsLeft
code

; ---- the mission begins ----------------------------------------------------
Start:
    qarg string:"ashfield.log"
    egosub 7
    stackop -4
    qarg int:0
    qarg string:"Break the Ashfield line: destroy both defenders"
    qarg int:1
    egosub 0
    stackop -12
    qarg string:"ashfield: objectives set\n"
    egosub 6
    stackop -4
    ; The cease-fire is signed in a minute and a half: the message line
    ; warns a minute and twenty seconds before.
    qarg float:90
    qarg int:30
    egosub 2
    stackop -8
    qarg float:30
    qarg int:31
    egosub 2
    stackop -8
    qarg float:70
    qarg int:32
    egosub 2
    stackop -8
    qarg float:0.5
    qarg int:20
    egosub 2
    stackop -8
    fret 0

; ---- twice a second: is the player lost, is the line broken? ---------------
Check:
    egosub 3
    jz Lost a0+0:int
    qarg string:"Defender1"
    egosub 4
    stackop -4
    jnz Again a0+0:int
    qarg string:"Defender2"
    egosub 4
    stackop -4
    jnz Again a0+0:int
    ; Decided: neither the watch nor the clock may overturn it while the
    ; mission ends.
    qarg int:20
    egosub 9
    stackop -4
    gosub Unclocked
    ; Won: the objective is met, the mission ends.
    qarg int:0
    qarg int:2
    egosub 1
    stackop -8
    qarg string:"ashfield: the line is broken\n"
    egosub 6
    stackop -4
    egosub 8
    qarg int:1
    qarg float:2
    egosub 5
    stackop -8
    fret 0
Lost:
    qarg int:20
    egosub 9
    stackop -4
    gosub Unclocked
    qarg string:"ashfield: the player is lost\n"
    egosub 6
    stackop -4
    jmp Failed
TimeUp:
    qarg int:20
    egosub 9
    stackop -4
    gosub Unclocked
    qarg string:"ashfield: the cease-fire is signed\n"
    egosub 6
    stackop -4
    ; One defender down bends the line: a partial success.
    qarg string:"Defender1"
    egosub 4
    stackop -4
    jz Bent a0+0:int
    qarg string:"Defender2"
    egosub 4
    stackop -4
    jnz Failed a0+0:int
Bent:
    qarg int:0
    qarg int:3
    egosub 1
    stackop -8
    qarg string:"ashfield: the line bent but held\n"
    egosub 6
    stackop -4
    egosub 8
    qarg int:2
    qarg float:2
    egosub 5
    stackop -8
    fret 0
Failed:
    qarg int:0
    qarg int:3
    egosub 1
    stackop -8
    qarg string:"ashfield: the mission is lost\n"
    egosub 6
    stackop -4
    egosub 8
    qarg int:0
    qarg float:2
    egosub 5
    stackop -8
    fret 0
Again:
    qarg float:0.5
    qarg int:20
    egosub 2
    stackop -8
    fret 0

; ---- the warnings before the cease-fire is signed -------------------------
MinuteLeft:
    qarg string:"One minute left before the cease-fire is signed."
    egosub 10
    stackop -4
    fret 0
SecondsLeft:
    qarg string:"Twenty seconds left before the cease-fire is signed."
    egosub 10
    stackop -4
    fret 0
; ---- the clock is off: the cease-fire no longer comes, nor is it warned of
Unclocked:
    qarg int:30
    egosub 9
    stackop -4
    qarg int:31
    egosub 9
    stackop -4
    qarg int:32
    egosub 9
    stackop -4
    fret 0
