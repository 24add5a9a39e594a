// The layout blocks the lobby shell needs to stand up in a test of its own:
// its string tables, the ping text, the connection and server windows with
// their controls (each at the screen's top-left, 300 by 200), the two
// message boxes and the statistics window.
#pragma once

// Builds layout text at compile time: the macros expand to string literals, and adjacent literals
// join into the one constant below. A test hands that constant to StartWidgets, alone or with
// blocks of its own appended, and windows are then built from their blocks by name. Each piece
// ends with its own newline, so pieces can follow one another without separators. The braces in
// the constant are written by hand, and a nested control has to close before its window does.
#define LOBBY_COLOR " color0 {\n  int fontcolorred 255\n  int fontcolorgreen 255\n  int fontcolorblue 255\n }\n"
// These lines go inside a block that is already open, and the place of use closes it; LOBBY_COLOR
// differs in bringing a whole nested block with its own braces.
#define LOBBY_FONT " string fontname \"dejavusans.ttf\"\n int fontsize 12\n"
// The # operator turns each argument into text exactly as written, so the numbers have to be plain
// literals: LOBBY_AT(10, 150, 80, 30) gives xpix 10, ypix 150, widthpix 80 and heightpix 30, while
// 5 + 5 would put that very text into the layout.
#define LOBBY_AT(x, y, w, h) " int xpix " #x "\n int ypix " #y "\n int widthpix " #w "\n int heightpix " #h "\n"

