#pragma once
// Reference-counted objects: Resource is the counted base of shell files, of
// the null object and of the callers' streams; fpp is the counted handle that
// holds one. Counts are atomic, so handles may be copied and released on any
// thread. A failed open hands out the shared null object nil, which is never
// deleted; callers compare the handle with &nil before using it.

#include <atomic>

#include "com/LmComApi.h"

struct Resource {
    Resource() = default;
    Resource(const Resource&) = delete;
    Resource& operator=(const Resource&) = delete;
    virtual ~Resource() = default;

    std::atomic<int> refs{0};
};

struct fictive_null : Resource {
    fictive_null() { refs = 1; }
};

extern LMCOM_API fictive_null nil;

template <class T>
class fpp {
public:
    fpp() : fpp(&nil) {}
    explicit fpp(Resource* object) : m_object(object) { acquire(); }
    fpp(const fpp& other) : m_object(other.m_object) { acquire(); }
    fpp& operator=(const fpp& other) {
        fpp copy(other);
        Resource* mine = m_object;
        m_object = copy.m_object;
        copy.m_object = mine;
        return *this;
    }
    ~fpp() { release(); }

    T* operator->() const { return static_cast<T*>(m_object); }
    T& operator*() const { return *static_cast<T*>(m_object); }
    Resource* get() const { return m_object; }

    friend bool operator==(const fpp& handle, const Resource* object) { return handle.m_object == object; }
    friend bool operator!=(const fpp& handle, const Resource* object) { return handle.m_object != object; }

private:
    void acquire() {
        if (m_object)
            m_object->refs.fetch_add(1, std::memory_order_relaxed);
    }
    void release() {
        if (m_object && m_object->refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete m_object;
    }

    Resource* m_object;
};
