#include "shell/netshell/chat_box.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "common/core/ovu_audiomanager.h"
#include "common/core/ovu_sound.h"
#include "common/core/ovu_ui.h"
#include "common/core/ovu_uniqueid.h"
#include "common/core/ovu_window.h"
#include "common/widgets/ovu_bitmapfont.h"
#include "host/mt7_log.h"
#include "host/net/netfunc.h"
#include "ldl/ovu_ldl.h"
#include "shell/netshell/lobby_globals.h"
#include "shell/netshell/lobby_widgets.h"
#include "shell/screens/mt7_textfield.h"

ns_ChatBox *ns_ChatBox::self = nullptr;
int ns_ChatBox::refCount = 0;

namespace {

const int kNoStyle = -1;
const int kNoAction = 3;
// The text field reports Return as its action 1.
const unsigned long kReturnPressed = 1;
const char kErrorMark = 'e';
const char kBoxTextKey[] = "text";
const char kBlankLine[] = "Nothing sent: the line is blank.";

// "<block>.<part>"; empty when the block has no name.
std::string PartBlock(const char *block, const char *part)
{
    return block ? std::string(block) + "." + part : std::string();
}

// The style of the block "<block>.<part>", or null when there is none.
ovu_TextBase *MakeStyle(const char *block, const char *part)
{
    std::string name = PartBlock(block, part);
    if (name.empty() || !ns_LayoutBlock(name.c_str()))
        return nullptr;
    return new (std::nothrow) ovu_TextBase(&name[0], nullptr);
}

const char *StyleText(const ovu_TextBase *style)
{
    const char *text = style ? style->GetText() : nullptr;
    return text ? text : "";
}

}  // namespace

ns_ChatBox::ns_ChatBox(OVU_ERRCODE *err, unsigned long id, char *ldlBlock, ovu_ControlCallback callback,
                       void *cookie)
    : ovu_ImageBase(ldlBlock), ovu_TextBase(ldlBlock, kBoxTextKey), ovu_TextBox(err, id, ldlBlock, callback, cookie)
{
    if (*err != OVU_ERRCODE_SUCCESS)
        return;
    *err = InitCommonLdl(ldlBlock);
    if (*err == OVU_ERRCODE_SUCCESS) {
        m_player = nullptr;
        m_whisper = false;
    }
}

int ns_ChatBox::InitCommon()
{
    m_inputField = nullptr;
    m_systemMessage = m_errorMessage = m_chatMessage = m_whisperMessage = m_teamMessage = nullptr;
    return 0;
}

int ns_ChatBox::InitCommonLdl(char *ldlBlock)
{
    InitCommon();
    struct Style {
        ovu_TextBase *ns_ChatBox::*member;
        const char *part;
    };
    static const Style kStyles[] = {
        {&ns_ChatBox::m_systemMessage, "systemmessage"},   {&ns_ChatBox::m_errorMessage, "errormessage"},
        {&ns_ChatBox::m_chatMessage, "chatmessage"},       {&ns_ChatBox::m_whisperMessage, "whispermessage"},
        {&ns_ChatBox::m_teamMessage, "teammessage"},
    };
    for (const Style &style : kStyles) {
        this->*style.member = MakeStyle(ldlBlock, style.part);
        if (!(this->*style.member)) {
            mt7_log(MT7_LOG_ERROR, "lobby: the chat box %s has no style %s", ldlBlock ? ldlBlock : "", style.part);
            return kNoStyle;
        }
    }
    if (ovu_AudioManager *audio = g_ui ? g_ui->TheAudioManager() : nullptr) {
        const std::string soundBlock = PartBlock(ldlBlock, "errorsound");
        if (!ns_LayoutBlock(soundBlock.c_str()))
            return kNoStyle;
        ns_String sound(soundBlock.c_str());
        m_errorSound = sound.GetString() ? audio->Load(sound.GetString()) : nullptr;
    }
    for (ovu_TextBase *style : {m_errorMessage, m_systemMessage, m_chatMessage, m_whisperMessage, m_teamMessage})
        style->TextReloadFont();
    std::string fieldBlock = PartBlock(ldlBlock, "inputfield");
    if (fieldBlock.empty() || !ns_LayoutBlock(fieldBlock.c_str()))
        return 0;   // a box to read only
    OVU_ERRCODE err = OVU_ERRCODE_SUCCESS;
    m_inputField = new mt7_TextField(&err, ovu_UniqueId(), &fieldBlock[0], nullptr, nullptr);
    if (!m_inputField)
        return kNoAction;
    if (err != OVU_ERRCODE_SUCCESS)
        return err;
    AddChild(m_inputField);
    InputFieldAction *action = new InputFieldAction();
    if (!action)
        return kNoAction;
    m_inputField->SetAction(action);
    Resize(m_width, m_height);
    return 0;
}

