// The front end's layout files, written from the shell's window, control and
// list-item tables and our placement sheet: the work of the mt7ldlgen
// program, which the build runs, kept here for the layout tests too, which
// call it in the test program rather than starting a program each time.
//
// Every window and control of the tables gets a block: the sheet places the
// ones it names, the rest are laid out here by the kind their name shows
// (list, ranger, switch, button, text ...), each kind taking the sheet's style
// of that name; windows the sheet does not place go side by side per screen.
// Writes mt7shell.ldl (the root: the sheet's own blocks, the load
// screen among them), which imports mt7strs.ldl (the string tables) and
// mt7menus.ldl (the windows, controls and list-item templates), all through
// the game's layout writer, then reads them back with the game's layout
// reader and checks that every block is there.
//
// The sheet, one header a line with its attributes indented below it:
//   style NAME [BASE]            attributes every block of that style gets
//   window NAME X Y W H STYLE    a placed window
//   control PATH X Y W H STYLE ["TEXT"]
//   block NAME [STYLE]           a block of its own (the load screen)
//   strings NAME                 a string table; indented lines: INDEX "TEXT"
//   screen NAME                  windows shown together; indented lines: names
// An attribute line is "KEY VALUE" with VALUE an integer, TRUE or FALSE, or a
// "quoted string". A style named STYLE.SUB gives every block of style STYLE a
// sub-block SUB (the text colours of buttons: "color0", "color1" ...).
#pragma once

#include <string>
#include <vector>

// Writes the layout files of the sheet at `sheet` into the folder `out`:
// true, or false with what went wrong in *report, a line each.
bool Generate_Layouts(const std::string &sheet, const std::string &out, std::vector<std::string> *report);
