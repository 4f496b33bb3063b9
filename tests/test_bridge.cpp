// The game's bridge calls through the engine's JNI utility, on a backend that records every
// step: method look-up, new strings, the call, and the local references given back.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Constants.h"
#include "NativeBridge.h"
#include "engine/Bridge.h"
#include "engine/Trace.h"

using namespace eng;

namespace {

// Answers the JNI look-ups and appends one text line to the log for each call it gets, so a test
// compares the order of steps as plain strings. The log is borrowed and must outlive the backend.
class RecordingBackend : public BridgeBackend {
public:
    explicit RecordingBackend(std::vector<std::string>* log, std::string missing)
        : log_(log), missing_(std::move(missing)) {}
    bool getStaticMethodInfo(JniMethodInfo& info, const char* classPath, const char* method,
                             const char* signature) override {
        log_->push_back(std::string("find ") + classPath + " " + method + " " + signature);
        // The look-up is already logged here, so a failed one still leaves its find line. The info
        // is left unfilled.
        if (missing_ == method) return false;
        info.env = this;
        // The address of one private byte stands for both class and method. It is never read, only
        // compared in deleteLocalRef.
        info.classID = &classToken_;
        info.methodID = &classToken_;
        return true;
    }
    void* newStringUTF(JniMethodInfo&, const char* utf8) override {
        // Each string has its own allocation, so the pointer handed out stays valid when the
        // vector grows. The strings live as long as the backend, which lets deleteLocalRef still
        // read their text.
        strings_.push_back(std::make_unique<std::string>(utf8));
        log_->push_back("new " + *strings_.back());
        return strings_.back().get();
    }
    void callStaticVoidMethod(JniMethodInfo&, const std::vector<void*>& args) override {
        std::string line = "call";
        // The arguments must be pointers from newStringUTF, or this cast is invalid. Without
        // arguments the line is just "call".
        for (void* a : args) line += " " + *static_cast<std::string*>(a);
        log_->push_back(line);
    }
    void deleteLocalRef(JniMethodInfo&, void* ref) override {
        // The class token has to be told apart before the cast, because it does not point to a
        // string.
        log_->push_back(ref == &classToken_ ? "delete class" : "delete " + *static_cast<std::string*>(ref));
    }

private:
    std::vector<std::string>* log_;
    std::string missing_;
    char classToken_ = 0;
    std::vector<std::unique_ptr<std::string>> strings_;
};

class NativeBridgeTest : public ::testing::Test {
protected:
    // Ownership of the backend passes to JniHelper, while the steps stay in the fixture.
    void use(const std::string& missingMethod) {
        JniHelper::setBackend(std::make_unique<RecordingBackend>(&steps_, missingMethod));
    }
    void SetUp() override {
        Trace::get().setSink([this](const std::string& l) { trace_.push_back(l); });
    }
    // The backend points to steps_ and the sink captures this. Both are held globally, so they are
    // removed before the fixture is destroyed.
    void TearDown() override {
        JniHelper::setBackend(nullptr);
        Trace::get().setSink(nullptr);
    }
    std::vector<std::string> steps_, trace_;
};

const std::string kClass = NativeBridge::ACTIVITY_CLASS;

// One bridge call with its complete expected log and its single trace line. The call is a plain
// function pointer, so the lambdas in the table cannot capture anything.
struct CallCase {
    const char* name;
    void (*call)();
    std::vector<std::string> steps;
    std::string trace;
};

TEST_F(NativeBridgeTest, EachCallLooksUpCallsAndGivesBackItsReferencesInOrder) {
    // In the expected steps the strings are given back in the order they were made, and the class
    // reference comes last.
    const std::vector<CallCase> cases = {
        {"browser", [] { NativeBridge::showBrowser("https://store.example.com/x?id=1"); },
         {"find " + kClass + " showBrowser (Ljava/lang/String;)V", "new https://store.example.com/x?id=1",
          "call https://store.example.com/x?id=1", "delete https://store.example.com/x?id=1", "delete class"},
         R"({"frame":0,"type":"bridge","method":"showBrowser","args":["https://store.example.com/x?id=1"]})"},
        {"show", [] { NativeBridge::showAll(); },
         {"find " + kClass + " showAllJNI ()V", "call", "delete class"},
         R"({"frame":0,"type":"bridge","method":"showAllJNI","args":[]})"},
        {"hide", [] { NativeBridge::hideAll(); },
         {"find " + kClass + " hideAllJNI ()V", "call", "delete class"},
         R"({"frame":0,"type":"bridge","method":"hideAllJNI","args":[]})"},
        {"share", [] { NativeBridge::btnTweete("text", "Retina/twitter_clear.png"); },
         {"find " + kClass + " btnTweete (Ljava/lang/String;Ljava/lang/String;)V", "new text",
          "new Retina/twitter_clear.png", "call text Retina/twitter_clear.png", "delete text",
          "delete Retina/twitter_clear.png", "delete class"},
         R"({"frame":0,"type":"bridge","method":"btnTweete","args":["text","Retina/twitter_clear.png"]})"},
    };
    for (const CallCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new backend and emptied logs for each case keep the steps of the previous call out of
        // the comparison.
        use("");
        steps_.clear();
        trace_.clear();
        c.call();
        EXPECT_EQ(steps_, c.steps);
        // The whole list is compared, so a second trace line from the same call would fail too.
        EXPECT_EQ(trace_, std::vector<std::string>{c.trace});
    }
}

TEST_F(NativeBridgeTest, AMissingMethodMakesNoStringsAndNoCall) {
    use("showAllJNI");
    NativeBridge::showAll();
    // A failed look-up gives no class reference, so "delete class" must be absent as well.
    EXPECT_EQ(steps_, std::vector<std::string>{"find " + kClass + " showAllJNI ()V"});
    // The attempt is still in the trace, so a script can see the game asked for it.
    ASSERT_EQ(trace_.size(), 1u);
    EXPECT_NE(trace_[0].find("\"method\":\"showAllJNI\""), std::string::npos);
}

TEST_F(NativeBridgeTest, WithoutABackendEveryCallIsANoOp) {
    JniHelper::setBackend(nullptr);
    NativeBridge::btnTweete(SHARE_TEXT_TITLE, "Retina/twitter_title.png");
    // A null address must be accepted too. It still leaves a trace line, which makes two with the
    // share above.
    NativeBridge::showBrowser(nullptr);
    EXPECT_TRUE(steps_.empty());
    EXPECT_EQ(trace_.size(), 2u);
}

}  // namespace
