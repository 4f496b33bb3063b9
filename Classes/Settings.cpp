/*
 * Holds the deployment values as changeable statics, with the host, developer id and icon origin
 * starting from macros that a build may define beforehand.
 */
#include "Settings.h"

#ifndef BLAZE_STORE_HOST
#define BLAZE_STORE_HOST "store.example.com"
#endif
#ifndef BLAZE_DEVELOPER_ID
#define BLAZE_DEVELOPER_ID "example-developer"
#endif
#ifndef BLAZE_ICON_SERVER
#define BLAZE_ICON_SERVER "https://icons.example.com"
#endif

std::string Settings::appStoreHost = BLAZE_STORE_HOST;
std::string Settings::developerId = BLAZE_DEVELOPER_ID;
std::string Settings::iconServerOrigin = BLAZE_ICON_SERVER;
long Settings::randomSeed = -1;

// The host is read at each call, so an override affects links built after it. `extraQuery` is
// appended unchanged and must bring its own "&".
std::string Settings::storeProductUrl(const std::string& appId, const std::string& extraQuery) {
    return "https://" + appStoreHost + "/store/apps/details?id=jp.mori." + appId + extraQuery;
}
