#include "MyListener.h"

#include "GameLayer.h"
#include "Haikei.h"

namespace {
// The course of the current game scene, if it is the one whose world reports the contact.
Haikei* courseOf(b2Contact* contact) {
    GameLayer* layer = GameLayer::getInstance();
    Haikei* course = layer ? layer->getHaikei() : nullptr;
    if (!course || course->getWorld() != contact->GetFixtureA()->GetBody()->GetWorld()) return nullptr;
    return course;
}
}  // namespace

void MyListener::BeginContact(b2Contact* contact) {
    if (Haikei* course = courseOf(contact)) course->beginContact(contact);
}

void MyListener::EndContact(b2Contact* contact) {
    if (Haikei* course = courseOf(contact)) course->endContact(contact);
}
