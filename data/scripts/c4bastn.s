; Bastion Line, the last campaign mission: the world's script.
; Objectives on the console, a squadmate's call, nav point Alpha in the
; line, and the end: victory when the line's four defenders are destroyed and
; the player himself has come into the breach; defeat when the player is
; lost, or when the breach is not held after three minutes (the line's
; reserves close it, its defenders destroyed or not: no partial success).
; The squad's fire alone does not win it: the defender at the breach is
; the player's to fight, the squad never targets him.
;
; The player is told on the message line, and on the objectives, what he has
; done and what is next: the nav point reached, the defenders destroyed, a
; minute and twenty seconds before the time is up, and at the end how the
; mission went, each way of losing with its own line and the objectives not
; met marked failed. The mission ends four seconds after its last line, which
; stays up to the end: the console shows a line five seconds, the end's fade
; takes half a second.
;
; Built-ins take their arguments pushed first to last and popped by the
; caller (stackop); a result comes back in accumulator 0.
function "SetUserObjective" 1 import     ; 0: index, text, status
function "SetUserObjective" 0 import     ; 1: index, status
function "QueueDialog" 2 import          ; 2: line, delay, speaker id (7 on; 15: Quorra)
function "SetTimer" 0 import             ; 3: seconds, state
function "UserAlive" 0 import            ; 4
function "IsAlive" 1 import              ; 5: unit name
function "MissionOver" 1 import          ; 6: outcome (1 won, 2 partly won, 0 lost), delay
function "DebugLog" 3 import             ; 7: text to the mission's log
function "BeginLog" 0 import             ; 8: log file name
function "EndLog" 0 import               ; 9
function "SetUserCheckpoint" 0 import    ; 10: index, position, radius, state, name
function "SelectCheckpoint" 0 import     ; 11: index
function "KillCheckpoint" 0 import       ; 12: index
function "EnableState" 0 import          ; 13: state
function "DisableState" 0 import         ; 14: state
function "GetUnitPosition" 1 import      ; 15: unit id (6: the player)
function "VectorMag" 0 import            ; 16: vector
function "Cantarget" 1 import         ; 17: unit name, 0: only the player targets it
function "RegisterString" 0 import       ; 18: text on the message line
global 12                                ; g0: the defenders destroyed, g4: Alpha reached, g8: outcome
state 0 Start
state 10 NavReached
state 40 Won
state 41 Destroyed
state 20 Check
state 30 TimeUp
state 51 MinuteLeft
state 52 SecondsLeft
code

; ---- the mission begins ----------------------------------------------------
Start:
    qarg string:"c4bastn.log"
    egosub 8
    stackop -4
    qarg int:0
    qarg string:"Break the line: destroy its four defenders"
    qarg int:1
    egosub 0
    stackop -12
    ; Objective 1: the player leads his squad through the line (nav point
    ; Alpha, between its defenders): the breach is made only by a gear in it,
    ; so the squad's fire alone does not win the mission.
    qarg int:1
    qarg string:"Lead your squad through the line at nav point Alpha"
    qarg int:1
    egosub 0
    stackop -12
    qarg int:0
    qarg vector:1400,12,905
    qarg float:35
    qarg int:0
    qarg string:"Alpha"
    egosub 10
    stackop -28
    qarg int:0
    egosub 11
    stackop -4
    ; The victory waits for the nav point: its state is off until then.
    qarg int:40
    egosub 14
    stackop -4
    ; Quorra, the first squadmate, calls the contact.
    qarg string:"QRA0001A"
    qarg float:1
    qarg int:15
    egosub 2
    stackop -12
    ; The defender at the breach answers to the player's own guns alone:
    ; the squad never targets him.
    qarg string:"Enemy2"
    qarg int:0
    egosub 17
    stackop -8
    ; Nor are the line's two houses the squad's to shoot at: a squadmate
    ; firing across the line at one struck the breach's defender between.
    qarg string:"Bunker1"
    qarg int:0
    egosub 17
    stackop -8
    qarg string:"Bunker2"
    qarg int:0
    egosub 17
    stackop -8
    qarg string:"c4bastn: objectives set\n"
    egosub 7
    stackop -4
    ; The line's reserves close the breach in three minutes: the
    ; message line warns a minute and twenty seconds before.
    qarg float:180
    qarg int:30
    egosub 3
    stackop -8
    qarg float:120
    qarg int:51
    egosub 3
    stackop -8
    qarg float:160
    qarg int:52
    egosub 3
    stackop -8
    qarg float:0.5
    qarg int:20
    egosub 3
    stackop -8
    fret 0

; ---- the player reached nav point Alpha ------------------------------------
NavReached:
    qarg int:10
    egosub 14
    stackop -4
    qarg int:40
    egosub 13
    stackop -4
    qarg int:1
    qarg int:2
    egosub 1
    stackop -8
    qarg int:0
    egosub 12
    stackop -4
    qarg string:"c4bastn: nav point Alpha reached\n"
    egosub 7
    stackop -4
    asgn g4+0:int int:1
    ; With the defenders already destroyed the victory follows at once and
    ; says so; otherwise the message line names what is left.
    jnz NavSaid g0+0:int
    qarg string:"Nav point Alpha reached. Now destroy the line's four defenders."
    egosub 18
    stackop -4
