; Gunnery Range, the second training mission: the world's script.
; The objective on the console and the end: victory when the range's three
; targets are destroyed; defeat when the trainee is lost, or when
; targets still stand after two minutes.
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
state 0 Start
state 20 Check
state 30 TimeUp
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
    ; The range closes after two minutes.
    qarg float:120
    qarg int:30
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
    ; Won: the range's clock stops, so that its close cannot overturn the
    ; win while the mission ends.
    qarg int:30
    egosub 10
    stackop -4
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
    qarg int:30
    egosub 10
    stackop -4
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
