// The application base: records the one instance.
#include "engine/Application.h"

namespace eng {

namespace {
Application* g_instance = nullptr;
}

Application::Application() { g_instance = this; }

Application::~Application() {
    if (g_instance == this) g_instance = nullptr;
}

Application* Application::getInstance() { return g_instance; }

void Application::initGLContextAttrs() {}

}  // namespace eng
