// Deployment settings: hosts and ids that differ per deployment. Build-time defaults (CMake
// cache variables) that the desktop program may override by flag or environment variable.
#pragma once
#include <string>

class Settings {
public:
    /// Host of the app store (product and developer pages), e.g. "store.example.com".
    static std::string appStoreHost;
    /// The maker's developer id on the store, already URL-encoded.
    static std::string developerId;
    /// Origin of the promotion icon server, scheme and host, e.g. "https://icons.example.com".
    static std::string iconServerOrigin;
    /// Seed of the 48-bit random generator at launch; negative means the current time.
    static long randomSeed;
    /// "https://<store>/store/apps/details?id=jp.mori.<app>" plus `extraQuery` (e.g. "&hl=ja").
    static std::string storeProductUrl(const std::string& appId, const std::string& extraQuery);
};
