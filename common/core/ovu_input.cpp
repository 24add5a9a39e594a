/*
 * Keeps the state common to the input devices and gives default answers: polling and acquiring
 * succeed without touching hardware, with the acquired flag as the one effect. Keys can be added
 * once MakeKeyList has made the list; before that AddKey refuses them.
 */
#include "common/core/ovu_input.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace {

// The first 50 characters of the description are cleared at construction.
const size_t kClearedDescription = 50;

}  // namespace

ovu_Input::ovu_Input() : m_acquired(0), m_description(), m_keyList(nullptr)
{
    std::memset(m_description, 0, kClearedDescription);
}

ovu_Input::ovu_Input(OVU_ERRCODE *err) : ovu_Input()
{
    if (err)
        *err = OVU_ERRCODE_SUCCESS;
}

ovu_Input::~ovu_Input()
{
    delete m_keyList;
    m_keyList = nullptr;
    // A virtual call in a destructor reaches this class's own version, so a device's override of
    // Unacquire does not run here.
    Unacquire();
}

OVU_ERRCODE ovu_Input::GetInput()
{
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_Input::ReactToInput()
{
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_Input::Acquire()
{
    m_acquired = 1;
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_Input::Unacquire()
{
    m_acquired = 0;
    return OVU_ERRCODE_SUCCESS;
}

void ovu_Input::SetDeviceDescription(const char *text)
{
    std::snprintf(m_description, sizeof m_description, "%s", text ? text : "");
}

bool ovu_Input::MakeKeyList()
{
    if (!m_keyList)
        m_keyList = new (std::nothrow) tech_WLList<astring>(kKeyListBlockSize);
    return m_keyList != nullptr;
}

bool ovu_Input::AddKey(const astring &name)
{
    return m_keyList && m_keyList->AddTail(name) != nullptr;
}