OVU_ERRCODE ns_ChatBox::Resize(long width, long height)
{
    if (m_inputField && m_inputField->Y() > kFootRoom && m_inputField->Y() < height) {
        // Whole rows, and below the last one the room its text needs.
        const long room = m_inputField->Y() - kFootRoom;
        height = (m_itemHeight > 0 ? room / m_itemHeight * m_itemHeight : room) + kFootRoom;
    }
    return ovu_TextBox::Resize(width, height);
}

ns_ChatBox::~ns_ChatBox()
{
    if (m_inputField) {
        RemoveChild(m_inputField->Id());
        delete m_inputField->GetAction();
        delete m_inputField;
        m_inputField = nullptr;
    }
    for (ovu_TextBase **style : {&m_errorMessage, &m_systemMessage, &m_chatMessage, &m_whisperMessage, &m_teamMessage}) {
        delete *style;
        *style = nullptr;
    }
    if (m_errorSound) {
        if (ovu_AudioManager *audio = g_ui ? g_ui->TheAudioManager() : nullptr)
            audio->Unload(m_errorSound);
        m_errorSound = nullptr;
    }
}

void ns_ChatBox::Receive(NETFunc::Player *sender, char kind, char *text)
{
    if (!text)
        return;
    char line[kLineSize];
    ovu_TextBase *style = nullptr;
    if (kind == NF_CHAT_SYSTEM) {
        // The library marks an error line by the byte after the text's end.
        const bool error = text[std::strlen(text) + 1] == kErrorMark;
        style = error ? m_errorMessage : m_systemMessage;
        std::snprintf(line, sizeof line, "%s %s", StyleText(style), text);
        if (error && m_errorSound)
            m_errorSound->Play();
    } else {
        style = kind == NF_CHAT_WHISPER ? m_whisperMessage : kind == NF_CHAT_GROUP ? m_teamMessage : m_chatMessage;
        const char *name = sender ? sender->GetName() : StyleText(m_chatMessage);
        // Words travel in UTF-8 and show in Latin-1. A line break or an
        // escape in another player's words would start a line that poses as
        // someone else's, a direction control turn it round: they are
        // taken out.
        const std::string words = Text_Latin1_Of_Utf8(text);
        std::snprintf(line, sizeof line, "[%s:] %s", name, words.c_str());
        // Who whispered, never what: the words are the players' own. Every
        // window's box hears the line; the one on the screen tells the log.
        const ovu_Window *window = GetParentWindow();
        if (kind == NF_CHAT_WHISPER && window && window->GetParent() && !window->IsHidden())
            mt7_log(MT7_LOG_INFO, "lobby: a whisper from %s", name);
    }
    if (!style)
        return;
    // Names, words and the server's messages show as they are: a "<P:300>"
    // in them is text, not the box's mark-up.
    ovu_BitmapFont *font = style->GetTextFont();
    AppendPlainText(line, style->GetTextColor(), font ? font->GetBold() : 0, font ? font->GetItalic() : 0);
}

void ns_ChatBox::SendTyped(const char *typed)
{
    // What the field holds is Latin-1; the line travels in UTF-8 (an
    // accented letter takes two bytes).
    const std::string utf8 = Text_Utf8_Of_Latin1(typed);
    char text[kLineSize * 2];
    std::snprintf(text, sizeof text, "%s", utf8.c_str());
    if (m_whisper) {
        if (m_player)
            Send(m_player, text);
        return;   // a whisper to nobody goes nowhere
    }
    NETFunc::Player *me = g_netfunc ? g_netfunc->GetPlayer() : nullptr;
    if (m_group && me && me->GetGroup() != 0)
        SendGroup(text);
    else
        Send(nullptr, text);
}

void ns_ChatBox::InputFieldAction::Execute(ovu_Control *control, unsigned long action, unsigned long)
{
    auto *field = dynamic_cast<mt7_TextField *>(control);
    auto *box = field ? dynamic_cast<ns_ChatBox *>(field->GetParent()) : nullptr;
    if (action != kReturnPressed || !box)
        return;
    const char *typed = field->GetRealText();
    if (!typed)
        return;
    // A line that shows nothing is not sent: the player hears why.
    if (Text_Blank(typed)) {
        if (g_netfunc)
            g_netfunc->PushErrorMessage(kBlankLine);
        field->SetText("", 0);
        return;
    }
    box->SendTyped(typed);
    field->SetText("", 0);
}

ns_ChatBox *ns_ChatBox::Create(OVU_ERRCODE *err, unsigned long id, char *ldlBlock, ovu_ControlCallback callback,
                               void *cookie)
{
    ++refCount;
    if (self) {
        *err = ovu_Ldl::Associate(static_cast<ovu_Region *>(self), ldlBlock);   // as a region registers itself
        return self;
    }
    self = new ns_ChatBox(err, id, ldlBlock, callback, cookie);
    return self;
}

void ns_ChatBox::Destroy()
{
    if (refCount > 0 && --refCount == 0) {
        delete self;
        self = nullptr;
    }
}
