; A unit of the scenario worlds that holds its post: its script keeps it
; (the side's brain gives it no tactic) and gives it no orders, so it
; stands where the world places it.
state 0 Start
code
Start:
    fret 0
