; Gunnery Range, the second training mission: the world's script.
; The objective on the console and the end: victory when the range's three
; targets are destroyed; defeat when the trainee is lost, or when
; targets still stand after two minutes. The message line tells the trainee
; how many targets are left each time one falls, and warns one minute and
; twenty seconds before the range closes.
;
; Built-ins take their arguments pushed first to last and popped by the
; caller (stackop); a result comes back in accumulator 0.
function "SetUserObjective" 1 import     ; 0: index, text, status
function "SetUserObjective" 0 import     ; 1: index, status
function "QueueDialog" 2 import          ; 2: line, delay, speaker id (7 on; 15: Quorra)
function "SetTimer" 0 import             ; 3: seconds, state
function "UserAlive" 0 import            ; 4
function "IsAlive" 1 import              ; 5: unit name
function "MissionOver" 1 import          ; 6: outcome (1 won, 0 lost), delay
function "DebugLog" 3 import             ; 7: text to the mission's log
function "BeginLog" 0 import             ; 8: log file name
function "EndLog" 0 import               ; 9
function "DisableState" 0 import         ; 10: state
function "RegisterString" 0 import       ; 11: text on the message line
global 8                                 ; g0: targets standing at the last look, g4: now
state 0 Start
state 20 Check
state 30 TimeUp
state 31 MinuteLeft
state 32 SecondsLeft
code

; ---- the mission begins ----------------------------------------------------
Start:
    qarg string:"t2gunnry.log"
    egosub 8
    stackop -4
    qarg int:0
    qarg string:"Destroy the three targets on the range"
    qarg int:1
    egosub 0
    stackop -12
    qarg string:"t2gunnry: objectives set\n"
    egosub 7
    stackop -4
    asgn g0+0:int int:3
    ; The range closes after two minutes: the message line warns a minute
    ; and twenty seconds before.
    qarg float:120
    qarg int:30
    egosub 3
    stackop -8
    qarg float:60
    qarg int:31
    egosub 3
    stackop -8
    qarg float:100
    qarg int:32
    egosub 3
    stackop -8
    qarg float:0.5
    qarg int:20
    egosub 3
    stackop -8
    fret 0

; ---- twice a second: is the trainee lost, are the targets down? ----------
Check:
    egosub 4
    jz Lost a0+0:int
    asgn g4+0:int int:0
    qarg string:"Enemy1"
    egosub 5
    stackop -4
    jz Look2 a0+0:int
    add a0m g4+0:int int:1
Look2:
    qarg string:"Enemy2"
    egosub 5
    stackop -4
    jz Look3 a0+0:int
    add a0m g4+0:int int:1
Look3:
    qarg string:"Enemy3"
    egosub 5
    stackop -4
    jz Counted a0+0:int
    add a0m g4+0:int int:1
Counted:
    jz AllDown g4+0:int
    ; A target fell since the last look: the message line says how many
    ; are left.
    lt a0 g4+0:int g0+0:int
    jz Again a0+0:int
    asgn g0+0:int g4+0:int
    eq a0 g4+0:int int:1
    jnz OneLeft a0+0:int
    qarg string:"Two targets left on the range."
    egosub 11
    stackop -4
    jmp Again
OneLeft:
    qarg string:"One target left on the range."
    egosub 11
    stackop -4
    jmp Again
AllDown:
    ; Won: the range's clock stops, so that its close cannot overturn the
    ; win while the mission ends, nor a warning of it follow the win.
    gosub Unclocked
    ; The objective is met, the mission ends.
    qarg int:0
    qarg int:2
    egosub 1
    stackop -8
    qarg string:"t2gunnry: every target is down\n"
    egosub 7
    stackop -4
    egosub 9
    qarg int:1
    qarg float:2
    egosub 6
    stackop -8
    fret 0
Lost:
    qarg string:"t2gunnry: the player is lost\n"
    egosub 7
    stackop -4
    jmp Failed
TimeUp:
    qarg string:"t2gunnry: the time is up\n"
    egosub 7
    stackop -4
Failed:
    ; Lost: no later look at the targets overturns it.
    qarg int:20
    egosub 10
    stackop -4
    gosub Unclocked
    qarg int:0
    qarg int:3
    egosub 1
    stackop -8
    qarg string:"t2gunnry: the mission is lost\n"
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

; ---- the warnings before the range closes ---------------------------------
MinuteLeft:
    qarg string:"One minute left before the range closes."
    egosub 11
    stackop -4
    fret 0
SecondsLeft:
    qarg string:"Twenty seconds left before the range closes."
    egosub 11
    stackop -4
    fret 0
; ---- the range's clock is off: it no longer closes, nor is it warned of ----
Unclocked:
    qarg int:30
    egosub 10
    stackop -4
    qarg int:31
    egosub 10
    stackop -4
    qarg int:32
    egosub 10
    stackop -4
    fret 0