// A const array at namespace scope has internal linkage, so several test sources can include it
// without clashing at link time. Positions count from the parent's corner: the 146 by 76 text
// field at 2, 2 leaves a margin of 2 on each side of its 150 by 80 frame. In the statistics window
// the player and team lists share one rectangle, and so do the beacon and flag lists.
const char kLobbyBlocks[] =
    "host.shorttypes {\n int numstrings 1\n string string0 \"Duel\"\n}\n"
    "host.playertypes {\n int numstrings 2\n string string0 \"H \"\n string string1 \"C \"\n}\n"
    "lobby.pingna {\n string text \"n/a\"\n}\n"
    "connectionselectwindow {\n" LOBBY_AT(0, 0, 300, 200)
    " titlestatictext {\n" LOBBY_AT(10, 10, 200, 20) LOBBY_FONT " string text \"Connect\"\n }\n"
    " connectiondescriptionstatictext {\n" LOBBY_AT(10, 40, 200, 20) LOBBY_FONT "}\n"
    " okbutton {\n" LOBBY_AT(10, 150, 80, 30) LOBBY_FONT LOBBY_COLOR " }\n"
    " backbutton {\n" LOBBY_AT(100, 150, 80, 30) LOBBY_FONT LOBBY_COLOR " }\n"
    " connectiontypestatictext {\n" LOBBY_AT(10, 30, 100, 20) LOBBY_FONT "}\n"
    " connectiontypelistbox {\n" LOBBY_AT(10, 60, 120, 80) LOBBY_FONT " int itemheight 16\n"
    "  item {\n" LOBBY_AT(0, 0, 110, 16) LOBBY_FONT "  }\n }\n"
    " connectionframe2 {\n" LOBBY_AT(140, 60, 150, 80)
    "  connectiondescriptiontextfield {\n" LOBBY_AT(2, 2, 146, 76) LOBBY_FONT "  }\n }\n"
    " connectiondescriptionstrings {\n string text \"Pick one\"\n"
    "  winets2 {\n string text \"Our servers\"\n  }\n"
    "  ipx {\n string text \"Old network\"\n  }\n }\n"
    "}\n"
    "dialupmsgdialogboxwindow {\n" LOBBY_AT(50, 50, 200, 100)
    " button0 {\n" LOBBY_AT(10, 60, 80, 30) LOBBY_FONT LOBBY_COLOR " }\n"
    "}\n"
    "needupdatedialogboxwindow {\n" LOBBY_AT(50, 50, 200, 100)
    " button0 {\n" LOBBY_AT(10, 60, 80, 30) LOBBY_FONT LOBBY_COLOR " }\n"
    " button1 {\n" LOBBY_AT(100, 60, 80, 30) LOBBY_FONT LOBBY_COLOR " }\n"
    "}\n"
    "serverselectwindow {\n" LOBBY_AT(0, 0, 300, 200)
    " titlestatictext {\n" LOBBY_AT(10, 10, 200, 20) LOBBY_FONT " string text \"Servers\"\n }\n"
    " selectserverlistbox {\n" LOBBY_AT(10, 30, 280, 60) LOBBY_FONT " int itemheight 16\n"
    "  item {\n" LOBBY_AT(0, 0, 90, 16) LOBBY_FONT "  }\n }\n"
    " usernamestatictext {\n" LOBBY_AT(10, 95, 80, 20) LOBBY_FONT "}\n"
    " usernametextfield {\n" LOBBY_AT(100, 95, 150, 20) LOBBY_FONT " bool editabletext TRUE\n }\n"
    " passwordstatictext {\n" LOBBY_AT(10, 120, 80, 20) LOBBY_FONT "}\n"
    " passwordtextfield {\n" LOBBY_AT(100, 120, 150, 20) LOBBY_FONT " bool editabletext TRUE\n bool password TRUE\n }\n"
    " okbutton {\n" LOBBY_AT(10, 150, 80, 30) LOBBY_FONT LOBBY_COLOR " }\n"
    " cancelbutton {\n" LOBBY_AT(100, 150, 80, 30) LOBBY_FONT LOBBY_COLOR " }\n"
    "}\n"
    "playerstatswindow {\n" LOBBY_AT(0, 0, 300, 200)
    " titlestatictext {\n" LOBBY_AT(10, 5, 200, 16) LOBBY_FONT " string text \"Statistics\"\n }\n"
    " playerstatsstatictext {\n" LOBBY_AT(10, 20, 200, 16) LOBBY_FONT "}\n"
    " playerstatslistbox {\n" LOBBY_AT(10, 40, 280, 60) LOBBY_FONT " int itemheight 16\n"
    "  item {\n" LOBBY_AT(0, 0, 40, 16) LOBBY_FONT "  }\n }\n"
    " playerstatsteamlistbox {\n" LOBBY_AT(10, 40, 280, 60) LOBBY_FONT " int itemheight 16\n"
    "  item {\n" LOBBY_AT(0, 0, 40, 16) LOBBY_FONT "  }\n }\n"
    " playerstatsbeaconlistbox {\n" LOBBY_AT(10, 100, 280, 40) LOBBY_FONT " int itemheight 16\n"
    "  item {\n" LOBBY_AT(0, 0, 60, 16) LOBBY_FONT "  }\n }\n"
    " playerstatsflaglistbox {\n" LOBBY_AT(10, 100, 280, 40) LOBBY_FONT " int itemheight 16\n"
    "  item {\n" LOBBY_AT(0, 0, 40, 16) LOBBY_FONT "  }\n }\n"
    " team1scorestatictext {\n" LOBBY_AT(10, 145, 60, 16) LOBBY_FONT "}\n"
    " team1scoretextfield {\n" LOBBY_AT(80, 145, 60, 16) LOBBY_FONT "}\n"
    " team2scorestatictext {\n" LOBBY_AT(150, 145, 60, 16) LOBBY_FONT "}\n"
    " team2scoretextfield {\n" LOBBY_AT(220, 145, 60, 16) LOBBY_FONT "}\n"
    " okbutton {\n" LOBBY_AT(10, 165, 80, 30) LOBBY_FONT LOBBY_COLOR " }\n"
    " cancelbutton {\n" LOBBY_AT(100, 165, 80, 30) LOBBY_FONT LOBBY_COLOR " }\n"
    "}\n";
