// The layout blocks the lobby shell needs to stand up in a test (or a benchmark) of its own:
// its string tables, the ping text, the connection and server windows with
// their controls (each at the screen's top-left, 300 by 200), their four
// message boxes, the statistics window, the player selection with its
// delete question, the player editor, the system lines, the lobby window
// with its dialogs, the lobby change window, and the game selection and
// editor with their tables, and the launch window with its dialogs and
// camouflage tables.
#pragma once

// Puts together one long text of nested blocks at compile time, by letting the compiler join
// neighbouring string literals. Three macros supply the parts that nearly every control repeats: a
// colour, a font and a rectangle. Each expands to literals only, so it can stand between two
// pieces of the table without a comma or a plus. Inside the text a block is a name with its fields
// in braces, and a field is a type, a name and a value. The colour macro is a complete block with
// both its braces, while the other two are bare fields that need an open block around them.
#define LOBBY_COLOR " color0 {\n  int fontcolorred 255\n  int fontcolorgreen 255\n  int fontcolorblue 255\n }\n"
// Two bare fields without braces, so it belongs after a block's opening brace and before its
// closing one. The leading space and the final line break keep the fields apart from whatever text
// is joined before and after. Every control that uses it gets the same font at size 12, so a
// change here changes the text size of the whole table. A semicolon at the end of the macro would
// cut the table short at its first use.
#define LOBBY_FONT " string fontname \"dejavusans.ttf\"\n int fontsize 12\n"
// The # turns each argument into text as it is written, so LOBBY_AT(10, 150, 80, 30) gives xpix
// 10, ypix 150, widthpix 80 and heightpix 30. Pass plain numbers: a sum such as 5 + 5 would land
// in the text unadded, and a constant would land there by its name. The table counts a nested
// block's position from the corner of the block around it. The lobby's chat box is 75 high and its
// input field sits at 60 with height 15, so the field ends exactly at the lower edge, 60 + 15 =
// 75.
#define LOBBY_AT(x, y, w, h) " int xpix " #x "\n int ypix " #y "\n int widthpix " #w "\n int heightpix " #h "\n"

