; Ridge Patrol, the first campaign mission: the world's script.
; Objectives on the console, a nav point at the ridge's foot, a squadmate's
; call, the screen's alert, and the end: victory when the scout screen (two
; gears: its leader in a Picket, and a Hornet) is destroyed, defeat when the
; player is lost. The player himself must come down to nav point Alpha at
; the ridge's foot: with the screen destroyed the mission waits 45 seconds
; for him there and is won only in part when he never comes (his squad
; cannot make the sweep's report).
; Its compass marker counts his squadmates too: the mission does not. The
; screen's leader is the player's to fight (the squad never targets him),
; and the screen slips back over the ridge, the mission lost, after three
; minutes unless it is broken by then (the briefing says so, and the message
; line warns one minute and twenty seconds before). A gear of the screen that
; walks off the ridge is sent back along its patrol path.
;
; The player is told on the message line, and on the objectives, what he has
; done and what is next: the nav point reached, the screen broken, and at the
; end how the mission went. Each way of losing ends with its own line and its
; objective failed: he is down, or the screen slipped back (both a failure),
; or he broke the screen and never made the report at Alpha (a partial
; success, whose debriefing says so; the line warns fifteen seconds before).
; The mission ends four seconds after its last line, which stays up to the
; end: the console shows a line five seconds, the end's fade takes half a
; second.
;
; Built-ins take their arguments pushed first to last and popped by the
; caller (stackop); a result comes back in accumulator 0.
function "SetUserObjective" 1 import     ; 0: index, text, status
function "SetUserObjective" 0 import     ; 1: index, status
function "SetUserCheckpoint" 0 import    ; 2: index, position, radius, state, name
function "SelectCheckpoint" 0 import     ; 3: index
function "KillCheckpoint" 0 import       ; 4: index
function "QueueDialog" 2 import          ; 5: line, delay, speaker id (7 on; 15: Quorra)
function "SetTimer" 0 import             ; 6: seconds, state
function "UserAlive" 0 import            ; 7
function "IsAlive" 1 import              ; 8: unit name
function "MissionOver" 1 import          ; 9: outcome (1 won, 2 partly won, 0 lost), delay
function "DebugLog" 3 import             ; 10: text to the mission's log
function "BeginLog" 0 import             ; 11: log file name
function "EndLog" 0 import               ; 12
function "FollowPath" 5 import           ; 13: unit name, path name, speed
function "SetMinDefcon" 0 import         ; 14: side, level
function "DisableState" 0 import         ; 15: state
function "EnableState" 0 import          ; 16: state
function "GetUnitPosition" 1 import      ; 17: unit id (6: the player)
function "VectorMag" 0 import            ; 18: vector
function "Cantarget" 1 import         ; 19: unit name, 0: only the player targets it
function "RegisterString" 0 import       ; 20: text on the message line
function "GetUnitPosition" 0 import      ; 21: unit name
global 12                                ; g0: screen broken, g4: Alpha reached, g8: outcome
state 0 Start
state 10 NavReached
state 20 Check
state 30 TimeUp
state 40 Won
state 41 Report
state 50 Withdrawn
state 51 MinuteLeft
state 52 SecondsLeft
state 31 AlphaSoon
code

; ---- the mission begins ----------------------------------------------------
Start:
    ; The mission's log (logs/c1ridge.log in the preference folder).
    qarg string:"c1ridge.log"
    egosub 11
    stackop -4
    ; Objective 0: the scout screen; objective 1: the nav point (open).
    qarg int:0
    qarg string:"Destroy the scout screen on the ridge"
    qarg int:1
    egosub 0
    stackop -12
    qarg int:1
    qarg string:"Reach nav point Alpha at the ridge's foot"
    qarg int:1
    egosub 0
    stackop -12
    ; Nav point Alpha, 40 m ahead of the start: reaching it raises state 10.
    qarg int:0
    qarg vector:1300,12,1660
    qarg float:15
    qarg int:0
    qarg string:"Alpha"
    egosub 2
    stackop -28
    qarg int:0
    egosub 3
    stackop -4
    ; The screen keeps a scout's watch: its side never falls below alert
    ; level 1, and holds its fire until the squad walks into it or fires
    ; on it, so that a first fight starts when the player chooses (its
    ; leader falls to his guns alone, so the squad cannot win without him).
    qarg int:2
    qarg int:1
    egosub 14
    stackop -8
    ; The second scout walks the ridge's patrol path.
    qarg string:"Enemy2"
    qarg string:"RidgePatrol"
    qarg float:0
    egosub 13
    stackop -12
    ; Quorra, the first squadmate, calls the contact.
    qarg string:"QRA0001A"
    qarg float:1
    qarg int:15
    egosub 5
    stackop -12
    ; The screen's leader answers to the player's own guns alone: the squad
    ; never targets him, so the screen falls only by the player's fight.
    qarg string:"Enemy1"
    qarg int:0
    egosub 19
    stackop -8
    qarg string:"c1ridge: objectives set\n"
    egosub 10
    stackop -4
    ; The screen slips back over the ridge after three minutes: the
    ; message line warns a minute and twenty seconds before.
    qarg float:180
    qarg int:50
    egosub 6
    stackop -8
    qarg float:120
    qarg int:51
    egosub 6
    stackop -8
    qarg float:160
    qarg int:52
    egosub 6
    stackop -8
    ; The victory waits for the player at nav point Alpha: its state is off
    ; until then.
    qarg int:40
    egosub 15
    stackop -4
    qarg float:0.5
    qarg int:20
    egosub 6
    stackop -8
    fret 0

; ---- the player reached nav point Alpha ------------------------------------
NavReached:
    qarg int:10
    egosub 15
    stackop -4
    qarg int:40
    egosub 16
    stackop -4
    qarg int:1
    qarg int:2
    egosub 1
    stackop -8
    qarg int:0
    egosub 4
    stackop -4
    qarg string:"c1ridge: nav point Alpha reached\n"
    egosub 10
    stackop -4
    asgn g4+0:int int:1
    ; With the screen already broken the victory follows at once and says
    ; so; otherwise the screen is what is left.
    jnz NavSaid g0+0:int
    qarg string:"Nav point Alpha reached. Now break the scout screen on the ridge."
    egosub 20
    stackop -4
NavSaid:
    fret 0

; ---- twice a second: is the player lost, is the screen destroyed? -----------
Check:
    egosub 7
    jz Lost a0+0:int
    ; Has the player himself come within 15 m of nav point Alpha?
    qarg int:6
    egosub 17
    stackop -4
    sub a0 a0+0:vector vector:1300,12,1660
    qarg a0+0:vector
    egosub 18
    stackop -12
    lt a0 a0+0:float float:15
    jz Far a0+0:float
    qarg float:0.1
    qarg int:10
    egosub 6
    stackop -8
Far:
    ; A gear of the screen that has walked off more than 150 m from its post
    ; walks the ridge's patrol path again: the fight stays within the
    ; player's reach (his radar sees 300 m).
    qarg string:"Enemy1"
    egosub 8
    stackop -4
    jz Reach2 a0+0:int
    qarg string:"Enemy1"
    egosub 21
    stackop -4
    sub a0 a0+0:vector vector:1310,12,1610
    qarg a0+0:vector
    egosub 18
    stackop -12
    gt a0 a0+0:float float:150
    jz Reach2 a0+0:float
    qarg string:"Enemy1"
    qarg string:"RidgePatrol"
    qarg float:0
    egosub 13
    stackop -12
Reach2:
    qarg string:"Enemy2"
    egosub 8
    stackop -4
    jz Standing a0+0:int
    qarg string:"Enemy2"
    egosub 21
    stackop -4
    sub a0 a0+0:vector vector:1310,12,1610
    qarg a0+0:vector
    egosub 18
    stackop -12
    gt a0 a0+0:float float:150
    jz Standing a0+0:float
    qarg string:"Enemy2"
    qarg string:"RidgePatrol"
    qarg float:0
    egosub 13
    stackop -12
Standing:
    qarg string:"Enemy1"
    egosub 8
    stackop -4
    jnz Again a0+0:int
    qarg string:"Enemy2"
    egosub 8
    stackop -4
    jnz Again a0+0:int
    ; The screen is destroyed: the mission is won once the player has
    ; reached nav point Alpha (the victory's state hears its timer only
    ; from then on), and waits 45 seconds for him there.
    qarg float:0.1
    qarg int:40
    egosub 6
    stackop -8
    qarg float:0.1
    qarg int:41
    egosub 6
    stackop -8
    jmp Again
; ---- the screen is destroyed and the player has reached nav point Alpha ----
Won:
    gosub Decided
    ; Won: the objective is met, the squadmate reports, the mission ends.
    qarg int:0
    qarg int:2
    egosub 1
    stackop -8
    qarg string:"QRA0010D"
    qarg float:0
    qarg int:15
    egosub 5
    stackop -12
    qarg string:"c1ridge: the scout screen is destroyed\n"
    egosub 10
    stackop -4
    qarg string:"The ridge is clear and the report is made. Mission accomplished."
    egosub 20
    stackop -4
    egosub 12
    qarg int:1
    qarg float:4
    egosub 9
    stackop -8
    fret 0
Lost:
    qarg string:"c1ridge: the player is lost\n"
    egosub 10
    stackop -4
    qarg string:"Your gear is down. The ridge patrol has failed."
    egosub 20
    stackop -4
    asgn g8+0:int int:0
    jmp Failed
; ---- the screen is destroyed: the player has 45 seconds to reach Alpha ----
Report:
    qarg int:41
    egosub 15
    stackop -4
    ; Broken, the screen can no longer slip back over the ridge.
    gosub Unclocked
    asgn g0+0:int int:1
    qarg int:0
    qarg int:2
    egosub 1
    stackop -8
    ; At Alpha already, the player has won: the victory says so.
    jnz Reported g4+0:int
    qarg string:"The scout screen is broken. Come down to nav point Alpha within 45 seconds."
    egosub 20
    stackop -4
    qarg float:45
    qarg int:30
    egosub 6
    stackop -8
    qarg float:30
    qarg int:31
    egosub 6
    stackop -8
Reported:
    fret 0
; ---- the warnings before a limit falls --------------------------------------
MinuteLeft:
    qarg string:"One minute left before the scout screen slips back over the ridge."
    egosub 20
    stackop -4
    fret 0
SecondsLeft:
    qarg string:"Twenty seconds left before the scout screen slips back over the ridge."
    egosub 20
    stackop -4
    fret 0
AlphaSoon:
    qarg string:"Fifteen seconds left to come down to nav point Alpha and make the report."
    egosub 20
    stackop -4
    fret 0
TimeUp:
    qarg string:"c1ridge: the player never reached nav point Alpha\n"
    egosub 10
    stackop -4
    ; The screen is broken, but the sweep's report was never made: a
    ; partial success, which its debriefing tells.
    qarg string:"No report from nav point Alpha: the sweep is left unfinished."
    egosub 20
    stackop -4
    asgn g8+0:int int:2
    jmp Failed
Withdrawn:
    qarg string:"c1ridge: the screen slipped back over the ridge\n"
    egosub 10
    stackop -4
    qarg string:"The scout screen has slipped back over the ridge. The ridge patrol has failed."
    egosub 20
    stackop -4
    asgn g8+0:int int:0
Failed:
    gosub Decided
    ; Each objective not met has failed.
    jnz ScreenMet g0+0:int
    qarg int:0
    qarg int:3
    egosub 1
    stackop -8
ScreenMet:
    jnz AlphaMet g4+0:int
    qarg int:1
    qarg int:3
    egosub 1
    stackop -8
AlphaMet:
    egosub 12
    qarg g8+0:int
    qarg float:4
    egosub 9
    stackop -8
    fret 0
Again:
    qarg float:0.5
    qarg int:20
    egosub 6
    stackop -8
    fret 0
; ---- the mission is decided: neither the watch, nor a late nav point, nor
; a clock may overturn it or take its line while it ends --------------------
Decided:
    qarg int:10
    egosub 15
    stackop -4
    qarg int:20
    egosub 15
    stackop -4
    qarg int:30
    egosub 15
    stackop -4
    qarg int:31
    egosub 15
    stackop -4
    qarg int:40
    egosub 15
    stackop -4
    qarg int:41
    egosub 15
    stackop -4
    gosub Unclocked
    fret 0
; ---- the screen's clock is off: it no longer slips back, nor is it warned of
Unclocked:
    qarg int:50
    egosub 15
    stackop -4
    qarg int:51
    egosub 15
    stackop -4
    qarg int:52
    egosub 15
    stackop -4
    fret 0
