#pragma once
// The place of one hook: the implementation an upper layer or a test
// installed, or a do-nothing default while none is (or after null).

template <class Hook>
class HookSlot {
public:
    Hook& Get() { return *m_current; }
    void Set(Hook* hook) { m_current = hook ? hook : &m_default; }

private:
    Hook m_default;
    Hook* m_current = &m_default;
};
