// Reference counting and the end-of-frame autorelease pool.
#include "engine/Ref.h"

#include <algorithm>

namespace eng {

namespace {
// The objects waiting for their end-of-frame release, in the order they were queued.
std::vector<Ref*>& pending() {
    static std::vector<Ref*> objects;
    return objects;
}
}  // namespace

void Ref::retain() { ++refCount_; }

void Ref::release() {
    if (refCount_ == 0) return;  // already being destroyed
    if (--refCount_ == 0) delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::add(this);
    return this;
}

Ref::~Ref() = default;

void AutoreleasePool::add(Ref* obj) {
    if (obj) pending().push_back(obj);
}

void AutoreleasePool::drain() {
    // Take the current batch first: anything autoreleased while these are released (say, by a
    // destructor) belongs to the next drain.
    std::vector<Ref*> batch;
    batch.swap(pending());
    for (Ref* obj : batch) obj->release();
}

std::size_t AutoreleasePool::size() { return pending().size(); }

bool AutoreleasePool::contains(const Ref* obj) {
    const auto& v = pending();
    return std::find(v.begin(), v.end(), obj) != v.end();
}

}  // namespace eng