// Being const at namespace scope, the array is private to each source file that includes it, so
// several can do so without a clash at link time. Its size includes the closing zero byte. Keep
// the braces inside the text balanced, since the compiler cannot check them and a lost one would
// nest the next window in the one before. In a string table numstrings is one more than the last
// index: host.types has 5 and ends at string4. The two cammo tables run in parallel, so string1 is
// Desert in names and desert.tga in files.
const char kLobbyBlocks[] =
    "host.shorttypes {\n int numstrings 1\n string string0 \"Duel\"\n}\n"
    "host.playertypes {\n int numstrings 2\n string string0 \"H \"\n string string1 \"C \"\n}\n"
    "lobby.pingna {\n string text \"n/a\"\n}\n"
    "connectionselectwindow {\n" LOBBY_AT(0, 0, 300, 200) " titlestatictext {\n" LOBBY_AT(10, 10, 200, 20) LOBBY_FONT
    " string text \"Connect\"\n }\n"
    " connectiondescriptionstatictext {\n" LOBBY_AT(10, 40, 200, 20) LOBBY_FONT
    "}\n"
    " okbutton {\n" LOBBY_AT(10, 150, 80, 30) LOBBY_FONT LOBBY_COLOR " }\n"
                                                                     " backbutton {\n" LOBBY_AT(100, 150, 80, 30)
                                                                         LOBBY_FONT LOBBY_COLOR
    " }\n"
    " connectiontypestatictext {\n" LOBBY_AT(10, 30, 100, 20) LOBBY_FONT
    "}\n"
    " connectiontypelistbox {\n" LOBBY_AT(10, 60, 120, 80) LOBBY_FONT " int itemheight 16\n"
                                                                      "  item {\n" LOBBY_AT(0, 0, 110, 16) LOBBY_FONT
    "  }\n }\n"
    " connectionframe2 {\n" LOBBY_AT(140, 60, 150, 80) "  connectiondescriptiontextfield {\n" LOBBY_AT(2, 2, 146, 76)
        LOBBY_FONT "  }\n }\n"
                   " connectiondescriptionstrings {\n string text \"Pick one\"\n"
                   "  winets2 {\n string text \"Our servers\"\n  }\n"
                   "  ipx {\n string text \"Old network\"\n  }\n }\n"
                   "}\n"
                   "dialupmsgdialogboxwindow {\n" LOBBY_AT(50, 50, 200, 100) " button0 {\n" LOBBY_AT(10, 60, 80, 30)
                       LOBBY_FONT LOBBY_COLOR
    " }\n"
    "}\n"
    "serverfulldialogboxwindow {\n" LOBBY_AT(50, 50, 200, 100) " button0 {\n" LOBBY_AT(10, 60, 80, 30)
        LOBBY_FONT LOBBY_COLOR
    " }\n"
    "}\n"
    "loginrefuseddialogboxwindow {\n" LOBBY_AT(50, 50, 200, 100) " button0 {\n" LOBBY_AT(10, 60, 80, 30)
        LOBBY_FONT LOBBY_COLOR
    " }\n"
    "}\n"
    "takenoverdialogboxwindow {\n" LOBBY_AT(50, 50, 200, 100) " button0 {\n" LOBBY_AT(10, 60, 80, 30)
        LOBBY_FONT LOBBY_COLOR
    " }\n"
    "}\n"
    "serversilentdialogboxwindow {\n" LOBBY_AT(50, 50, 200, 100) " button0 {\n" LOBBY_AT(10, 60, 80, 30)
        LOBBY_FONT LOBBY_COLOR
    " }\n"
    "}\n"
    "connectionendeddialogboxwindow {\n" LOBBY_AT(50, 50, 200, 100) " button0 {\n" LOBBY_AT(10, 60, 80, 30)
        LOBBY_FONT LOBBY_COLOR
    " }\n"
    "}\n"
    "needupdatedialogboxwindow {\n" LOBBY_AT(50, 50, 200, 100) " button0 {\n" LOBBY_AT(10, 60, 80, 30)
        LOBBY_FONT LOBBY_COLOR " }\n"
                               " button1 {\n" LOBBY_AT(100, 60, 80, 30) LOBBY_FONT LOBBY_COLOR
    " }\n"
    "}\n"
    "serverselectwindow {\n" LOBBY_AT(0, 0, 300, 200) " titlestatictext {\n" LOBBY_AT(10, 10, 200, 20) LOBBY_FONT
    " string text \"Servers\"\n }\n"
    " selectserverlistbox {\n" LOBBY_AT(10, 30, 280, 60) LOBBY_FONT " int itemheight 16\n"
                                                                    "  item {\n" LOBBY_AT(0, 0, 90, 16) LOBBY_FONT
    "  }\n }\n"
    " usernamestatictext {\n" LOBBY_AT(10, 95, 80, 20) LOBBY_FONT "}\n"
                                                                  " usernametextfield {\n" LOBBY_AT(100, 95, 150, 20)
                                                                      LOBBY_FONT
    " bool editabletext TRUE\n }\n"
    " passwordstatictext {\n" LOBBY_AT(10, 120, 80, 20) LOBBY_FONT "}\n"
                                                                   " passwordtextfield {\n" LOBBY_AT(100, 120, 150, 20)
                                                                       LOBBY_FONT
    " bool editabletext TRUE\n bool password TRUE\n }\n"
    " okbutton {\n" LOBBY_AT(10, 150, 80, 30) LOBBY_FONT LOBBY_COLOR " }\n"
                                                                     " cancelbutton {\n" LOBBY_AT(100, 150, 80, 30)
                                                                         LOBBY_FONT LOBBY_COLOR
    " }\n"
    "}\n"
    "playerstatswindow {\n" LOBBY_AT(0, 0, 300, 200) " titlestatictext {\n" LOBBY_AT(10, 5, 200, 16) LOBBY_FONT
    " string text \"Statistics\"\n }\n"
    " playerstatsstatictext {\n" LOBBY_AT(10, 20, 200, 16) LOBBY_FONT
    "}\n"
    " playerstatslistbox {\n" LOBBY_AT(10, 40, 280, 60) LOBBY_FONT " int itemheight 16\n"
                                                                   "  item {\n" LOBBY_AT(0, 0, 40, 16) LOBBY_FONT
    "  }\n }\n"
    " playerstatsteamlistbox {\n" LOBBY_AT(10, 40, 280, 60) LOBBY_FONT " int itemheight 16\n"
                                                                       "  item {\n" LOBBY_AT(0, 0, 40, 16) LOBBY_FONT
    "  }\n }\n"
    " playerstatsbeaconlistbox {\n" LOBBY_AT(10, 100, 280, 40) LOBBY_FONT " int itemheight 16\n"
                                                                          "  item {\n" LOBBY_AT(0, 0, 60, 16) LOBBY_FONT
    "  }\n }\n"
    " playerstatsflaglistbox {\n" LOBBY_AT(10, 100, 280, 40) LOBBY_FONT " int itemheight 16\n"
                                                                        "  item {\n" LOBBY_AT(0, 0, 40, 16) LOBBY_FONT
    "  }\n }\n"
    " team1scorestatictext {\n" LOBBY_AT(10, 145, 60, 16) LOBBY_FONT
    "}\n"
    " team1scoretextfield {\n" LOBBY_AT(80, 145, 60, 16) LOBBY_FONT
    "}\n"
    " team2scorestatictext {\n" LOBBY_AT(150, 145, 60, 16) LOBBY_FONT
    "}\n"
    " team2scoretextfield {\n" LOBBY_AT(220, 145, 60, 16) LOBBY_FONT
    "}\n"
    " okbutton {\n" LOBBY_AT(10, 165, 80, 30) LOBBY_FONT LOBBY_COLOR " }\n"
                                                                     " cancelbutton {\n" LOBBY_AT(100, 165, 80, 30)
                                                                         LOBBY_FONT LOBBY_COLOR
    " }\n"
    "}\n"
    "playerselectwindow {\n" LOBBY_AT(0, 0, 300, 200) " titlestatictext {\n" LOBBY_AT(10, 5, 200, 16) LOBBY_FONT
    " string text \"Players\"\n }\n"
    " playernamelistbox {\n" LOBBY_AT(10, 25, 180, 120) LOBBY_FONT " int itemheight 16\n"
                                                                   "  item {\n" LOBBY_AT(0, 0, 170, 16) LOBBY_FONT
    "  }\n }\n"
    " newbutton {\n" LOBBY_AT(200, 25, 90, 24) LOBBY_FONT LOBBY_COLOR
    " }\n"
    " editbutton {\n" LOBBY_AT(200, 55, 90, 24) LOBBY_FONT LOBBY_COLOR " }\n"
                                                                       " deletebutton {\n" LOBBY_AT(200, 85, 90, 24)
                                                                           LOBBY_FONT LOBBY_COLOR
    " }\n"
    " okbutton {\n" LOBBY_AT(10, 160, 80, 30) LOBBY_FONT LOBBY_COLOR " }\n"
                                                                     " cancelbutton {\n" LOBBY_AT(100, 160, 80, 30)
                                                                         LOBBY_FONT LOBBY_COLOR
    " }\n"
    "}\n"
    "delplayermsgdialogboxwindow {\n" LOBBY_AT(50, 50, 200, 100) " button0 {\n" LOBBY_AT(10, 60, 80, 30)
        LOBBY_FONT LOBBY_COLOR " }\n"
                               " button1 {\n" LOBBY_AT(100, 60, 80, 30) LOBBY_FONT LOBBY_COLOR
    " }\n"
    "}\n"
    "playereditwindow {\n" LOBBY_AT(20, 20, 260, 170) " titlestatictext {\n" LOBBY_AT(10, 5, 200, 16) LOBBY_FONT
    " string text \"Player\"\n }\n"
    " playernamestatictext {\n" LOBBY_AT(10, 25, 60, 16) LOBBY_FONT "}\n"
                                                                    " playernametextfield {\n" LOBBY_AT(80, 25, 160, 16)
                                                                        LOBBY_FONT
    " bool editabletext TRUE\n int textfieldlength 31\n }\n"
    " playerinfostatictext {\n" LOBBY_AT(10, 45, 60, 16) LOBBY_FONT "}\n"
                                                                    " playerinfotextfield {\n" LOBBY_AT(80, 45, 160, 16)
                                                                        LOBBY_FONT
    " bool editabletext TRUE\n int textfieldlength 127\n }\n"
    " playerthreatstatictext {\n" LOBBY_AT(10, 65, 60, 16) LOBBY_FONT
    "}\n"
    " playerthreattextfield {\n" LOBBY_AT(80, 65, 80, 16) LOBBY_FONT
    " bool editabletext TRUE\n int textfieldlength 9\n }\n"
    " playergearstatictext {\n" LOBBY_AT(10, 85, 60, 16) LOBBY_FONT
    "}\n"
    " playergeardropdown {\n" LOBBY_AT(80, 85, 120, 16) LOBBY_FONT "  item {\n" LOBBY_AT(0, 0, 110, 16) LOBBY_FONT
    "  }\n }\n"
    " okbutton {\n" LOBBY_AT(10, 130, 80, 30) LOBBY_FONT LOBBY_COLOR " }\n"
                                                                     " cancelbutton {\n" LOBBY_AT(100, 130, 80, 30)
                                                                         LOBBY_FONT LOBBY_COLOR
    " }\n"
    "}\n"
    "strings {\n system {\n"
    "  maxthreat {\n   string text \"Too much threat\"\n  }\n"
    "  lobbyenter {\n   string text \"In the lobby\"\n  }\n"
    "  badpassword {\n   string text \"Wrong password\"\n  }\n"
    "  sessionclosed {\n   string text \"Game closed\"\n  }\n"
    "  nogamename {\n   string text \"No name\"\n  }\n"
    "  nomission {\n   string text \"No mission\"\n  }\n"
    "  nothreat {\n   string text \"No threat\"\n  }\n"
    "  noduel {\n   string text \"No duel\"\n  }\n"
    "  launched {\n   string text \"Launched\"\n  }\n"
    "  kicked {\n   string text \"Kicked out\"\n  }\n"
    "  gamesetup {\n   string text \"Rules changed\"\n  }\n"
    "  gameenter {\n   string text \"In the game\"\n  }\n"
    "  gamehost {\n   string text \"You host\"\n  }\n"
    "  chgthreat {\n   string text \"Limit changed\"\n  }\n"
    "  invalidteams {\n   string text \"Empty team\"\n  }\n"
    "  noteam {\n   string text \"No team\"\n  }\n"
    "  nozerog {\n   string text \"No zero-G\"\n  }\n"
    " }\n}\n"
    "lobbywindow {\n" LOBBY_AT(0, 0, 300, 200) " titlestatictext {\n" LOBBY_AT(5, 2, 100, 14) LOBBY_FONT
    " string text \"Lobby\"\n }\n"
    " chatbox {\n" LOBBY_AT(5, 120, 180, 75) LOBBY_FONT
    " int itemheight 14\n"
    "  systemmessage {\n" LOBBY_FONT "  string text \"***\"\n  }\n"
    "  errormessage {\n" LOBBY_FONT "  string text \"!!!\"\n  }\n"
    "  chatmessage {\n" LOBBY_FONT "  string text \"someone\"\n  }\n"
    "  whispermessage {\n" LOBBY_FONT "  string text \"\"\n  }\n"
    "  teammessage {\n" LOBBY_FONT "  string text \"\"\n  }\n"
    "  inputfield {\n" LOBBY_AT(0, 60, 180, 15) LOBBY_FONT " bool editabletext TRUE\n  }\n }\n"
                                                           " changebutton {\n" LOBBY_AT(190, 120, 50, 20)
                                                               LOBBY_FONT LOBBY_COLOR
    " }\n"
    " joinbutton {\n" LOBBY_AT(245, 120, 50, 20) LOBBY_FONT LOBBY_COLOR " }\n"
                                                                        " gearlabbutton {\n" LOBBY_AT(190, 145, 50, 20)
                                                                            LOBBY_FONT LOBBY_COLOR
    " }\n"
    " createbutton {\n" LOBBY_AT(245, 145, 50, 20) LOBBY_FONT LOBBY_COLOR " }\n"
                                                                          " backbutton {\n" LOBBY_AT(190, 170, 105, 20)
                                                                              LOBBY_FONT LOBBY_COLOR
    " }\n"
    " currentlobbystatictext {\n" LOBBY_AT(110, 2, 40, 14) LOBBY_FONT
    "}\n"
    " currentlobbytextfield {\n" LOBBY_AT(150, 2, 100, 14) LOBBY_FONT
    " bool editabletext FALSE\n }\n"
    " playersstatictext {\n" LOBBY_AT(190, 18, 100, 14) LOBBY_FONT "}\n"
                                                                   " rplayersstatictext {\n" LOBBY_AT(190, 18, 100, 14)
                                                                       LOBBY_FONT
    "}\n"
    " playerslistbox {\n" LOBBY_AT(190, 34, 105, 80) LOBBY_FONT " int itemheight 14\n"
                                                                "  item {\n" LOBBY_AT(0, 0, 60, 14) LOBBY_FONT
    "  }\n }\n"
    " gamesstatictext {\n" LOBBY_AT(5, 18, 100, 14) LOBBY_FONT "}\n"
                                                               " gameslistbox {\n" LOBBY_AT(5, 34, 180, 60) LOBBY_FONT
    " int itemheight 14\n"
    "  item {\n" LOBBY_AT(0, 0, 60, 14) LOBBY_FONT "  }\n }\n"
                                                   " gamenamestatictext {\n" LOBBY_AT(5, 98, 30, 14) LOBBY_FONT
    "}\n"
    " gamenametextfield {\n" LOBBY_AT(35, 98, 60, 14) LOBBY_FONT
    " bool editabletext FALSE\n }\n"
    " passwordstatictext {\n" LOBBY_AT(95, 98, 30, 14) LOBBY_FONT "}\n"
                                                                  " passwordtextfield {\n" LOBBY_AT(125, 98, 60, 14)
                                                                      LOBBY_FONT
    " bool password TRUE\n }\n"
    "}\n"
    "joinlobbydialogboxwindow {\n" LOBBY_AT(50, 50, 200, 100) " button0 {\n" LOBBY_AT(10, 60, 80, 30)
        LOBBY_FONT LOBBY_COLOR
    " }\n"
    "}\n"
    "leavelobbydialogboxwindow {\n" LOBBY_AT(50, 50, 200, 100) " titlestatictext {\n" LOBBY_AT(10, 10, 100, 14)
        LOBBY_FONT " string text \"Leaving\"\n }\n"
                   "}\n"
                   "playercmddialogboxwindow {\n" LOBBY_AT(0, 0, 60, 66) " button0 {\n" LOBBY_AT(2, 2, 56, 20)
                       LOBBY_FONT LOBBY_COLOR " }\n"
                                              " button1 {\n" LOBBY_AT(2, 23, 56, 20) LOBBY_FONT LOBBY_COLOR
    " }\n"
    " button2 {\n" LOBBY_AT(2, 44, 56, 20) LOBBY_FONT LOBBY_COLOR
    " }\n"
    "}\n"
    "muteplayercmddialogboxwindow {\n" LOBBY_AT(0, 0, 60, 66) " button0 {\n" LOBBY_AT(2, 2, 56, 20)
        LOBBY_FONT LOBBY_COLOR " }\n"
                               " button1 {\n" LOBBY_AT(2, 23, 56, 20) LOBBY_FONT LOBBY_COLOR
    " }\n"
    " button2 {\n" LOBBY_AT(2, 44, 56, 20) LOBBY_FONT LOBBY_COLOR
    " }\n"
    "}\n"
    "lobbychangewindow {\n" LOBBY_AT(0, 0, 300, 200) " closebutton {\n" LOBBY_AT(250, 2, 45, 20) LOBBY_FONT LOBBY_COLOR
    " }\n"
    " titlestatictext {\n" LOBBY_AT(5, 2, 100, 14) LOBBY_FONT " string text \"Lobbies\"\n }\n"
                                                              " currentlobbystatictext {\n" LOBBY_AT(5, 20, 60, 14)
                                                                  LOBBY_FONT
    "}\n"
    " currentlobbytextfield {\n" LOBBY_AT(70, 20, 100, 14) LOBBY_FONT " bool editabletext FALSE\n }\n"
                                                                      " lobbiesstatictext {\n" LOBBY_AT(5, 38, 60, 14)
                                                                          LOBBY_FONT
    "}\n"
    " lobbieslistbox {\n" LOBBY_AT(5, 54, 290, 100) LOBBY_FONT " int itemheight 14\n"
                                                               "  item {\n" LOBBY_AT(0, 0, 140, 14) LOBBY_FONT
    "  }\n }\n"
    " okbutton {\n" LOBBY_AT(10, 165, 80, 30) LOBBY_FONT LOBBY_COLOR " }\n"
                                                                     " cancelbutton {\n" LOBBY_AT(100, 165, 80, 30)
                                                                         LOBBY_FONT LOBBY_COLOR
    " }\n"
    "}\n"
    "host.types {\n int numstrings 5\n string string0 \"Duel\"\n string string1 \"Melee\"\n string string2 \"Score\"\n "
    "string string3 \"Teams\"\n string string4 \"Siege\"\n}\n"
    "host.weapons {\n int numstrings 6\n string string0 \"W0\"\n string string1 \"W1\"\n string string2 \"W2\"\n "
    "string string3 \"W3\"\n string string4 \"W4\"\n string string5 \"W5\"\n}\n"
    "host.victoryconditions {\n int numstrings 3\n string string0 \"Last\"\n string string1 \"First\"\n string string2 "
    "\"Most\"\n}\n"
    "gameselectwindow {\n" LOBBY_AT(0, 0, 300, 200) " titlestatictext {\n" LOBBY_AT(10, 5, 200, 16) LOBBY_FONT
    " string text \"Games\"\n }\n"
    " gamenamestatictext {\n" LOBBY_AT(10, 22, 100, 14) LOBBY_FONT
    "}\n"
    " gamenamelistbox {\n" LOBBY_AT(10, 40, 180, 110) LOBBY_FONT " int itemheight 16\n"
                                                                 "  item {\n" LOBBY_AT(0, 0, 90, 16) LOBBY_FONT
    "  }\n }\n"
    " newbutton {\n" LOBBY_AT(200, 40, 90, 24) LOBBY_FONT LOBBY_COLOR
    " }\n"
    " editbutton {\n" LOBBY_AT(200, 70, 90, 24) LOBBY_FONT LOBBY_COLOR " }\n"
                                                                       " deletebutton {\n" LOBBY_AT(200, 100, 90, 24)
                                                                           LOBBY_FONT LOBBY_COLOR
    " }\n"
    " okbutton {\n" LOBBY_AT(10, 160, 80, 30) LOBBY_FONT LOBBY_COLOR " }\n"
                                                                     " cancelbutton {\n" LOBBY_AT(100, 160, 80, 30)
                                                                         LOBBY_FONT LOBBY_COLOR
    " }\n"
    "}\n"
    "delgamemsgdialogboxwindow {\n" LOBBY_AT(50, 50, 200, 100) " button0 {\n" LOBBY_AT(10, 60, 80, 30)
        LOBBY_FONT LOBBY_COLOR " }\n"
                               " button1 {\n" LOBBY_AT(100, 60, 80, 30) LOBBY_FONT LOBBY_COLOR
    " }\n"
    "}\n"
    "gameeditwindow {\n" LOBBY_AT(0, 0, 300, 200) " titlestatictext {\n" LOBBY_AT(2, 2, 100, 12) LOBBY_FONT
    " string text \"Rules\"\n }\n"
    " chatbox {\n" LOBBY_AT(150, 130, 148, 68) LOBBY_FONT
    " int itemheight 14\n"
    "  systemmessage {\n" LOBBY_FONT "  string text \"***\"\n  }\n"
    "  errormessage {\n" LOBBY_FONT "  string text \"!!!\"\n  }\n"
    "  chatmessage {\n" LOBBY_FONT "  string text \"someone\"\n  }\n"
    "  whispermessage {\n" LOBBY_FONT "  string text \"\"\n  }\n"
    "  teammessage {\n" LOBBY_FONT "  string text \"\"\n  }\n"
    "  inputfield {\n" LOBBY_AT(0, 54, 148, 14) LOBBY_FONT " bool editabletext TRUE\n  }\n }\n"
                                                           " gamenamestatictext {\n" LOBBY_AT(2, 14, 72, 11) LOBBY_FONT
    "}\n"
    " threatstatictext {\n" LOBBY_AT(2, 26, 72, 11) LOBBY_FONT "}\n"
                                                               " scorestatictext {\n" LOBBY_AT(2, 38, 72, 11) LOBBY_FONT
    "}\n"
    " playersstatictext {\n" LOBBY_AT(2, 50, 72, 11) LOBBY_FONT "}\n"
                                                                " timestatictext {\n" LOBBY_AT(2, 62, 72, 11) LOBBY_FONT
    "}\n"
    " capturestatictext {\n" LOBBY_AT(2, 74, 72, 11) LOBBY_FONT "}\n"
                                                                " killstatictext {\n" LOBBY_AT(2, 86, 72, 11) LOBBY_FONT
    "}\n"
    " livesstatictext {\n" LOBBY_AT(2, 98, 72, 11) LOBBY_FONT "}\n"
                                                              " stockstatictext {\n" LOBBY_AT(2, 110, 72, 11) LOBBY_FONT
    "}\n"
    " friendlyfirestatictext {\n" LOBBY_AT(77, 14, 72, 11) LOBBY_FONT "}\n"
                                                                      " passwordstatictext {\n" LOBBY_AT(77, 26, 72, 11)
                                                                          LOBBY_FONT
    "}\n"
    " mapstatictext {\n" LOBBY_AT(77, 38, 72, 11) LOBBY_FONT "}\n"
                                                             " typestatictext {\n" LOBBY_AT(77, 50, 72, 11) LOBBY_FONT
    "}\n"
    " launchstatictext {\n" LOBBY_AT(77, 62, 72, 11) LOBBY_FONT
    "}\n"
    " weaponsstatictext {\n" LOBBY_AT(77, 74, 72, 11) LOBBY_FONT "}\n"
                                                                 " conditionsstatictext {\n" LOBBY_AT(77, 86, 72, 11)
                                                                     LOBBY_FONT
    "}\n"
    " briefingstatictext {\n" LOBBY_AT(77, 98, 72, 11) LOBBY_FONT "}\n"
                                                                  " gamenametextfield {\n" LOBBY_AT(77, 110, 72, 11)
                                                                      LOBBY_FONT
    " bool editabletext TRUE\n"
    "}\n"
    " threattextfield {\n" LOBBY_AT(152, 14, 72, 11) LOBBY_FONT " bool editabletext TRUE\n"
                                                                "}\n"
                                                                " scoretextfield {\n" LOBBY_AT(152, 26, 72, 11)
                                                                    LOBBY_FONT
    " bool editabletext TRUE\n"
    "}\n"
    " passwordtextfield {\n" LOBBY_AT(152, 38, 72, 11) LOBBY_FONT " bool editabletext TRUE\n"
                                                                  "}\n"
                                                                  " playersrangerbutton {\n" LOBBY_AT(152, 50, 72, 11)
                                                                      LOBBY_FONT
    " int minval 0\n int maxval 10\n int val 8\n" LOBBY_COLOR "}\n"
    " timerangerbutton {\n" LOBBY_AT(152, 62, 72, 11) LOBBY_FONT
    " int minval 0\n int maxval 60\n int val 0\n" LOBBY_COLOR "}\n"
    " killrangerbutton {\n" LOBBY_AT(152, 74, 72, 11) LOBBY_FONT
    " int minval 0\n int maxval 50\n int val 0\n" LOBBY_COLOR "}\n"
    " livesrangerbutton {\n" LOBBY_AT(152, 86, 72, 11) LOBBY_FONT
    " int minval 0\n int maxval 10\n int val 0\n" LOBBY_COLOR "}\n"
    " stockrangerbutton {\n" LOBBY_AT(152, 98, 72, 11) LOBBY_FONT
    " int minval 0\n int maxval 1\n int val 1\n" LOBBY_COLOR "}\n"
    " friendlyfirerangerbutton {\n" LOBBY_AT(152, 110, 72, 11) LOBBY_FONT
    " int minval 0\n int maxval 1\n int val 0\n" LOBBY_COLOR "}\n"
    " launchrangerbutton {\n" LOBBY_AT(227, 14, 72, 11) LOBBY_FONT
    " int minval 0\n int maxval 1\n int val 0\n" LOBBY_COLOR "}\n"
    " difficultyranger {\n" LOBBY_AT(227, 26, 72, 11) LOBBY_FONT " int minval 0\n int maxval 2\n"
                                                                 "}\n"
                                                                 " mapdropdown {\n" LOBBY_AT(227, 38, 72, 11) LOBBY_FONT
    "  item {\n" LOBBY_AT(0, 0, 70, 11) LOBBY_FONT "  }\n"
                                                   "}\n"
                                                   " typedropdown {\n" LOBBY_AT(227, 50, 72, 11) LOBBY_FONT
    "  item {\n" LOBBY_AT(0, 0, 70, 11) LOBBY_FONT
    "  }\n"
    "  window {\n" LOBBY_AT(0, 11, 72, 55) "   listbox {\n" LOBBY_AT(0, 0, 72, 55) LOBBY_FONT
    "   }\n"
    "  }\n"
    "}\n"
    " conditionsdropdown {\n" LOBBY_AT(227, 62, 72, 11) LOBBY_FONT "  item {\n" LOBBY_AT(0, 0, 70, 11) LOBBY_FONT
    "  }\n"
    "}\n"
    " weaponslistbox {\n" LOBBY_AT(227, 74, 72, 70) LOBBY_FONT " int itemheight 11\n  item {\n" LOBBY_AT(0, 0, 70, 11)
        LOBBY_FONT "  }\n"
                   "}\n"
                   " briefingtextbox {\n" LOBBY_AT(2, 130, 140, 40) LOBBY_FONT
    "}\n"
    " okbutton {\n" LOBBY_AT(2, 175, 60, 22) LOBBY_FONT LOBBY_COLOR " }\n"
                                                                    " cancelbutton {\n" LOBBY_AT(70, 175, 60, 22)
                                                                        LOBBY_FONT LOBBY_COLOR
    " }\n"
    "}\n"
    "launchcreatewindow {\n" LOBBY_AT(0, 0, 300, 200) " titlestatictext {\n" LOBBY_AT(2, 2, 100, 12) LOBBY_FONT
    " string text \"Launch\"\n"
    "}\n"
    " chatbox {\n" LOBBY_AT(2, 120, 180, 62) LOBBY_FONT
    " int itemheight 12\n"
    "  systemmessage {\n" LOBBY_FONT "  string text \"***\"\n  }\n"
    "  errormessage {\n" LOBBY_FONT "  string text \"!!!\"\n  }\n"
    "  chatmessage {\n" LOBBY_FONT "  string text \"someone\"\n  }\n"
    "  whispermessage {\n" LOBBY_FONT "  string text \"\"\n  }\n"
    "  teammessage {\n" LOBBY_FONT "  string text \"\"\n  }\n"
    "  inputfield {\n" LOBBY_AT(0, 48, 180, 14) LOBBY_FONT " bool editabletext TRUE\n  }\n }\n"
                                                           " chattypestatictext {\n" LOBBY_AT(2, 184, 40, 14) LOBBY_FONT
    "}\n"
    " chattypedropdown {\n" LOBBY_AT(44, 184, 60, 14) LOBBY_FONT "  public {\n" LOBBY_AT(0, 0, 58, 12) LOBBY_FONT
    "  string text \"Everyone\"\n"
    "  }\n"
    "  team {\n" LOBBY_AT(0, 0, 58, 12) LOBBY_FONT "  string text \"Team\"\n"
                                                   "  }\n"
                                                   "}\n"
                                                   " setupbutton {\n" LOBBY_AT(110, 2, 40, 14) LOBBY_FONT LOBBY_COLOR
    "}\n"
    " statsbutton {\n" LOBBY_AT(155, 2, 40, 14) LOBBY_FONT LOBBY_COLOR "}\n"
                                                                       " gamenamestatictext {\n" LOBBY_AT(2, 16, 30, 12)
                                                                           LOBBY_FONT
    "}\n"
    " gamenametextfield {\n" LOBBY_AT(34, 16, 80, 12) LOBBY_FONT " bool editabletext FALSE\n"
                                                                 "}\n"
                                                                 " playersstatictext {\n" LOBBY_AT(2, 30, 60, 12)
                                                                     LOBBY_FONT
    "}\n"
    " playerslistbox {\n" LOBBY_AT(2, 44, 180, 72) LOBBY_FONT " int itemheight 12\n"
                                                              "  item {\n" LOBBY_AT(0, 0, 36, 12) LOBBY_FONT
    "  }\n"
    "}\n"
    " teamplayerslistbox {\n" LOBBY_AT(2, 44, 180, 72) LOBBY_FONT " int itemheight 12\n"
                                                                  "  item {\n" LOBBY_AT(0, 0, 36, 12) LOBBY_FONT
    "  }\n"
    "}\n"
    " chassisstatictext {\n" LOBBY_AT(190, 16, 50, 12) LOBBY_FONT
    "}\n"
    " chassisdropdown {\n" LOBBY_AT(240, 16, 58, 12) LOBBY_FONT "  item {\n" LOBBY_AT(0, 0, 56, 12) LOBBY_FONT
    "  }\n"
    "}\n"
    " variantstatictext {\n" LOBBY_AT(190, 30, 50, 12) LOBBY_FONT
    "}\n"
    " variantdropdown {\n" LOBBY_AT(240, 30, 58, 12) LOBBY_FONT "  item {\n" LOBBY_AT(0, 0, 56, 12) LOBBY_FONT
    "  }\n"
    "}\n"
    " gearlabbutton {\n" LOBBY_AT(190, 44, 108, 14) LOBBY_FONT LOBBY_COLOR
    "}\n"
    " teamstatictext {\n" LOBBY_AT(190, 60, 50, 12) LOBBY_FONT "}\n"
                                                               " teamdropdown {\n" LOBBY_AT(240, 60, 58, 12) LOBBY_FONT
    "  one {\n" LOBBY_AT(0, 0, 56, 12) LOBBY_FONT "  string text \"One\"\n"
                                                  "  }\n"
                                                  "  two {\n" LOBBY_AT(0, 0, 56, 12) LOBBY_FONT
    "  string text \"Two\"\n"
    "  }\n"
    "}\n"
    " cammostatictext {\n" LOBBY_AT(190, 74, 50, 12) LOBBY_FONT
    "}\n"
    " cammodropdown {\n" LOBBY_AT(240, 74, 58, 12) LOBBY_FONT "  item {\n" LOBBY_AT(0, 0, 56, 12) LOBBY_FONT
    "  }\n"
    "}\n"
    " mythreatstatictext {\n" LOBBY_AT(190, 88, 50, 12) LOBBY_FONT "}\n"
                                                                   " mythreattextfield {\n" LOBBY_AT(240, 88, 58, 12)
                                                                       LOBBY_FONT
    " bool editabletext FALSE\n"
    "}\n"
    " threatstatictext {\n" LOBBY_AT(190, 102, 50, 12) LOBBY_FONT "}\n"
                                                                  " threattextfield {\n" LOBBY_AT(240, 102, 58, 12)
                                                                      LOBBY_FONT
    " bool editabletext FALSE\n"
    "}\n"
    " okbutton {\n" LOBBY_AT(190, 170, 50, 20) LOBBY_FONT LOBBY_COLOR "}\n"
                                                                      " cancelbutton {\n" LOBBY_AT(245, 170, 50, 20)
                                                                          LOBBY_FONT LOBBY_COLOR
    "}\n"
    "}\n"
    "entergamedialogboxwindow {\n" LOBBY_AT(0, 0, 60, 25) " button0 {\n" LOBBY_AT(2, 2, 56, 20) LOBBY_FONT LOBBY_COLOR
    " }\n"
    "}\n"
    "gplayercmddialogboxwindow {\n" LOBBY_AT(0, 0, 60, 46) " button0 {\n" LOBBY_AT(2, 2, 56, 20) LOBBY_FONT LOBBY_COLOR
    " }\n"
    " button1 {\n" LOBBY_AT(2, 23, 56, 20) LOBBY_FONT LOBBY_COLOR
    " }\n"
    "}\n"
    "playercaptaincmddialogboxwindow {\n" LOBBY_AT(0, 0, 60, 67) " button0 {\n" LOBBY_AT(2, 2, 56, 20)
        LOBBY_FONT LOBBY_COLOR " }\n"
                               " button1 {\n" LOBBY_AT(2, 23, 56, 20) LOBBY_FONT LOBBY_COLOR
    " }\n"
    " button2 {\n" LOBBY_AT(2, 44, 56, 20) LOBBY_FONT LOBBY_COLOR
    " }\n"
    "}\n"
    "playerhostcmddialogboxwindow {\n" LOBBY_AT(0, 0, 60, 88) " button0 {\n" LOBBY_AT(2, 2, 56, 20)
        LOBBY_FONT LOBBY_COLOR " }\n"
                               " button1 {\n" LOBBY_AT(2, 23, 56, 20) LOBBY_FONT LOBBY_COLOR
    " }\n"
    " button2 {\n" LOBBY_AT(2, 44, 56, 20) LOBBY_FONT LOBBY_COLOR " }\n"
                                                                  " button3 {\n" LOBBY_AT(2, 65, 56, 20)
                                                                      LOBBY_FONT LOBBY_COLOR
    " }\n"
    "}\n"
    "invalidweaponsmsgdialogboxwindow {\n" LOBBY_AT(0, 0, 60, 46) " button0 {\n" LOBBY_AT(2, 2, 56, 20)
        LOBBY_FONT LOBBY_COLOR " }\n"
                               " button1 {\n" LOBBY_AT(2, 23, 56, 20) LOBBY_FONT LOBBY_COLOR
    " }\n"
    "}\n"
    "cammo {\n names {\n int numstrings 3\n string string0 \"Forest\"\n string string1 \"Desert\"\n string string2 "
    "\"Snow\"\n }\n"
    " files {\n int numstrings 3\n string string0 \"forest.tga\"\n string string1 \"desert.tga\"\n string string2 "
    "\"snow.tga\"\n }\n}\n";
