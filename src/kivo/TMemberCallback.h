// A member function without arguments bound to its object, with a keeper that
// either holds a reference to the object (owned) or only points at it (frail).
// It is the procedure of a thread started with createThread.
#pragma once

#include "kivo/IBase.h"
#include "kivo/PFrail.h"

#include <cstring>

namespace kivo {

class TMemberCallback {
public:
    TMemberCallback() : m_object(nullptr), m_invoke(nullptr), m_function() {}

    // owned: the callback keeps the object alive; frail: the creator must.
    template <class T>
    TMemberCallback(T* object, void (T::*function)(), bool owned)
        : m_keeper(object, owned), m_object(object), m_invoke(&invoke<T>), m_function() {
        static_assert(sizeof(function) <= sizeof(m_function), "member function pointer too large");
        std::memcpy(m_function, &function, sizeof(function));
    }

    // Calls the function on its object; an empty callback does nothing.
    void operator()() const {
        if (m_invoke)
            m_invoke(m_object, m_function);
    }

    IBase* getObject() const { return m_keeper.get(); }
    bool isOwned() const { return m_keeper.isOwned(); }

private:
    // The member function is kept as bytes so that one callback type serves
    // every class; invoke<T> restores it with the type it was stored with.
    typedef void (*Invoke)(void* object, const unsigned char* function);

    template <class T>
    static void invoke(void* object, const unsigned char* function) {
        void (T::*member)();
        std::memcpy(&member, function, sizeof(member));
        (static_cast<T*>(object)->*member)();
    }

    PFrail<IBase> m_keeper;
    void* m_object;
    Invoke m_invoke;
    alignas(void*) unsigned char m_function[4 * sizeof(void*)];
};

} // namespace kivo
