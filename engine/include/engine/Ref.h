// Intrusive reference counting with an autorelease pool drained at the end of every frame.
#pragma once
#include <cstddef>
#include <vector>

namespace eng {

/// Base of every engine object that is shared by pointer. A new object has a count of 1
/// owned by its creator; `autorelease()` hands that reference to the frame's pool, which
/// releases it when the frame ends. Whoever keeps a pointer past the frame must `retain()`.
class Ref {
public:
    void retain();
    /// Drops one reference; deletes the object when the count reaches 0.
    void release();
    /// Queues one release for the end of the current frame. Returns this.
    Ref* autorelease();
    unsigned getReferenceCount() const { return refCount_; }
    virtual ~Ref();

protected:
    Ref() = default;

private:
    unsigned refCount_ = 1;
};

/// The pool behind `Ref::autorelease`. `drain()` runs once at the end of every frame.
class AutoreleasePool {
public:
    static void add(Ref* obj);
    /// Releases every queued object once (objects queued while draining are kept for the next drain).
    static void drain();
    static std::size_t size();
    static bool contains(const Ref* obj);
};

/// A vector that retains what it holds and releases it when removed or destroyed.
template <class T>
class RefVector {
public:
    RefVector() = default;
    RefVector(const RefVector& o) : v_(o.v_) { for (T* p : v_) p->retain(); }
    RefVector& operator=(const RefVector& o) {
        if (this != &o) {
            for (T* p : o.v_) p->retain();
            clear();
            v_ = o.v_;
        }
        return *this;
    }
    ~RefVector() { clear(); }
    void pushBack(T* p) {
        p->retain();
        v_.push_back(p);
    }
    void clear() {
        std::vector<T*> old;
        old.swap(v_);
        for (T* p : old) p->release();
    }
    T* at(std::size_t i) const { return v_.at(i); }
    std::size_t size() const { return v_.size(); }
    bool empty() const { return v_.empty(); }
    bool contains(const T* p) const {
        for (T* q : v_)
            if (q == p) return true;
        return false;
    }
    typename std::vector<T*>::const_iterator begin() const { return v_.begin(); }
    typename std::vector<T*>::const_iterator end() const { return v_.end(); }

private:
    std::vector<T*> v_;
};

}  // namespace eng
