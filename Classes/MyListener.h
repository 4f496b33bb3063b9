// The physics world's contact listener: hands the beginning and end of every touch between
// two bodies to the course world of the running game scene.
#pragma once
#include <box2d/box2d.h>

class MyListener : public b2ContactListener {
public:
    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;
};
