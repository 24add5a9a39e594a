; Basic Movement, the first training mission: the world's script.
; The course's two nav points, one after the other, and the end: victory
; when the trainee reaches the second, defeat when he has not within a
; minute and a half (or is lost). The message line warns one minute and
; twenty seconds before the course closes.
;
; Built-ins take their arguments pushed first to last and popped by the
; caller (stackop); a result comes back in accumulator 0.
function "SetUserObjective" 1 import     ; 0: index, text, status
function "SetUserObjective" 0 import     ; 1: index, status
function "SetUserCheckpoint" 0 import    ; 2: index, position, radius, state, name
function "SelectCheckpoint" 0 import     ; 3: index
function "KillCheckpoint" 0 import       ; 4: index
function "SetTimer" 0 import             ; 5: seconds, state
function "UserAlive" 0 import            ; 6
function "MissionOver" 1 import          ; 7: outcome (1 won, 0 lost), delay
function "DebugLog" 3 import             ; 8: text to the mission's log
function "BeginLog" 0 import             ; 9: log file name
function "EndLog" 0 import               ; 10
function "DisableState" 0 import         ; 11: state
function "RegisterString" 0 import       ; 12: text on the message line
state 0 Start
state 10 AlphaReached
state 11 BravoReached
state 20 Check
state 30 TimeUp
state 31 MinuteLeft
state 32 SecondsLeft
code

; ---- the course begins -----------------------------------------------------
Start:
    qarg string:"t1basics.log"
    egosub 9
    stackop -4
    qarg int:0
    qarg string:"Walk the course: reach nav points Alpha and Bravo"
    qarg int:1
    egosub 0
    stackop -12
    ; Alpha between the first pair of pines, 30 m ahead of the start.
    qarg int:0
    qarg vector:1000,12,970
    qarg float:12
    qarg int:10
    qarg string:"Alpha"
    egosub 2
    stackop -28
    qarg int:0
    egosub 3
    stackop -4
    qarg string:"t1basics: course set\n"
    egosub 8
    stackop -4
    ; The course closes after a minute and a half: the message line warns a
    ; minute and twenty seconds before.
    qarg float:90
    qarg int:30
    egosub 5
    stackop -8
    qarg float:30
    qarg int:31
    egosub 5
    stackop -8
    qarg float:70
    qarg int:32
    egosub 5
    stackop -8
    qarg float:0.5
    qarg int:20
    egosub 5
    stackop -8
    fret 0

; ---- Alpha reached: Bravo, past the second pair of pines -------------------
AlphaReached:
    qarg int:0
    egosub 4
    stackop -4
    qarg int:1
    qarg vector:1000,12,935
    qarg float:12
    qarg int:11
    qarg string:"Bravo"
    egosub 2
    stackop -28
    qarg int:1
    egosub 3
    stackop -4
    qarg string:"t1basics: nav point Alpha reached\n"
    egosub 8
    stackop -4
    fret 0

; ---- Bravo reached: the course is walked -----------------------------------
BravoReached:
    qarg int:1
    egosub 4
    stackop -4
    ; The course's clock stops and the trainee's watch ends: neither can
    ; overturn the win while the mission ends, nor a warning of the close
    ; follow it.
    gosub Unclocked
    qarg int:20
    egosub 11
    stackop -4
    qarg int:0
    qarg int:2
    egosub 1
    stackop -8
    qarg string:"t1basics: nav point Bravo reached\n"
    egosub 8
    stackop -4
    egosub 10
    qarg int:1
    qarg float:2
    egosub 7
    stackop -8
    fret 0

; ---- twice a second: is the trainee lost? ----------------------------------
Check:
    egosub 6
    jz Lost a0+0:int
    qarg float:0.5
    qarg int:20
    egosub 5
    stackop -8
    fret 0

; ---- the time is up before the course was walked ---------------------------
TimeUp:
    qarg string:"t1basics: the time is up\n"
    egosub 8
    stackop -4
Lost:
    ; Failed: a nav point reached now, or the clock, changes nothing.
    qarg int:10
    egosub 11
    stackop -4
    qarg int:11
    egosub 11
    stackop -4
    qarg int:20
    egosub 11
    stackop -4
    gosub Unclocked
    qarg int:0
    qarg int:3
    egosub 1
    stackop -8
    qarg string:"t1basics: the course is failed\n"
    egosub 8
    stackop -4
    egosub 10
    qarg int:0
    qarg float:2
    egosub 7
    stackop -8
    fret 0

; ---- the warnings before the course closes --------------------------------
MinuteLeft:
    qarg string:"One minute left to walk the course."
    egosub 12
    stackop -4
    fret 0
SecondsLeft:
    qarg string:"Twenty seconds left to walk the course."
    egosub 12
    stackop -4
    fret 0
; ---- the course's clock is off: it no longer closes, nor is it warned of ---
Unclocked:
    qarg int:30
    egosub 11
    stackop -4
    qarg int:31
    egosub 11
    stackop -4
    qarg int:32
    egosub 11
    stackop -4
    fret 0
