#pragma once
// The slot of a process-wide service that callers and tests may replace. The
// service derives from ProcessWide<itself> and answers its default in Get
// while nothing is set. Set puts an object in place (null returns to the
// default); Scoped does so for its own lifetime and then puts back what was
// set before.

template <class T> class ProcessWide {
public:
    static void Set(T* object) { s_current = object; }

    class Scoped {
    public:
        explicit Scoped(T& object) : m_previous(s_current) { s_current = &object; }
        ~Scoped() { s_current = m_previous; }
        Scoped(const Scoped&) = delete;
        Scoped& operator=(const Scoped&) = delete;

    private:
        T* m_previous;
    };

protected:
    // The object set, or null while the default serves.
    static T* Current() { return s_current; }

private:
    static inline T* s_current = nullptr;
};
