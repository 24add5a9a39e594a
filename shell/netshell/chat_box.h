// ns_ChatBox: the lobby's chat. A scrolling text box that shows one line per
// chat, system or error line, each in the style (colour, bold, italic and
// prefix) of its kind, with an input line under it from which the player
// talks to everyone, to his team or to one player. It is also the network
// library's chat handler: the library hands it every chat line of the
// messages a window pumps (Receive), and the box sends typed lines through
// the library. Its owner window sets the whisper and group modes and the
// whisper's target (a player the box does not own). The box owns its styles,
// its input field and that field's action. UI thread only.
#pragma once

#include <cstddef>

#include "common/core/ovu_action.h"
#include "common/widgets/ovu_textbox.h"
#include "shell/netfunc/netfunc.h"

class mt7_TextField;
class ovu_Sound;

class ns_ChatBox : public ovu_TextBox, public NETFunc::Chat {
public:
    // A line is composed in this many bytes, terminator included; a longer
    // one is cut.
    static const size_t kLineSize = 256;

    ns_ChatBox(OVU_ERRCODE *err, unsigned long id, char *ldlBlock, ovu_ControlCallback callback, void *cookie);
    ~ns_ChatBox() override;
    ns_ChatBox(const ns_ChatBox &) = delete;
    ns_ChatBox &operator=(const ns_ChatBox &) = delete;

    // The styles, the error sound and the input field from the blocks
    // "<block>.systemmessage" and the like: 0; -1 for a missing style (or,
    // with audio, a missing "<block>.errorsound"); 3 when the field's action
    // cannot be made; else the field's own error.
    int InitCommonLdl(char *ldlBlock);
    int InitCommon();
    int CreateComponents() { return 0; }

    // The lines take the box down to its input field, which is the box's
    // last row: a line never lies under the field. Below the last whole row
    // the box keeps kFootRoom pixels, since a line's text sits a few pixels
    // below its row's top and would reach the box's lower rim.
    OVU_ERRCODE Resize(long width, long height) override;
    static constexpr long kFootRoom = 12;

    // A line from the library: the text's terminator is followed by one more
    // byte, 'e' on an error line (kind 's').
    void Receive(NETFunc::Player *sender, char kind, char *text) override;

    mt7_TextField *GetInputField() const { return m_inputField; }
    NETFunc::Player *GetPlayer() const { return m_player; }
    void SetPlayer(NETFunc::Player *player) { m_player = player; }
    bool IsWhisper() const { return m_whisper; }
    void SetWhisper(bool on) { m_whisper = on; }
    bool IsGroup() const { return m_group; }
    void SetGroup(bool on) { m_group = on; }

    // One box shared by whoever asks: counted, deleted with the last Destroy.
    static ns_ChatBox *Create(OVU_ERRCODE *err, unsigned long id, char *ldlBlock, ovu_ControlCallback callback,
                              void *cookie);
    static void Destroy();
    static ns_ChatBox *self;
    static int refCount;

    // The input field's Return: the typed line goes out by the box's modes.
    class InputFieldAction : public ovu_Action {
    public:
        void Execute(ovu_Control *control, unsigned long action, unsigned long data) override;
    };

private:
    void SendTyped(const char *text);

    NETFunc::Player *m_player = nullptr;
    bool m_whisper = false;
    bool m_group = false;
    ovu_TextBase *m_systemMessage = nullptr;
    ovu_TextBase *m_errorMessage = nullptr;
    ovu_TextBase *m_chatMessage = nullptr;
    ovu_TextBase *m_whisperMessage = nullptr;
    ovu_TextBase *m_teamMessage = nullptr;
    ovu_Sound *m_errorSound = nullptr;
    mt7_TextField *m_inputField = nullptr;
};
