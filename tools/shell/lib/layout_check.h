// The front end's layouts checked as the game reads them: the work of the
// mt7laycheck program, kept here for the layout tests too, which call it in
// the test program rather than starting a program for each case.
//
// Reads the layout root (mt7shell.ldl and its imports) through the game's
// layout reader and goes over every window and control of the shell's
// tables, with the fonts of the data folder's "fonts" measured by the game's
// own bitmap font and the pictures of the data folder's image archive, and
// the lobby's dialogs and notices (faults on the screen "lobby"):
//   - each text a control shows fits its box in its font: its own "text",
//     and the texts its "shows" attribute names (words: a catalogue list,
//     "chassis", "variants", "weapons", "perks", "flaws", "hardpoints",
//     "terrains", or TABLE:INDEX of a string table, TABLE:INDEX+TAIL when
//     the code follows it with a value as wide as TAIL), each text of each
//     list read from the catalogue folder. A list whose "items" names the block
//     its items are made from has the texts it shows measured as they are
//     drawn: in the item's font and margins, within the item's width or the
//     list's inside, the narrower. A control with "wordwrap" breaks its
//     text into lines, which must fit its height unless it "scrolls";
//   - sibling windows (the windows the "mt7_screens" block lists together
//     on one screen; faults name a window of no screen by the first word of
//     its name, see ScreenByName) and sibling
//     controls do not overlap, unless one names the other in its "stacks"
//     attribute (a space-separated list of short names, "NAME*" for every
//     name that begins so): stacking on purpose, as windows shown in turn at
//     one place or a dialog over its screen. Two that name each other are
//     shown in turn at one place, which they must share whole;
//   - a control lies inside its parent, clear of the rim ("frame" pixels)
//     of the parent's picture; a drop-down list counts with its arrow;
//   - a block whose picture has a bevelled rim says how wide it is in the
//     picture's own pixels ("imagerim"); stretched to the block's box the
//     rim grows with it, and the block's texts and its children keep clear
//     of it as they keep clear of "frame". A list's highlighted rows keep
//     clear of it too, and its rows ("items") span the list;
//   - a movie window's block names the movies played in it ("plays", file
//     names of the data folder's shell/movies): each fills the block, its pictures
//     being drawn at their own size from its corner;
//   - a slider's thumb fits its track, unless it is resizable;
//   - every picture a block names (a string attribute ending in ".bmp" or
//     ".tga") is in the image archive, and is loaded: its state group is
//     counted (the groups end at the first without a picture unless
//     "numimagegroups" says how many).
// Reports one line per fault, "screen: control: what".
#pragma once

#include <string>

// Checks the layouts of `root` (mt7shell.ldl and its imports) with the
// fonts and pictures of the data folder `data` and the catalogue of the
// folder `catalogue`: 0 when they pass, 1 with a line per fault and a count
// of them in *report, 2 when the input cannot be read (*report says why).
int Check_Layouts(const std::string &root, const std::string &data, const std::string &catalogue, std::string *report);