NavSaid:
    fret 0

; ---- twice a second: is the player lost, are the enemy destroyed? ---------
Check:
    egosub 4
    jz Lost a0+0:int
    ; Has the player himself come within 35 m of nav point Alpha? (Its
    ; marker on the compass counts his squadmates too: the mission does not.)
    qarg int:6
    egosub 15
    stackop -4
    sub a0 a0+0:vector vector:1400,12,905
    qarg a0+0:vector
    egosub 16
    stackop -12
    lt a0 a0+0:float float:35
    jz Far a0+0:float
    qarg float:0.1
    qarg int:10
    egosub 3
    stackop -8
Far:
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
    qarg string:"Enemy4"
    egosub 5
    stackop -4
    jnz Again a0+0:int
    ; The enemy is destroyed: it is marked so and the message line says
    ; what is next, and the mission is won once the player has reached nav
    ; point Alpha (before or after): the victory's state hears its timer
    ; only from then on.
    qarg float:0.1
    qarg int:40
    egosub 3
    stackop -8
    qarg float:0.1
    qarg int:41
    egosub 3
    stackop -8
    jmp Again
; ---- the enemy is destroyed and the player has reached nav point Alpha -----
Won:
    gosub Decided
    ; Won: the objectives are met, the squadmate reports, the mission ends.
    qarg int:0
    qarg int:2
    egosub 1
    stackop -8
    qarg string:"QRA0010D"
    qarg float:0
    qarg int:15
    egosub 2
    stackop -12
    qarg string:"c4bastn: the line's defenders are destroyed\n"
    egosub 7
    stackop -4
    qarg string:"The defenders are destroyed and the breach is held. Mission accomplished."
    egosub 18
    stackop -4
    egosub 9
    qarg int:1
    qarg float:4
    egosub 6
    stackop -8
    fret 0
; ---- the defenders destroyed, the player not yet at nav point Alpha -------
Destroyed:
    qarg int:41
    egosub 14
    stackop -4
    asgn g0+0:int int:1
    qarg int:0
    qarg int:2
    egosub 1
    stackop -8
    ; At Alpha already, the player has won: the victory says so.
    jnz DestroyedSaid g4+0:int
    qarg string:"The defenders are destroyed. Now lead your squad through the breach at nav point Alpha."
    egosub 18
    stackop -4
DestroyedSaid:
    fret 0
; ---- the warnings before the time is up ------------------------------------
MinuteLeft:
    jnz MinuteAlpha g0+0:int
    qarg string:"One minute left before the line's reserves close the breach."
    egosub 18
    stackop -4
    fret 0
MinuteAlpha:
    qarg string:"One minute left to lead your squad through the breach at nav point Alpha."
    egosub 18
    stackop -4
    fret 0
SecondsLeft:
    jnz SecondsAlpha g0+0:int
    qarg string:"Twenty seconds left before the line's reserves close the breach."
    egosub 18
    stackop -4
    fret 0
SecondsAlpha:
    qarg string:"Twenty seconds left to lead your squad through the breach at nav point Alpha."
    egosub 18
    stackop -4
    fret 0
Lost:
    qarg string:"c4bastn: the player is lost\n"
    egosub 7
    stackop -4
    qarg string:"Your gear is down. The attack on the line has failed."
    egosub 18
    stackop -4
    asgn g8+0:int int:0
    jmp Failed
TimeUp:
    qarg string:"c4bastn: the time is up\n"
    egosub 7
    stackop -4
    qarg string:"The line's reserves have closed the breach. The attack on the line has failed."
    egosub 18
    stackop -4
    asgn g8+0:int int:0
Failed:
    gosub Decided
    ; Each objective not met has failed.
    jnz EnemyMet g0+0:int
    qarg int:0
    qarg int:3
    egosub 1
    stackop -8
EnemyMet:
    jnz AlphaMet g4+0:int
    qarg int:1
    qarg int:3
    egosub 1
    stackop -8
AlphaMet:
    qarg string:"c4bastn: the mission is lost\n"
    egosub 7
    stackop -4
    egosub 9
    qarg g8+0:int
    qarg float:4
    egosub 6
    stackop -8
    fret 0
Again:
    qarg float:0.5
    qarg int:20
    egosub 3
    stackop -8
    fret 0
; ---- the mission is decided: neither the watch, nor a late nav point, nor
; the clock may overturn it or take its line while it ends ------------------
Decided:
    qarg int:10
    egosub 14
    stackop -4
    qarg int:20
    egosub 14
    stackop -4
    qarg int:30
    egosub 14
    stackop -4
    qarg int:40
    egosub 14
    stackop -4
    qarg int:41
    egosub 14
    stackop -4
    qarg int:51
    egosub 14
    stackop -4
    qarg int:52
    egosub 14
    stackop -4
    fret 0
