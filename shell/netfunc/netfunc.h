// The network library as the lobby includes it: the host's NETFunc (the
// library object, its records, messages and statics) and the parts of its
// interface that are built with the lobby: the owning list of records and
// the list handler that mirrors one of the library's lists (clear, store and
// remove messages turned into Insert, Delete, Change and Destroy calls).
// The handler's Handle and its destructor are the lobby's, per record type.
// UI thread only.
#pragma once

#include <list>

#include "host/net/netfunc.h"

// An owning list of records, in arrival order.
template <class T>
class NETFunc::List {
public:
    virtual ~List()
    {
        for (T *item : m_items)
            delete item;
    }
    std::list<T *> m_items;
};

// Mirrors one list of the library; a derived list box implements the four
// notifications. Handle applies the list's messages (the lobby's, per T).
template <class T>
class NETFunc::ListHandler : public NETFunc::MessageHandler, public NETFunc::List<T>, public NETFunc::Key {
public:
    ListHandler() { SetKey(); }
    bool Handle(NETFunc::Message *message) override;
    ~ListHandler() override = default;
    virtual void Insert(T *item) = 0;
    virtual void Delete(T *item) = 0;
    virtual void Change(T *item) = 0;
    virtual void Destroy() = 0;
    using NETFunc::Key::SetKey;
    void SetKey() override {}
};
