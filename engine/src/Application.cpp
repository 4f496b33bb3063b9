// The application base: records the one instance and supplies the platform's language.
#include "engine/Application.h"

#include <cstdlib>

namespace eng {

namespace {
Application* g_instance = nullptr;
}

Application::Application() { g_instance = this; }

Application::~Application() {
    if (g_instance == this) g_instance = nullptr;
}

Application* Application::getInstance() { return g_instance; }

std::string Application::getCurrentLanguageCode() const {
    // The desktop's locale: LC_ALL, LC_MESSAGES, then LANG ("ja_JP.UTF-8" gives "ja").
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        if (!v || !*v) continue;
        std::string s(v);
        if (s == "C" || s == "POSIX") break;
        std::string::size_type end = s.find_first_of("_.@");
        std::string code = s.substr(0, end);
        if (code.size() >= 2) return code;
    }
    return "en";
}

void Application::initGLContextAttrs() {}

}  // namespace eng
