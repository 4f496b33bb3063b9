// Transfers cut off midway: a server on loopback that stops answering part-way through (after
// half the body, after the headers, inside the headers, with a reset) and what the promotion
// panel makes of it: the list falls back to the built-in icons, a picture's slot stays empty.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "IconAd.h"
#include "IconAdOne.h"
#include "OffscreenRun.h"
#include "Settings.h"
#include "cutting_server.h"
#include "engine/Director.h"
#include "engine/Http.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "scene_support.h"

using namespace eng;
using cuttest::Cut;
using cuttest::CuttingServer;

namespace {

constexpr const char* kListPath = "/icon/txt/list_android.txt";

std::string resourceBytes(const std::string& file) {
    std::ifstream in(std::string(BLAZE_TEST_RESOURCES) + "/Retina/" + file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class CutTransfers : public ::testing::Test {
protected:
    void SetUp() override {
        savedOrigin_ = Settings::iconServerOrigin;
        Settings::iconServerOrigin = server_.url("");
        HttpLimits limits;
        limits.connectTimeoutMs = 2000;
        limits.totalTimeoutMs = 5000;
        HttpClient::getInstance()->setLimits(limits);
        run_ = std::make_unique<OffscreenRun>();
        run_->launch();
        run_->step(1);
        picture_ = resourceBytes("kite2.png");
        ASSERT_GT(picture_.size(), 100u);
    }
    void TearDown() override {
        run_.reset();
        HttpClient::getInstance()->setLimits(HttpLimits());
        Settings::iconServerOrigin = savedOrigin_;
    }

    // A new panel in the running scene, as the title makes it, with every transfer finished.
    IconAd* panel() {
        IconAd* p = IconAd::create();
        EXPECT_NE(p, nullptr);
        Director::getInstance()->getRunningScene()->addChild(p, 100);
        srand48(1);
        p->showIcon();
        HttpClient::getInstance()->waitAll();
        run_->step(1);
        return p;
    }
    static std::vector<IconAdOne*> icons(IconAd* p) {
        std::vector<IconAdOne*> out;
        for (Node* c : p->getChildren())
            if (auto* i = dynamic_cast<IconAdOne*>(c)) out.push_back(i);
        return out;
    }
    // A list of four complete entries whose pictures are at /pic/<id>.png.
    std::string list() const {
        std::string text;
        for (const char* id : {"aa", "bb", "cc", "dd"})
            text += std::string(id) + " " + server_.url(std::string("/pic/") + id + ".png") +
                    " https://example.com/" + id + " title-" + id + " 0 1\n";
        return text;
    }

    CuttingServer server_;
    std::unique_ptr<OffscreenRun> run_;
    std::string picture_, savedOrigin_;
};

struct CutCase {
    const char* name;
    Cut cut;
};

const CutCase kCuts[] = {
    {"half the body", Cut::HalfBody},
    {"headers only", Cut::HeadersOnly},
    {"inside the headers", Cut::InsideHeaders},
    {"half a chunked body", Cut::HalfChunk},
    {"a reset after half the body", Cut::ResetHalfBody},
};

TEST_F(CutTransfers, ACutTransferFailsAndKeepsNoBytes) {
    struct Result {
        bool done = false, succeed = true;
        std::size_t bytes = 1;
    };
    for (const CutCase& c : kCuts) {
        SCOPED_TRACE(c.name);
        server_.serve("/cut", picture_, c.cut);
        auto result = std::make_shared<Result>();
        auto* request = new HttpRequest();
        request->setUrl(server_.url("/cut"));
        request->setResponseCallback(nullptr, [result](HttpClient*, HttpResponse* r) {
            result->done = true;
            result->succeed = r->isSucceed();
            result->bytes = r->getResponseData()->size();
        });
        HttpClient::getInstance()->send(request);
        request->release();
        HttpClient::getInstance()->waitAll();
        EXPECT_TRUE(result->done);
        EXPECT_FALSE(result->succeed);
        EXPECT_EQ(result->bytes, 0u);
    }
}

TEST_F(CutTransfers, ACutListShowsTheBuiltInIcons) {
    for (const CutCase& c : kCuts) {
        SCOPED_TRACE(c.name);
        server_.serve(kListPath, list(), c.cut);
        run_->clearTrace();
        IconAd* p = panel();
        EXPECT_TRUE(run_->traced("IconAd: 通信エラー"));
        EXPECT_TRUE(icons(p).empty());
        const auto items = scenetest::all<MenuItemSprite>(p);
        ASSERT_EQ(items.size(), 4u);
        EXPECT_EQ(scenetest::pictureOf(items[0]), "kite2.png");
        EXPECT_EQ(scenetest::all<Label>(p).size(), 4u);
        p->removeFromParent();
    }
}

TEST_F(CutTransfers, ACutPictureLeavesItsSlotEmptyAndTheOthersShow) {
    server_.serve(kListPath, list(), Cut::None);
    for (const CutCase& c : kCuts) {
        SCOPED_TRACE(c.name);
        server_.serve("/pic/aa.png", picture_, c.cut);
        for (const char* id : {"bb", "cc", "dd"}) server_.serve(std::string("/pic/") + id + ".png", picture_, Cut::None);
        IconAd* p = panel();
        const auto shown = icons(p);
        ASSERT_EQ(shown.size(), 4u);
        for (IconAdOne* icon : shown) {
            if (icon->getTitle() == "title-aa") {
                EXPECT_TRUE(icon->getChildren().empty()) << "the cut picture's slot is not empty";
            } else {
                EXPECT_EQ(scenetest::all<MenuItemSprite>(icon).size(), 1u) << icon->getTitle();
                EXPECT_EQ(scenetest::all<Label>(icon).size(), 1u) << icon->getTitle();
            }
        }
        p->removeFromParent();
    }
}

// Without a length or chunks, the end of the connection is the end of the body: a cut there
// cannot be told from a short answer. The list is then read as far as it arrived, which stops
// at the cut line; a picture cut that way does not decode and its slot stays empty.
TEST_F(CutTransfers, AnUnsizedAnswerCutShortIsReadAsFarAsItCame) {
    std::string text = list();
    // Half of the body ends inside the third line's picture address.
    const std::size_t third = text.find("cc ");
    ASSERT_NE(third, std::string::npos);
    const std::size_t padded = 2 * third + 40;  // half of it lands 20 bytes into that line
    ASSERT_GT(padded, text.size());
    text += std::string(padded - text.size(), '#');
    ASSERT_GT(text.size() / 2, third + 3);
    ASSERT_LT(text.size() / 2, text.find(' ', third + 3));
    server_.serve(kListPath, text, Cut::UnsizedHalf);
    for (const char* id : {"aa", "bb", "cc", "dd"}) server_.serve(std::string("/pic/") + id + ".png", picture_, Cut::None);
    run_->clearTrace();
    IconAd* p = panel();
    EXPECT_FALSE(run_->traced("IconAd: 通信エラー"));
    for (IconAdOne* icon : icons(p)) {
        EXPECT_TRUE(icon->getTitle() == "title-aa" || icon->getTitle() == "title-bb") << icon->getTitle();
    }
    EXPECT_FALSE(icons(p).empty());
    p->removeFromParent();

    server_.serve(kListPath, list(), Cut::None);
    server_.serve("/pic/aa.png", picture_, Cut::UnsizedHalf);
    p = panel();
    bool sawCut = false;
    for (IconAdOne* icon : icons(p)) {
        if (icon->getTitle() != "title-aa") continue;
        sawCut = true;
        EXPECT_TRUE(icon->getChildren().empty());
    }
    EXPECT_TRUE(sawCut);
    p->removeFromParent();
}

}  // namespace
