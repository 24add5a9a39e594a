// The layout blocks the lobby shell needs to stand up in a test of its own:
// its string tables, the ping text and the connection window with its
// controls (the window at the screen's top-left, 300 by 200).
#pragma once

#define LOBBY_COLOR " color0 {\n  int fontcolorred 255\n  int fontcolorgreen 255\n  int fontcolorblue 255\n }\n"
#define LOBBY_FONT " string fontname \"dejavusans.ttf\"\n int fontsize 12\n"
#define LOBBY_AT(x, y, w, h) " int xpix " #x "\n int ypix " #y "\n int widthpix " #w "\n int heightpix " #h "\n"

const char kLobbyBlocks[] =
    "host.shorttypes {\n int numstrings 1\n string string0 \"Duel\"\n}\n"
    "host.playertypes {\n int numstrings 2\n string string0 \"H \"\n string string1 \"C \"\n}\n"
    "lobby.pingna {\n string text \"n/a\"\n}\n"
    "connectionselectwindow {\n" LOBBY_AT(0, 0, 300, 200)
    " titlestatictext {\n" LOBBY_AT(10, 10, 200, 20) LOBBY_FONT " string text \"Connect\"\n }\n"
    " connectiondescriptionstatictext {\n" LOBBY_AT(10, 40, 200, 20) LOBBY_FONT "}\n"
    " okbutton {\n" LOBBY_AT(10, 150, 80, 30) LOBBY_FONT LOBBY_COLOR " }\n"
    " backbutton {\n" LOBBY_AT(100, 150, 80, 30) LOBBY_FONT LOBBY_COLOR " }\n"
    "}\n";
