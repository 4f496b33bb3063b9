#include "GameApp.h"

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "Constants.h"
#include "DBWrapper.h"
#include "HelpLayer.h"
#include "RecordStore.h"
#include "Settings.h"
#include "TitleLayer.h"
#include "UserTable.h"
#include "Util.h"
#include "VisitUtil.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"

using namespace eng;

namespace {
const char* const kTag = "main";

constexpr float kDesignWidth = 320, kDesignHeight = 568;
constexpr float kRetinaContentScale = 2.0f;
const char* const kRetinaFolder = "Retina";
const char* const kNormalFolder = "normal";
constexpr float kFrameInterval = 1.0f / 60.0f;  // single precision, as the loop expects

// Every effect the game plays, loaded once before the first scene.
const char* const kSoundEffects[] = {SE_CURSOR, SE_CLAP,  SE_JUMP,   SE_JUMP2,  SE_POWER_SMALL,
                                     SE_POWER_LARGE, SE_DAMAGE, SE_SPRING, SE_GOAL, SE_MISS};

// The first launch (the count just made 1) opens the help scene, every later one the title.
constexpr int kFirstLaunchMaxCount = 1;
}  // namespace

GameApp::~GameApp() {}

bool GameApp::applicationDidFinishLaunching() {
    Director* director = Director::getInstance();
    if (!director->getOpenGLView()) director->setOpenGLView(GLView::create(APP_NAME));
    GLView* view = director->getOpenGLView();

    // Runs before the search paths are set, so the table script is found from the root.
    DBWrapper::getInstance()->createTable();

    view->setDesignResolutionSize(kDesignWidth, kDesignHeight, ResolutionPolicy::SHOW_ALL);

    usePictureSet(Util::isRetina());

    VisitUtil::countUp(1);

    SoundEffects* effects = SoundEffects::getInstance();
    for (const char* se : kSoundEffects) effects->preloadEffect(se);

    long seed = Settings::randomSeed >= 0 ? Settings::randomSeed : long(time(nullptr));
    srand48(seed);

    director->setAnimationInterval(kFrameInterval);

    // A file that another program holds since before the launch was made by an earlier
    // launch: the title, not the first launch's help.
    int visits = DBWrapper::fileExists() ? kFirstLaunchMaxCount + 1 : 0;
    if (UserTable* user = UserTable::create())
        if (user->isLoaded()) visits = user->getVisitCnt();
    Scene* first = visits <= kFirstLaunchMaxCount ? HelpLayer::scene() : TitleLayer::scene();
    director->runWithScene(first);
    return true;
}

void GameApp::usePictureSet(bool retina) {
    retina_ = retina;
    log(LOG_DEBUG, kTag, retina ? "-- Retina --" : "-- normal --");
    Director::getInstance()->setContentScaleFactor(retina ? kRetinaContentScale : 1.0f);
    const char* folder = retina ? kRetinaFolder : kNormalFolder;
    FileUtils* files = FileUtils::getInstance();
    files->setSearchPaths({folder});
    files->setSearchResolutionsOrder({folder});
}

void GameApp::applicationViewDidResize() {
    // The running scene keeps its pictures; the next one is made of the new set.
    const GLView* view = Director::getInstance()->getOpenGLView();
    if (!view) return;
    const bool retina = Util::isRetinaHeight(view->getOutputSize().height);
    if (retina != retina_) usePictureSet(retina);
}

void GameApp::applicationDidEnterBackground() {
    Director::getInstance()->stopAnimation();
    RecordStore::get().flush();  // the app may not come back: one more try at what waits
}

void GameApp::applicationWillEnterForeground() { Director::getInstance()->startAnimation(); }

void GameApp::initGLContextAttrs() {
    GLContextAttrs attrs;
    attrs.redBits = 8;
    attrs.greenBits = 8;
    attrs.blueBits = 8;
    attrs.alphaBits = 8;
    attrs.depthBits = 24;
    attrs.stencilBits = 8;
    GLView::setGLContextAttrs(attrs);
}

extern "C" void blaze_native_start(void*) {
    log(LOG_DEBUG, kTag, "blaze_native_start");
    // The engine's application base records the instance; it lives as long as the process.
    new GameApp();
}
